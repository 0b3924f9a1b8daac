#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Platform.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/ui/tests/RewardVideoTestSupport.h"
#include "game/scenes/MatchListScene.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/model/StartSettings.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/model/GameMode.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/CampaignFileBuilder.h"
#include "game/ui/MenuButton.h"
#include "game/util/MatchFolder.h"

namespace ashvale {
namespace {

using qvplatform::LocalMatchFile;
using qvplatform::MultiplayerBackendLocal;

// This copy's player "L:me" (Mia) on the shipped match service over a match folder the test
// fills as other copies would; the list's links to other scenes are recorded.
class MatchListSceneTest : public test::RewardVideoTest {
protected:
    void SetUp() override
    {
        RewardVideoTest::SetUp();
        // The rows as the player reads them.
        const std::filesystem::path resources =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
        qvutil::Language::setup(&strings, (resources / "l10n").string(), qvutil::Locale("en", "US"));
        for (const char* look : {"", "Select", "Pressed"}) {
            frames->addFrame((std::string("ButtonLongEdgeSmall") + look).c_str(), 8, 28);
            frames->addFrame((std::string("ButtonLongBodySmall") + look).c_str(), 16, 28);
        }
        folder = root + "/matches/";
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, folder);
        qvutil::MultiplayerManager::purgeInstance();
        qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
        multiplayer->init();
        ASSERT_TRUE(MatchFolder::service() != nullptr);
        MatchFolder::service()->setIdentity({"L:me", "Mia"});
        multiplayer->login("");
        step();
        step();
        ASSERT_TRUE(MatchFolder::service()->isSignedIn());
        SceneLinks::loadingOnlineMatch = [this](qvutil::TurnbasedMatch* match) {
            opened.push_back(match->getMatchIdentifier());
            return kite::KTScene::create();
        };
        SceneLinks::mainMenu = [this](bool, bool) {
            ++menus;
            return kite::KTScene::create();
        };
        SceneLinks::onlineLevelSelection = [this]() {
            ++selections;
            return kite::KTScene::create();
        };
    }

    void TearDown() override
    {
        director->replaceScene(kite::KTScene::create());
        step();
        SceneLinks::loadingOnlineMatch = nullptr;
        SceneLinks::mainMenu = nullptr;
        SceneLinks::onlineLevelSelection = nullptr;
        qvutil::MultiplayerManager::purgeInstance();
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, "");
        qvutil::Language::setup(&strings, "", qvutil::Locale("en", "US"));
        RewardVideoTest::TearDown();
    }

    // A match of Mia against `opponent` (empty: nobody joined yet); `active` holds the turn.
    void write(const std::string& id, const std::string& opponent, int status, int active, int myState = 2,
               int turns = 0)
    {
        LocalMatchFile written;
        ASSERT_TRUE(LocalMatchFile::update(folder, id, true, [&](LocalMatchFile& match) {
            match.status = status;
            match.activeIndex = active;
            match.turns = turns;
            match.participants = {{"p0", "L:me", "Mia", 1, myState},
                                  {"p1", opponent.empty() ? "" : "L:" + opponent, opponent, 2, 2}};
            return true;
        }, written) == LocalMatchFile::Result::WRITTEN);
    }

    // Bo opened a match, played its first turn and keeps the other place for Mia.
    void invitation(const std::string& id)
    {
        LocalMatchFile written;
        ASSERT_TRUE(LocalMatchFile::update(folder, id, true, [](LocalMatchFile& match) {
            match.status = LocalMatchFile::STATUS_OPEN;
            match.activeIndex = 1;
            match.turns = 1;
            match.data = {'t', 'u', 'r', 'n'};
            match.participants = {{"p0", "L:Bo", "Bo", 1, MultiplayerBackendLocal::PARTICIPANT_ACTIVE},
                                  {"p1", "L:me", "Mia", 0, MultiplayerBackendLocal::PARTICIPANT_MATCHING}};
            return true;
        }, written) == LocalMatchFile::Result::WRITTEN);
    }

    MatchListScene* show()
    {
        MatchListScene* list = MatchListScene::create();
        EXPECT_NE(nullptr, list);
        director->replaceScene(list);
        step();
        return list;
    }

    // The head of the turn data a match of `levelId` carries, as a copy writes it.
    std::vector<char> turnHead(int levelId) const
    {
        DataOutputStream* head = DataOutputStream::createWithFileName(root + "/head.bin");
        head->writeInt32(8);
        head->writeInt32(levelId);
        StartSettings played;
        played.gameMode = GAME_MODE_ONLINE;
        played.faction = 1;
        played.write(head, 8);
        head->writeSizedString("");
        head->writeInt32(0);
        EXPECT_TRUE(head->close());
        std::ifstream headFile(root + "/head.bin", std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(headFile)), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> lines(const MatchListScene* list)
    {
        std::vector<std::string> shown;
        for (const MatchListScene::Row& row : list->getRows()) {
            shown.push_back(row.matchId + " | " + row.text->getString() + " | " + row.state->getString() + " | " +
                            (row.rematch != nullptr ? "rematch " : "") + (row.remove != nullptr ? "remove" : ""));
        }
        return shown;
    }

    qvutil::LanguageParserOSXStrings strings;
    std::string folder;
    std::vector<std::string> opened;
    int menus = 0;
    int selections = 0;
};

TEST_F(MatchListSceneTest, RowsShowEveryMatchOfThePlayerAndTheirButtonsOpenAndRemoveThem)
{
    write("ended", "Bo", LocalMatchFile::STATUS_FINISHED, 0, MultiplayerBackendLocal::PARTICIPANT_WON, 9);
    write("theirs", "Cy", LocalMatchFile::STATUS_ACTIVE, 1, 2, 3);
    write("mine", "Bo", LocalMatchFile::STATUS_ACTIVE, 0, 2, 4);
    write("open", "", LocalMatchFile::STATUS_OPEN, 0);
    LocalMatchFile foreign;
    ASSERT_TRUE(LocalMatchFile::update(folder, "foreign", true, [](LocalMatchFile& match) {
        match.participants = {{"p0", "L:x", "Xu", 1, 2}, {"p1", "L:y", "Yo", 2, 2}};
        return true;
    }, foreign) == LocalMatchFile::Result::WRITTEN);

    MatchListScene* list = show();
    EXPECT_EQ(std::vector<std::string>({"mine | Bo  -  -  -  Round 3 | Your turn | ",
                                        "theirs | Cy  -  -  -  Round 2 | Your opponent's turn | ",
                                        "open | No opponent yet  -  -  -  Round 1 | Waiting for a second player | ",
                                        "ended | Bo  -  -  -  Round 5 | Won | remove"}),
              lines(list));
    EXPECT_FALSE(list->getEmptyText()->isVisible());
    EXPECT_FALSE(list->getNextPageButton()->isVisible());

    // Removing the ended match takes its row away; the file stays until Bo removed it too.
    tapNode(list->getRows()[3].remove);
    step();
    ASSERT_EQ(3u, list->getRows().size());
    LocalMatchFile ended;
    ASSERT_TRUE(ended.read(folder, "ended", nullptr));
    EXPECT_TRUE(ended.participants[0].removed);

    // The other's turn opens to look at, as the play button opens Mia's.
    tapNode(list->getRows()[1].open);
    run(0.2);
    ASSERT_EQ(std::vector<std::string>{"theirs"}, opened);
    ASSERT_EQ(qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN,
              qvutil::MultiplayerManager::sharedInstance()->getMatch("theirs")->getGameState());
}

// The list looks at the folder every second. A finger on a row's button across that look still
// taps it, whatever changed meanwhile; an unchanged folder leaves the rows as they are. The loser
// of an ended match removes it and asks for a rematch from its row, an online one.
TEST_F(MatchListSceneTest, ATapAcrossALookAtTheFolderLandsAndTheLosersRowRemovesAndRematches)
{
    write("mine", "Bo", LocalMatchFile::STATUS_ACTIVE, 0, 2, 4);
    write("lost", "Bo", LocalMatchFile::STATUS_FINISHED, 0, MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED, 9);
    // A match whose state names its map, which a rematch repeats.
    const std::vector<unsigned char> levels = test::levelFile({{5, true, true, {{51, 1, false}}}});
    ASSERT_TRUE(LevelData::loadData(levels.data(), levels.size(), "list-levels.dat"));
    const std::vector<char> state = turnHead(51);
    LocalMatchFile written;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, "lost-too", true, [&state](LocalMatchFile& match) {
        match.status = LocalMatchFile::STATUS_FINISHED;
        match.participants = {{"p0", "L:me", "Mia", 1, MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED},
                              {"p1", "L:Cy", "Cy", 2, MultiplayerBackendLocal::PARTICIPANT_WON}};
        match.data = state;
        return true;
    }, written));
    std::vector<StartSettings> started;
    SceneLinks::loadingGame = [&started](int, const StartSettings& settings, bool) {
        started.push_back(settings);
        return kite::KTScene::create();
    };
    MatchListScene* list = show();
    ASSERT_EQ(3u, list->getRows().size());
    // The players' records come with the first look; then nothing changes, and nothing is made anew.
    run(1.1);
    MenuButton* play = list->getRows()[0].open;
    run(1.1);
    EXPECT_EQ(play, list->getRows()[0].open);

    // Up to three taps of the loser's Remove, each across a look at a folder another copy changes.
    const auto rowOf = [list](const std::string& matchId) -> const MatchListScene::Row* {
        for (const MatchListScene::Row& row : list->getRows()) {
            if (row.matchId == matchId) {
                return &row;
            }
        }
        return nullptr;
    };
    for (int tap = 0; tap < 3 && rowOf("lost") != nullptr; ++tap) {
        MenuButton* remove = rowOf("lost")->remove;
        ASSERT_NE(nullptr, remove);
        const kite::KTPoint at = remove->convertToWorldSpace(
            kite::KTPoint(remove->getContentSize().width / 2.0f, remove->getContentSize().height / 2.0f));
        touch(test::Phase::Began, 1, at.x, at.y);
        write("new-" + std::to_string(tap), "Di", LocalMatchFile::STATUS_ACTIVE, 1, 2, 1);
        run(1.1);
        touch(test::Phase::Ended, 1, at.x, at.y);
        step();
        EXPECT_EQ(0, tap) << "the first tap removed it";
    }
    LocalMatchFile lost;
    ASSERT_TRUE(lost.read(folder, "lost", nullptr));
    EXPECT_TRUE(lost.participants[0].removed);
    run(1.1);
    EXPECT_EQ(nullptr, rowOf("lost"));

    // The other ended match's rematch starts an online match repeating it.
    const MatchListScene::Row* other = rowOf("lost-too");
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, other->rematch);
    tapNode(other->rematch);
    step();
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(GAME_MODE_ONLINE, started[0].gameMode);
    EXPECT_EQ("lost-too", started[0].rematchMatchId);
    SceneLinks::loadingGame = nullptr;
    LevelData::releaseLevelData();
}

// Each row shows its opponent's picture as that player's copy put it into the folder; a player
// without one, or with a file that is no picture, keeps the placeholder.
TEST_F(MatchListSceneTest, RowsShowTheOpponentsPictureFromTheFolder)
{
    qvplatform::LocalImage picture;
    picture.width = 24;
    picture.height = 24;
    picture.pixels.assign(24 * 24 * 4, 180);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folder, "L:Bo", picture));
    std::ofstream(folder + qvplatform::LocalAvatarFile::nameFor("L:Cy"), std::ios::binary) << "not a picture";
    write("bo", "Bo", LocalMatchFile::STATUS_ACTIVE, 0, 2, 2);
    write("cy", "Cy", LocalMatchFile::STATUS_ACTIVE, 1, 2, 2);
    write("di", "Di", LocalMatchFile::STATUS_ACTIVE, 1, 2, 1);
    write("open", "", LocalMatchFile::STATUS_OPEN, 0);
    MatchListScene* list = show();
    run(1.1);
    std::map<std::string, kite::KTNode*> shown;
    for (const MatchListScene::Row& row : list->getRows()) {
        shown[row.matchId] = row.picture;
    }
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(nullptr, shown["open"]) << "nobody to show yet";
    // The width of the texture the picture node shows: the picture's own once it was read.
    auto pictureWidth = [](kite::KTNode* node) -> float {
        auto* sprite = node != nullptr && node->getChildrenCount() == 1
                           ? dynamic_cast<kite::KTSprite*>(static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(0)))
                           : nullptr;
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getContentSize().width : 0.0f;
    };
    ASSERT_NE(nullptr, shown["bo"]);
    EXPECT_FLOAT_EQ(24.0f, pictureWidth(shown["bo"]));
    for (const char* without : {"cy", "di"}) {
        ASSERT_NE(nullptr, shown[without]) << without;
        EXPECT_NE(24.0f, pictureWidth(shown[without])) << without;
    }
    // The picture stands left of the row's text, on the row's plate.
    const MatchListScene::Row& first = list->getRows()[0];
    EXPECT_LE(first.picture->boundingBox().getMaxX(), first.text->boundingBox().getMinX());
    // The rows laid out again keep the picture.
    run(1.1);
    for (const MatchListScene::Row& row : list->getRows()) {
        if (row.matchId == "bo") {
            EXPECT_FLOAT_EQ(24.0f, pictureWidth(row.picture));
        }
    }
}

// After a rematch two rows face the same player: a picture node stands in one row only, so
// each row has its own.
TEST_F(MatchListSceneTest, EveryRowOfAPlayerShowsHisPicture)
{
    qvplatform::LocalImage picture;
    picture.width = 24;
    picture.height = 24;
    picture.pixels.assign(24 * 24 * 4, 180);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folder, "L:Bo", picture));
    write("bo", "Bo", LocalMatchFile::STATUS_FINISHED, 0, 2, 2);
    write("bo2", "Bo", LocalMatchFile::STATUS_ACTIVE, 1, 2, 2);
    MatchListScene* list = show();
    run(1.1);
    ASSERT_EQ(2u, list->getRows().size());
    kite::KTNode* first = list->getRows()[0].picture;
    kite::KTNode* second = list->getRows()[1].picture;
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    for (kite::KTNode* node : {first, second}) {
        EXPECT_NE(nullptr, node->getParent()) << "on the list";
        auto* sprite = node->getChildrenCount() == 1
                           ? dynamic_cast<kite::KTSprite*>(static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(0)))
                           : nullptr;
        ASSERT_NE(nullptr, sprite);
        ASSERT_NE(nullptr, sprite->getTexture());
        EXPECT_FLOAT_EQ(24.0f, sprite->getTexture()->getContentSize().width);
    }
}

TEST_F(MatchListSceneTest, TheListFollowsTheFolderPagesThroughManyMatchesAndGoesBack)
{
    MatchListScene* list = show();
    EXPECT_TRUE(list->getRows().empty());
    EXPECT_TRUE(list->getEmptyText()->isVisible());

    // Another copy's new matches appear within a poll.
    for (int index = 0; index < MatchListScene::kRowsPerPage + 2; ++index) {
        write("m" + std::to_string(index), "Bo", LocalMatchFile::STATUS_ACTIVE, 0);
    }
    run(1.1);
    EXPECT_EQ(static_cast<size_t>(MatchListScene::kRowsPerPage), list->getRows().size());
    EXPECT_EQ(2, list->getPageCount());
    EXPECT_FALSE(list->getPreviousPageButton()->isVisible());
    tapNode(list->getNextPageButton());
    step();
    EXPECT_EQ(1, list->getPage());
    ASSERT_EQ(2u, list->getRows().size());
    EXPECT_EQ("m5", list->getRows()[1].matchId);
    EXPECT_FALSE(list->getNextPageButton()->isVisible());
    tapNode(list->getPreviousPageButton());
    step();
    EXPECT_EQ(0, list->getPage());

    tapNode(list->getBackButton());
    step();
    EXPECT_EQ(1, menus);
    EXPECT_TRUE(opened.empty());
}

TEST_F(MatchListSceneTest, AnInvitationIsDeclinedOrAcceptedFromItsRowAndInviteKeepsTheNextMatchForAPlayer)
{
    invitation("declined");
    invitation("accepted");
    write("ended", "Cy", LocalMatchFile::STATUS_FINISHED, 0, MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED);
    MatchListScene* list = show();
    ASSERT_EQ(std::vector<std::string>({"accepted | Bo  -  -  -  Round 1 | Invites you to a match | ",
                                        "declined | Bo  -  -  -  Round 1 | Invites you to a match | ",
                                        "ended | Cy  -  -  -  Round 1 | Lost | remove"}),
              lines(list));
    EXPECT_EQ(nullptr, list->getRows()[0].open) << "an invitation is answered before it is played";

    tapNode(list->getRows()[1].decline);
    step();
    ASSERT_EQ(2u, list->getRows().size());
    LocalMatchFile declined;
    ASSERT_TRUE(declined.read(folder, "declined", nullptr));
    EXPECT_TRUE(declined.participants[1].playerId.empty()) << "the place is open to anyone";

    tapNode(list->getRows()[0].accept);
    run(0.2);
    ASSERT_EQ(std::vector<std::string>{"accepted"}, opened);
    LocalMatchFile accepted;
    ASSERT_TRUE(accepted.read(folder, "accepted", nullptr));
    EXPECT_EQ(LocalMatchFile::STATUS_ACTIVE, accepted.status);
    EXPECT_EQ(2, accepted.participants[1].factionMask);
}

TEST_F(MatchListSceneTest, InviteListsThePlayersMetInTheFolderAndTheChosenOneGetsTheNextMatch)
{
    write("ended", "Cy", LocalMatchFile::STATUS_FINISHED, 0, MultiplayerBackendLocal::PARTICIPANT_WON);
    write("mine", "Bo", LocalMatchFile::STATUS_ACTIVE, 0);
    MatchListScene* list = show();
    tapNode(list->getInviteButton());
    step();
    ASSERT_TRUE(list->isChoosingInvitee());
    ASSERT_EQ(2u, list->getRows().size());
    EXPECT_EQ("Bo", list->getRows()[0].playerName);
    EXPECT_EQ("Cy", list->getRows()[1].playerName);
    EXPECT_FALSE(list->getInviteButton()->isVisible());

    // Back leads to the matches first, then to the menu.
    tapNode(list->getBackButton());
    step();
    EXPECT_FALSE(list->isChoosingInvitee());
    EXPECT_EQ(2u, list->getRows().size());
    EXPECT_EQ(0, menus);

    tapNode(list->getInviteButton());
    step();
    tapNode(list->getRows()[1].invite);
    step();
    EXPECT_EQ(1, selections);
    EXPECT_EQ("L:Cy", MatchFolder::service()->invitee().playerId);
}

// Two services on one folder: Bo's copy opens a match of an online map and plays its first turn.
// Mia's list shows it with the map, the side Bo left free and the stake, and offers a join once
// her purse covers the stake; the join goes through the match loading as a start from the level
// selection does, and Mia takes the free side of that very match.
TEST_F(MatchListSceneTest, AnotherPlayersOpenMatchIsListedAndItsJoinButtonJoinsIt)
{
    // An online map, played for a stake of 1,500.
    constexpr int kMap = 24665;
    OnlineMapConfig::init();
    const std::vector<unsigned char> levels = test::levelFile({{9001, true, true, {{kMap, 1, false, 100, 5000, 1500}}}});
    ASSERT_TRUE(LevelData::loadData(levels.data(), levels.size(), "list-levels.dat"));
    PlayerProfile::sharedInstance()->setGold(1000);
    write("mine", "Cy", LocalMatchFile::STATUS_ACTIVE, 0, 2, 2);
    write("theirs", "Cy", LocalMatchFile::STATUS_ACTIVE, 1, 2, 3);
    {
        MultiplayerBackendLocal other;
        ASSERT_TRUE(other.initWithModuleIdentifier("Other", {}));
        other.setIdentity({"L:bo", "Bo"});
        other.login();
        ASSERT_TRUE(other.isSignedIn());
        other.startTurnBasedGame(true, 1, 1, 1, OnlineMapConfig::getMatchVariant(kMap));
        ASSERT_EQ(1u, other.playerMatches().size());
        const std::string opened = other.playerMatches()[0].matchId;
        other.sendTurnData(opened, "", std::make_shared<const std::vector<char>>(turnHead(kMap)));
        step();
        other.dispose();
    }
    const std::string id = MatchFolder::service()->openMatches().at(0).match.matchId;

    MatchListScene* list = show();
    const std::vector<std::string> purseShort = {
        "mine | Cy  -  -  -  Round 2 | Your turn | ",
        id + " | Bo  -  T_N  -  Stake: 1,500 gold each | Stake 1,500: you hold 1,000 | ",
        "theirs | Cy  -  -  -  Round 2 | Your opponent's turn | "};
    EXPECT_EQ(purseShort, lines(list));
    EXPECT_EQ(nullptr, list->getRows()[1].join) << "no join the start would refuse";

    PlayerProfile::sharedInstance()->setGold(5000);
    run(1.1);
    ASSERT_EQ(3u, list->getRows().size());
    const MatchListScene::Row& offer = list->getRows()[1];
    EXPECT_EQ("Waiting for an opponent: you would lead the T_MULTIPLAYER_ARMYNAME_SOVIETS",
              std::string(offer.state->getString()));
    ASSERT_NE(nullptr, offer.join);

    SceneLinks::loadingGame = [](int levelId, const StartSettings& settings, bool flag) -> kite::KTScene* {
        return LoadingSceneGame::create(levelId, settings, flag);
    };
    tapNode(offer.join);
    LocalMatchFile joined;
    for (int frame = 0; frame < 120 && !(joined.read(folder, id, nullptr) && !joined.hasOpenSlot()); ++frame) {
        step();
    }
    SceneLinks::loadingGame = nullptr;
    ASSERT_TRUE(joined.read(folder, id, nullptr));
    EXPECT_EQ(LocalMatchFile::STATUS_ACTIVE, joined.status);
    ASSERT_EQ(2u, joined.participants.size());
    EXPECT_EQ("L:bo", joined.participants[0].playerId);
    EXPECT_EQ("L:me", joined.participants[1].playerId);
    EXPECT_EQ(2, joined.participants[1].factionMask) << "the side Bo left free";
    EXPECT_EQ(1, joined.activeIndex) << "Mia's turn follows Bo's first";
    EXPECT_TRUE(MatchFolder::service()->openMatches().empty());
    LevelData::releaseLevelData();
}

} // namespace
} // namespace ashvale
