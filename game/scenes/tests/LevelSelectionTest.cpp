/*
 * Runs the level selection screens, with their pagers, level popup, faction choice and online
 * page, on a small made-up campaign table and generated frames, feeding touches, keys and frames
 * through the director. LevelSelectionTest builds this world in SetUp and takes it down in
 * TearDown; the other fixtures derive from it, and some tests swap in the shipped art, texts or a
 * temporary match folder. Ways out to other scenes go through the SceneLinks hooks, which tests
 * replace with lambdas that record the call. Much of the state is global, such as singletons,
 * string table and block count, so a test has to put back what it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTKeypadDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageTable.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Framework.h"
#include "framework/core/Platform.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/socialgaming/SocialGamingCallbacks.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/match/TurnDataHead.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/LevelButton.h"
#include "game/scenes/LevelPopup.h"
#include "game/scenes/LevelPopupBase.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LevelSelectionSceneOnlineMP.h"
#include "game/scenes/LevelSelectionSceneSP.h"
#include "game/scenes/FactionButton.h"
#include "game/scenes/FactionSelectionNode.h"
#include "game/scenes/FactionSelector.h"
#include "game/scenes/LevelSelectorMP.h"
#include "game/scenes/LevelSelectorSP.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/OnlineNotices.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SceneWiring.h"
#include "game/shop/ShopScene.h"
#include "game/ui/SharedData.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/MenuStatusBarTop.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/RankPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/VolumeSlider.h"
#include "game/scenes/tests/CampaignFileBuilder.h"
#include "game/util/MatchFolder.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using test::Phase;
using test::CampaignSpec;
using test::LevelSpec;
using test::levelFile;

// The small table: tutorial, two German, one Soviet, one neutral and three multiplayer campaigns.
const std::vector<CampaignSpec> kCampaigns = {
    {1, true, false, {{11, 1, true}}},
    {2, true, false, {{21, 1, false}, {22, 1, false}}},
    {3, false, false, {{31, 2, false}}},
    {6, false, false, {{61, 1, false}, {62, 1, false}, {63, 1, false}}},
    {7, true, false, {{71, 0, false}}},
    {4, false, true, {{41, 1, false}, {42, 2, false}}},
    {5, false, true, {{51, 1, false}, {52, 1, false, 500, 3000, 1750}, {53, 2, false, 1000, 1000, 1000}}},
    {8, false, true, {{81, 2, false}}},
};

// A level popup that only notes what the box asks of it.
class FakePopup : public LevelPopupBase {
public:
    explicit FakePopup(int level) : level(level) {}
    // Opening and closing only flip a flag, with no animation and no change to the scene, so a
    // test can read the new state right after the call.
    void open() override { opened = true; }
    bool isOpen() override { return opened; }
    void close() override { opened = false; }
    int getLevelId() override { return level; }
    const StartSettings& getStartSettings() override { return settings; }
    void setEnabled(bool) override {}
    void startControlHandler(bool) override {}
    void stopControlHandler() override {}

    int level;
    bool opened = false;
    StartSettings settings;
};

// The base scene in a chosen mode, for the pagers.
class ModeScene : public AbstractLevelSelectionScene {
public:
    // The scene comes back autoreleased, so a test that draws frames has to hand it to the
    // director first; tests that only build pagers or boxes in it draw none. A failed initScene is
    // reported but does not stop the caller, because a gtest ASSERT cannot be used in a function
    // that returns a value.
    static ModeScene* create(GameMode mode)
    {
        auto* scene = new ModeScene();
        EXPECT_TRUE(scene->initScene(mode));
        scene->autorelease();
        return scene;
    }
};

// Shared ground of the level selection tests. SetUp puts the frames, images, level table, profile
// and scene hooks in place that the screens look up globally; the helpers then move time on and
// send touches, and TearDown undoes it all in an order that lets the scene go before the
// singletons.
class LevelSelectionTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        for (const char* name : {"LSMission", "LSMissionGerman", "LSMissionSoviet", "LSMissionMP", "LSMissionSelect",
                                 "LSMissionSelectGerman", "LSMissionSelectSoviet", "LSMissionSelectMP"}) {
            sheet.addFrame(name, 48, 48);
        }
        sheet.addFrame("Lock", 24, 24);
        sheet.addFrame("Medal", 20, 20);
        // The width matters to the row layout test: on a plate 180 wide, a centred row has first
        // and last button positions that add up to 180.
        sheet.addFrame("LSmenuPlate", 180, 200);
        for (const char* name : {"LSCampain", "LSCampainGerman", "LSCampainSoviet", "LSCampainMultiplayer"}) {
            sheet.addFrame(name, 160, 30);
        }
        sheet.addFrame("LSmenuIndicatorOff", 10, 10);
        sheet.addFrame("LSmenuIndicatorOn", 10, 10);
        // The header is 62 high in a window 320 high, so its lower edge is at 258. That is why the
        // pagers below are created with 258 and the faction choice with 62.
        sheet.addFrame("LSmenuHeader", 480, 62);
        sheet.addFrame("LSmenuArrow", 20, 40);
        sheet.addFrame("PlayerInfoBigEdgeNeutral", 20, 30);
        sheet.addFrame("PlayerInfoBigMiddleNeutral", 20, 30);
        sheet.addFrame("GoldIcon", 16, 16);
        for (const char* name : {"ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", "ButtonRight1",
                                 "ButtonRightPressed1", "ButtonRight1Select", "IconMenu", "IconMenuPressed",
                                 "IconBack", "IconBackPressed", "IconShop", "IconShopPressed"}) {
            sheet.addFrame(name, 40, 40);
        }
        // These plates are 170 wide, and the medal test measures from that right edge: it expects
        // the medal at 170 - 8 = 162.
        for (const char* name : {"LSMissionExpanded", "LSMissionExpandedGerman", "LSMissionExpandedSoviet",
                                 "LSMissionExpandedMultiplayer", "LSMissionExpandedScrews"}) {
            sheet.addFrame(name, 170, 150);
        }
        for (const char* name : {"ButtonLS", "ButtonLSPressed", "ButtonLSSelect", "ButtonLSPlay", "ButtonLSPlayPressed",
                                 "ButtonLSPlaySelect", "IconPlay", "IconPlayPressed", "IconRestart",
                                 "IconRestartPressed", "ButtonOpt", "IconGoldSlider"}) {
            sheet.addFrame(name, 36, 30);
        }
        sheet.addFrame("Slider", 100, 10);
        for (const char* name : {"ToggleSelector", "ToggleSelectorPressed", "ToggleFlagGermanInactive",
                                 "ToggleFlagGermanActive", "ToggleFlagRandomInactive", "ToggleFlagRandomActive",
                                 "ToggleFlagSovietInactive", "ToggleFlagSovietActive"}) {
            sheet.addFrame(name, 40, 30);
        }
        sheet.addFrame("PopupComment", 120, 80);
        sheet.addFrame("numberBackground", 40, 12);
        for (const char* name : {"FactionTileLeft", "FactionTileLeftPressed", "FactionTileLeftSelect",
                                 "FactionTileMiddle", "FactionTileMiddlePressed", "FactionTileMiddleSelect"}) {
            sheet.addFrame(name, 150, 150);
        }
        for (const char* name : {"FactionTutorial", "FactionSoviet", "FactionGerman", "IconContinue"}) {
            sheet.addFrame(name, 30, 30);
        }
        for (const char* name : {"ButtonContinue", "ButtonContinuePressed", "ButtonContinueSelect"}) {
            sheet.addFrame(name, 104, 22);
        }
        // The names set here must be those of frames added to the sheet above. The data sits in
        // the SharedData singleton until TearDown purges it, so each test starts from the same
        // factions.
        valeshare::FactionData factions;
        factions.leftNameKey = "T_SOVIET";
        factions.rightNameKey = "T_GERMAN";
        factions.tutorialNameKey = "T_TUTORIAL";
        factions.leftFactionFrame = "FactionSoviet";
        factions.rightFactionFrame = "FactionGerman";
        factions.factionFontSize = 20;
        factions.tutorialFontSize = 16;
        valeshare::SharedData::sharedInstance()->setFactionData(factions);
        sheet.addFrame("PlayMorePlate", 180, 200);
        sheet.addFrame("PlayMoreHeadline", 160, 30);
        sheet.addFrame("PlayMoreLogo", 40, 20);
        sheet.addFrame("PlayMoreButtonPlate", 40, 40);
        valeshare::PlayMoreData playMore;
        playMore.plateFrame = "PlayMorePlate";
        playMore.headlineFrame = "PlayMoreHeadline";
        playMore.headlineTextKey = "T_PLAYMORE";
        playMore.entries = {{"PlayMoreLogo", "PlayMoreButtonPlate", "https://example.org/a"}};
        valeshare::SharedData::sharedInstance()->setPlayMoreData(playMore);

        // mkdtemp needs a template ending in six X and overwrites them in place with the name it
        // made, hence a string that is not const and the call on its own buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "levelselection-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        std::filesystem::create_directories(folder / "gfx");
        writeImage("gfx/numbersBig.PNG", 34 * 10, 46);
        writeImage("gfx/numbers.PNG", 6 * 14, 9);
        writeImage("gfx/SliderFill.PNG", 90, 8);
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        savedSearchPaths = files->getSearchPaths();
        // The test's folder goes in front of the saved paths, so the images written above are
        // looked up there before any others of the same name.
        std::vector<std::string> paths = savedSearchPaths;
        paths.insert(paths.begin(), folder.string());
        files->setSearchPaths(paths);
        // A global factor that outlives the test: kept here, set to 1 so that sizes are not scaled
        // by it, and given back in TearDown.
        savedFactor = FONT_SIZE_FACTOR_NUMBER;
        FONT_SIZE_FACTOR_NUMBER = 1.0f;

        // The table is built as bytes and read by the same loader as a data file, so campaigns and
        // levels are reached through the usual lookups by id.
        const std::vector<unsigned char> bytes = levelFile(kCampaigns);
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "level-selection.dat"));
        profile = freshProfile();
        Utility::resetBlockCount();
        // Stands in for the main menu: it counts the calls, so a test can tell one exit from two,
        // and returns an empty scene for the director to go to. It captures the fixture, which is
        // why TearDown has to clear it.
        SceneLinks::mainMenu = [this](bool, bool) {
            ++mainMenus;
            return kite::KTScene::create();
        };
        // Level buttons open the popup that only keeps a flag. The tests of the real popup create
        // it directly instead of through this hook, and the wiring test replaces the hook by
        // installing the application's links.
        SceneLinks::levelPopup = [](int level, GameMode, CampaignBox*) {
            auto* popup = new FakePopup(level);
            popup->autorelease();
            return popup;
        };
    }

    void TearDown() override
    {
        // The hooks hold references to this fixture or to local variables of a test body. Left in
        // place, a call from a later test would reach objects that are gone.
        SceneLinks::mainMenu = nullptr;
        SceneLinks::levelPopup = nullptr;
        SceneLinks::loadingGame = nullptr;
        SceneLinks::shop = nullptr;
        // Saves are written to the writable path and not to the test's own folder, so removing
        // that folder does not take them along. Removing a file that is not there is no error, so
        // tests without a save pass through here too.
        for (int level : {21, 41}) {
            std::filesystem::remove(kite::KTFileUtils::sharedFileUtils()->getWritablePath() +
                                    Utility::getSavegameFileName(level, 0));
        }
        // The scene under test is replaced first, and three frames let the change happen while the
        // singletons it uses still exist. Only then are the notification layer, the profile and
        // the level data purged.
        director->replaceScene(kite::KTScene::create());
        frames(3);
        NotificationManager::purgeInstance();
        Utility::resetBlockCount();
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        valeshare::SharedData::purgeInstance();
        FONT_SIZE_FACTOR_NUMBER = savedFactor;
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        // The textures made from this test's generated images are dropped, so a later test that
        // asks for the same names reads its own files.
        kite::KTTextureCache::purgeSharedTextureCache();
        UiSceneTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Leaves a file under the level's name for slot 0. Its content is no real savegame: the tests
    // only ask whether the file exists, and the hooks that would load it are replaced where a test
    // gets that far.
    void save(int levelId)
    {
        std::ofstream(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(levelId, 0))
            << "saved";
    }

    void writeImage(const char* name, int width, int height)
    {
        // Four bytes a pixel, all 255, give an opaque white image. Only its size counts for the
        // layout.
        const std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4, 255);
        const std::vector<unsigned char> png = kite::ktEncodePngRGBA(width, height, rgba);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    static std::string profileFile() { return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav"; }

    // A new player: the profile of an earlier test is gone, the tutorial hint is off.
    static PlayerProfile* freshProfile()
    {
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
        PlayerProfile* fresh = PlayerProfile::sharedInstance();
        fresh->disableTutorialHint();
        return fresh;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // Turns a time into frames at 60 a second, rounded up: 1.5 seconds are 90 frames, and 0.01
    // seconds still give one. A positive time therefore moves the scene on by at least a frame.
    void seconds(float time) { frames(int(std::ceil(time * 60.0f))); }

    // The campaign ids in the order of the pager's boxes, so that comparing with a list checks
    // both which campaigns are there and their order.
    static std::vector<int> ids(AbstractLevelSelectorNode* pager)
    {
        std::vector<int> result;
        for (CampaignBox* box : pager->getCampaignBoxes()) {
            result.push_back(box->getCampaignId());
        }
        return result;
    }

    // Looks the frame up by name in the shared cache and asks the sprite whether it displays that
    // one, so the expectations can be written as frame names.
    static bool shows(kite::KTSprite* sprite, const char* frame)
    {
        return sprite->isFrameDisplayed(kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }

    // The pass-and-play scene on screen with its pager shown and touchable. The scene switches
    // multi-touch off, so every touch is finger 0.
    LevelSelectionSceneLocalMP* enterPassAndPlay()
    {
        LevelSelectionSceneLocalMP* selection = LevelSelectionSceneLocalMP::create(false);
        director->replaceScene(selection);
        // Enough for the entrance to end: after this same wait the slide-in test finds the pager
        // shown and the interface no longer blocked. Touches sent earlier could meet a blocked
        // screen.
        seconds(1.5f);
        return selection;
    }

    // Sends the start and the moves, each a step relative to the last position, and leaves the
    // finger down. The caller ends the touch at the position reached, such as 400 - 35 - 30 = 335.
    // Without frames between the moves they arrive with no time passing, as in a fast swipe; with
    // them the pager follows the drag step by step.
    void swipe(float fromX, const std::vector<float>& moves, bool framesBetween)
    {
        float x = fromX;
        touch(Phase::Began, 0, x, 200.0f);
        for (float step : moves) {
            x += step;
            touch(Phase::Moved, 0, x, 200.0f);
            if (framesBetween) {
                frame();
            }
        }
    }

    // A touch that ends where it began, then time for a page change to finish before the caller
    // reads the index. The height of 200 lies on the cards, below the header's edge at 258.
    void tap(float x)
    {
        touch(Phase::Began, 0, x, 200.0f);
        touch(Phase::Ended, 0, x, 200.0f);
        seconds(0.7f);
    }

    test::PopupTestFrames sheet;
    PlayerProfile* profile = nullptr;
    std::filesystem::path folder;
    std::vector<std::string> savedSearchPaths;
    float savedFactor = 1.0f;
    // Counts how often the main menu hook was called. Tests compare it with 0 while a key should
    // stay in the scene and with 1 after a double press.
    int mainMenus = 0;
};

// Builds a pager for each side and compares its boxes with the table. The lists follow the order
// of the table, and a scene of the wrong mode makes creation return null instead of an empty
// pager.
TEST_F(LevelSelectionTest, PagersTakeTheCampaignsOfTheirModeAndSide)
{
    ModeScene* campaignScene = ModeScene::create(GAME_MODE_CAMPAIGN);
    ModeScene* passAndPlay = ModeScene::create(GAME_MODE_PASS_AND_PLAY);
    struct Case {
        int faction;
        bool playMore;
        std::vector<int> expected;
    };
    // Side -1 takes the tutorial campaign alone, side 1 takes 2 and 6, and side 2 takes 3. The
    // play-more flag adds one page with id 0 behind the campaigns. The neutral campaign 7 is in
    // none of the lists.
    const Case cases[] = {
        {-1, false, {1}},
        {-1, true, {1, 0}},
        {1, false, {2, 6}},
        {1, true, {2, 6, 0}},
        {2, false, {3}},
    };
    for (const Case& c : cases) {
        // The create call hands back a pager that the scene then holds as its child, so the pagers
        // of earlier cases stay in the scene while later ones are made. Each reads its campaigns
        // on its own.
        LevelSelectorSP* pager = LevelSelectorSP::create(258.0f, campaignScene, -1, c.faction, c.playMore);
        ASSERT_NE(pager, nullptr);
        campaignScene->addChild(pager);
        EXPECT_EQ(ids(pager), c.expected) << "faction " << c.faction << " play more " << c.playMore;
    }
    LevelSelectorMP* multiplayer = LevelSelectorMP::create(258.0f, passAndPlay);
    ASSERT_NE(multiplayer, nullptr);
    passAndPlay->addChild(multiplayer);
    EXPECT_EQ(ids(multiplayer), (std::vector<int>{4, 5, 8}));

    EXPECT_EQ(LevelSelectorSP::create(258.0f, passAndPlay, -1, 1, false), nullptr) << "wrong mode";
    EXPECT_EQ(LevelSelectorMP::create(258.0f, campaignScene), nullptr) << "wrong mode";
}

// A level is open only when its campaign is open and the level itself is enabled by default or
// unlocked in the profile. Each case sets up those conditions in a new profile and reads the locks
// from the buttons of a new box.
TEST_F(LevelSelectionTest, LevelLocksFollowTheCampaignTheDefaultsAndTheProfile)
{
    ModeScene* scene = ModeScene::create(GAME_MODE_CAMPAIGN);
    struct Case {
        const char* what;
        int campaign;
        std::vector<int> unlockedCampaigns;
        std::vector<int> unlockedLevels;
        std::vector<bool> locked;
    };
    // The expected locks stand in the order of the campaign's levels. Campaign 6 has 61, 62 and
    // 63, so with the campaign and level 62 unlocked the result is locked, open, locked. Unlocking
    // the campaign alone opens none of the three, while the multiplayer campaign 4 opens both of
    // its levels at once.
    const Case cases[] = {
        {"open from start: first level enabled by default", 2, {}, {}, {false, true}},
        {"open from start, second level unlocked", 2, {}, {22}, {false, false}},
        {"locked campaign keeps unlocked levels locked", 6, {}, {61, 62}, {true, true, true}},
        {"unlocked campaign, no level unlocked", 6, {6}, {}, {true, true, true}},
        {"unlocked campaign and level", 6, {6}, {62}, {true, false, true}},
        {"multiplayer levels are enabled by default once the campaign is open", 4, {4}, {}, {false, false}},
    };
    for (const Case& c : cases) {
        // Unlocks add up in a profile, so each case needs a new one. The old singleton is purged
        // by this call, which leaves the fixture's own pointer behind; work with the returned
        // profile from here on.
        PlayerProfile* fresh = freshProfile();
        for (int id : c.unlockedCampaigns) {
            fresh->addUnlockedCampaign(id);
        }
        for (int id : c.unlockedLevels) {
            fresh->addUnlockedLevel(id);
        }
        CampaignBox* box = CampaignBox::createWithData(*CampaignData::getCampaignDataById(c.campaign), scene, -1);
        ASSERT_NE(box, nullptr) << c.what;
        scene->addChild(box);
        std::vector<bool> locked;
        for (LevelButton* button : box->getLevelButtons()) {
            locked.push_back(button->isLocked());
            // The lock and the enabled state are two views of one fact: a locked button must not
            // take a click, and an open one must.
            EXPECT_EQ(button->getIsEnabled(), !button->isLocked()) << c.what;
        }
        EXPECT_EQ(locked, c.locked) << c.what;
    }
}

TEST_F(LevelSelectionTest, RowLayoutShowsAtMostFiveButtons)
{
    ModeScene* scene = ModeScene::create(GAME_MODE_CAMPAIGN);
    // Copies are changed here, not the loaded table, which the rest of the fixture still reads.
    // Levels 21 and 22 are repeated just to reach seven entries; the box accepts the same id more
    // than once.
    CampaignData seven = *CampaignData::getCampaignDataById(2);
    seven.levelIds = {21, 22, 21, 22, 21, 22, 21};
    CampaignData three = *CampaignData::getCampaignDataById(6);
    struct Case {
        const CampaignData* campaign;
        size_t buttons;
        float y;
    };
    // Seven levels are cut to five buttons, which stand at height 25, while a row of three stands
    // at 48. Both rows are measured with the same checks.
    for (const Case& c : {Case{&seven, 5, 25.0f}, Case{&three, 3, 48.0f}}) {
        CampaignBox* box = CampaignBox::createWithData(*c.campaign, scene, -1);
        ASSERT_NE(box, nullptr);
        scene->addChild(box);
        const std::vector<LevelButton*>& buttons = box->getLevelButtons();
        ASSERT_EQ(buttons.size(), c.buttons);
        // Equal gaps, the row centred on the plate.
        const float gap = buttons[1]->getPositionX() - buttons[0]->getPositionX();
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), c.y);
            EXPECT_NEAR(buttons[i]->getPositionX() - buttons[0]->getPositionX(), gap * float(i), 0.01f);
        }
        // A row centred on the plate has its first and last button equally far from the middle at
        // 90, so their positions add up to the plate's width of 180.
        EXPECT_NEAR(buttons.front()->getPositionX() + buttons.back()->getPositionX(), 180.0f, 0.01f);
    }
}

TEST_F(LevelSelectionTest, LevelButtonsShowLockMedalSideAndTilt)
{
    ModeScene* scene = ModeScene::create(GAME_MODE_CAMPAIGN);
    profile->addFinishedLevel(21, true);
    // Level 31 gets a perfect finish as well, but its case below is a locked button. It shows that
    // the lock wins: no medal appears although the profile has earned it.
    profile->addFinishedLevel(31, true);
    struct Case {
        int level;
        int tilt;
        bool locked;
        const char* plate;
        const char* pressed;
        bool medal;
        float lockRotation;
    };
    // The plate and its pressed frame follow the level's side, with a frame of their own for
    // multiplayer and for neutral levels. The tilt number turns the lock: the even values 0 and 2
    // give 1 degree, the odd values 1 and 3 give -3.
    const Case cases[] = {
        {21, 0, false, "LSMissionGerman", "LSMissionSelectGerman", true, 1.0f},
        {31, 1, true, "LSMissionSoviet", "LSMissionSelectSoviet", false, -3.0f},
        {41, 2, false, "LSMissionMP", "LSMissionSelectMP", false, 1.0f},
        {71, 3, false, "LSMission", "LSMissionSelect", false, -3.0f},
    };
    for (const Case& c : cases) {
        LevelButton* button = LevelButton::createWithSize(c.level, 1, c.tilt, c.locked, scene, nullptr);
        ASSERT_NE(button, nullptr) << c.level;
        scene->addChild(button);
        EXPECT_TRUE(shows(button->getPlate(), c.plate)) << c.level;
        EXPECT_EQ(button->getMedal() != nullptr, c.medal) << c.level;
        EXPECT_EQ(button->getLock()->isVisible(), c.locked) << c.level;
        EXPECT_EQ(button->getNumber()->isVisible(), !c.locked) << c.level;
        EXPECT_FLOAT_EQ(button->getLock()->getRotation(), c.lockRotation) << c.level;
        // Highlighting swaps the plate's frame for the pressed one, and its end has to bring back
        // the plate of the same side, not a common one.
        button->highlightStart();
        EXPECT_TRUE(shows(button->getPlate(), c.pressed)) << c.level;
        button->highlightEnd();
        EXPECT_TRUE(shows(button->getPlate(), c.plate)) << c.level;
    }
    EXPECT_EQ(LevelButton::createWithSize(999, 1, 0, false, scene, nullptr), nullptr) << "unknown level";
}

TEST_F(LevelSelectionTest, CancellingTheUnlockMidShakeLeavesTheButtonOpen)
{
    ModeScene* scene = ModeScene::create(GAME_MODE_CAMPAIGN);
    // The scene has to run, because the unlock is an animation and moves on only with the
    // director's frames.
    director->replaceScene(scene);
    frames(2);
    LevelButton* button = LevelButton::createWithSize(22, 2, 0, true, scene, nullptr);
    scene->addChild(button);
    // Cancelling before an unlock was started must change nothing; in particular it must not open
    // a button that is locked.
    button->cancelUnlockAnimation();
    EXPECT_TRUE(button->isLocked()) << "nothing to cancel";

    button->unlockAnimated();
    // One second is in the middle of the sequence: the lock is still drawn and the button reports
    // that it is unlocking.
    seconds(1.0f);
    EXPECT_TRUE(button->isUnlocking());
    EXPECT_TRUE(button->getLock()->isVisible());
    // Cancelling does not go back to locked. It jumps to the end state: open, lock hidden, number
    // visible at full opacity, and the button wobbling as the next one to play.
    button->cancelUnlockAnimation();
    EXPECT_FALSE(button->isLocked());
    EXPECT_FALSE(button->isUnlocking());
    EXPECT_TRUE(button->isWobbling());
    EXPECT_FALSE(button->getLock()->isVisible());
    EXPECT_TRUE(button->getNumber()->isVisible());
    EXPECT_EQ(button->getNumber()->getOpacity(), 255);
    // Long enough for the sequence to have run out if it were still going, so a step left over
    // from it would have shown the lock again by now.
    seconds(3.0f);
    EXPECT_FALSE(button->getLock()->isVisible()) << "the stopped sequence does not come back";

    LevelButton* played = LevelButton::createWithSize(22, 2, 0, true, scene, nullptr);
    scene->addChild(played);
    // The same unlock left alone, for comparison: after 3.2 seconds it has reached the state that
    // cancelling reaches at once.
    played->unlockAnimated();
    seconds(3.2f);
    EXPECT_FALSE(played->isLocked());
    EXPECT_FALSE(played->getLock()->isVisible());
    EXPECT_EQ(played->getNumber()->getOpacity(), 255);
}

// The duration of a page change picks its sound. The two fixed times 0.5 and 0.3 have one each,
// while an immediate change at 0 and a time such as 0.094 have none. EXPECT_STREQ compares the
// characters of the names, not the pointers.
TEST_F(LevelSelectionTest, PageSoundsBelongToKeyPagesAndSwipesOnly)
{
    EXPECT_STREQ(AbstractLevelSelectorNode::pageSound(0.5f), "sfx_menu_swipe_05");
    EXPECT_STREQ(AbstractLevelSelectorNode::pageSound(0.3f), "sfx_menu_swipe_03");
    EXPECT_EQ(AbstractLevelSelectorNode::pageSound(0.0f), nullptr);
    EXPECT_EQ(AbstractLevelSelectorNode::pageSound(0.094f), nullptr);
}

TEST_F(LevelSelectionTest, AFastSwipePagesOnce)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    AbstractLevelSelectorNode* pager = selection->getLevelSelectorNode();
    ASSERT_EQ(pager->getCurrentIndex(), 0u);
    // 65 points to the left with no frame drawn between start and end make a fast swipe. It turns
    // one page, from 0 to 1, and not one page for each move.
    swipe(400.0f, {-35.0f, -30.0f}, false);
    touch(Phase::Ended, 0, 335.0f, 200.0f);
    seconds(0.6f);
    EXPECT_EQ(pager->getCurrentIndex(), 1u);
    EXPECT_TRUE(pager->getCampaignBoxes()[1]->isFocused());
    EXPECT_FALSE(pager->getCampaignBoxes()[0]->isFocused());
    // The chosen box has to come to rest in the middle of the window, at 480 / 2 = 240, with half
    // a point of tolerance for the animation's last step.
    EXPECT_NEAR(pager->getCampaignBoxWorldPosition(1).x, 240.0f, 0.5f);
}

TEST_F(LevelSelectionTest, ASwipeWhoseDragAlreadyChangedThePageDoesNotPageAgain)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    AbstractLevelSelectorNode* pager = selection->getLevelSelectorNode();
    // Six moves of 40 points take the finger from 440 to 200. Frames are drawn in between, so the
    // pager follows and the page already changes during the drag.
    swipe(440.0f, {-40.0f, -40.0f, -40.0f, -40.0f, -40.0f, -40.0f}, true);
    ASSERT_EQ(pager->getCurrentIndex(), 1u) << "the drag crossed into the next box";
    // Letting go ends a long move to the left, which on its own would count as a swipe. The index
    // must stay at 1, because the drag has already used up that page.
    touch(Phase::Ended, 0, 200.0f, 200.0f);
    seconds(1.5f);
    EXPECT_EQ(pager->getCurrentIndex(), 1u);
    EXPECT_NEAR(pager->getCampaignBoxWorldPosition(1).x, 240.0f, 0.5f);
}

TEST_F(LevelSelectionTest, ASlowDragSnapsBackAtThreeHundredPointsASecond)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    AbstractLevelSelectorNode* pager = selection->getLevelSelectorNode();
    kite::KTNode* content = pager->getContentNode();
    // One move of 30 points followed by four still frames is too slow for a swipe, so letting go
    // at the same place has to bring the first page back.
    swipe(300.0f, {-30.0f}, false);
    frames(4);
    touch(Phase::Ended, 0, 270.0f, 200.0f);
    // The content moves to negative positions when dragged left. What it really moved is measured
    // instead of assumed to be 30, and it has to exceed 5 points, or the way back would be too
    // short to look at halfway.
    const float moved = -content->getPositionX();
    ASSERT_GT(moved, 5.0f);
    frame();
    // Time for the way back at 300 points a second: 30 points take 0.1 seconds. After a third of
    // it the content must still be moving, and after a whole further one it must be back at 0.
    // Together the two checks hold the speed from both sides.
    const float snap = moved / 300.0f;
    seconds(snap / 3.0f);
    EXPECT_LT(content->getPositionX(), -0.5f) << "still on its way";
    seconds(snap);
    EXPECT_NEAR(content->getPositionX(), 0.0f, 0.5f);
    EXPECT_EQ(pager->getCurrentIndex(), 0u);
}

// Taps at 40 and 440 fall on the strips left and right of the centred box. The table has three
// multiplayer campaigns, so the index runs from 0 to 2, and the taps walk to the end, try to go
// beyond it and come one page back.
TEST_F(LevelSelectionTest, SideStripTapsPageExceptAtTheEnds)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    AbstractLevelSelectorNode* pager = selection->getLevelSelectorNode();
    tap(40.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 0u) << "nothing left of the first page";
    tap(440.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 1u);
    tap(440.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 2u);
    ASSERT_EQ(pager->getIndicatorDots().size(), 3u);
    // The active dot is a child of the dot of the current page, so its parent tells which page is
    // marked.
    EXPECT_EQ(pager->getActiveDot()->getParent(), pager->getIndicatorDots()[2]) << "the dot follows the page";
    EXPECT_FALSE(pager->getCampaignBoxes()[0]->isVisible()) << "two pages away";
    tap(440.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 2u) << "nothing right of the last page";
    tap(40.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 1u);
    tap(240.0f);
    EXPECT_EQ(pager->getCurrentIndex(), 1u) << "a tap on the centred box does not page";
}

// Goes through the key's receivers from the outermost to the scene itself: a blocked interface
// swallows it, then the notification layer, then an open level popup, and only when none of them
// is there does the scene leave.
TEST_F(LevelSelectionTest, BackKeyClosesAPopupOrLeavesOnce)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    CampaignBox* box = selection->getLevelSelectorNode()->getCurrentCampaignBox();

    // Raises the block count by hand for the length of one key press. It has to be lowered again,
    // or the presses further down would be swallowed for the same reason.
    Utility::incrementBlockCount();
    selection->keyBackClicked();
    Utility::decrementBlockCount();
    seconds(1.0f);
    EXPECT_EQ(mainMenus, 0) << "blocked interface";

    kite::KTNode* overlay = kite::KTNode::create();
    // Any child in the notification layer is enough for this check, so an empty node stands for a
    // popup. It is removed right after the key, before the next press.
    NotificationManager::sharedInstance()->addChild(overlay);
    selection->keyBackClicked();
    NotificationManager::sharedInstance()->removeChild(overlay, true);
    seconds(1.0f);
    EXPECT_EQ(mainMenus, 0) << "the notification layer took the key";

    // Opens the level popup through the box as a button does. The hook supplies the simple popup,
    // so it counts as open at once and no time has to pass before the key.
    box->onLevelButtonClicked(box->getLevelButtons().front());
    ASSERT_TRUE(box->isPopupOpen());
    selection->keyBackClicked();
    EXPECT_EQ(box->getLevelPopup(), nullptr) << "only the popup closed";
    seconds(1.0f);
    EXPECT_EQ(mainMenus, 0);

    // Two presses in a row stand for an impatient player. The second arrives while the scene is
    // already leaving and must not ask for another main menu.
    selection->keyBackClicked();
    selection->keyBackClicked();
    seconds(1.0f);
    EXPECT_EQ(mainMenus, 1);
}

TEST_F(LevelSelectionTest, EachPagerVariantRemembersItsCampaign)
{
    ModeScene* campaignScene = ModeScene::create(GAME_MODE_CAMPAIGN);
    // Campaign 6 is the second box of side 1, whose pager holds 2 and 6, so that pager is expected
    // to open at index 1.
    profile->setLastSingleplayerCampaignId(6);
    LevelSelectorSP* german = LevelSelectorSP::create(258.0f, campaignScene, -1, 1, false);
    german->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    campaignScene->addChild(german);
    EXPECT_EQ(german->getCurrentIndex(), 1u);
    EXPECT_TRUE(german->getCurrentCampaignBox()->isFocused());
    LevelSelectorSP* tutorial = LevelSelectorSP::create(258.0f, campaignScene, -1, -1, false);
    campaignScene->addChild(tutorial);
    EXPECT_EQ(tutorial->getCurrentIndex(), 0u) << "the tutorial pager has no such campaign";
    // The move takes no time, and update is called by hand because this scene never runs in the
    // director. Update is what writes the new page to the profile: index 0 is campaign 2.
    german->moveToCampaign(0, 0.0f);
    german->update(0.0f);
    EXPECT_EQ(profile->getLastSingleplayerCampaignId(), 2);

    for (GameMode mode : {GAME_MODE_PASS_AND_PLAY, GAME_MODE_ONLINE}) {
        // Set anew in each round, since the pass-and-play round overwrites it with 8. Campaign 5
        // is at index 1 of 4, 5 and 8.
        profile->setLastMultiplayerCampaignId(5);
        ModeScene* scene = ModeScene::create(mode);
        LevelSelectorMP* pager = LevelSelectorMP::create(258.0f, scene);
        pager->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        scene->setLevelSelectorNode(pager);
        director->replaceScene(scene);
        frames(2);
        // Only pass-and-play reads and writes the remembered campaign. It opens at index 1 and
        // stores 8 after the move to index 2; the online pager opens at 0 and leaves the stored 5
        // alone.
        const bool remembers = mode == GAME_MODE_PASS_AND_PLAY;
        EXPECT_EQ(pager->getCurrentIndex(), remembers ? 1u : 0u) << mode;
        pager->moveToCampaign(2, 0.0f);
        frame();
        EXPECT_EQ(profile->getLastMultiplayerCampaignId(), remembers ? 8 : 5) << mode;
    }
}

TEST_F(LevelSelectionTest, TheApplicationsWiringLeadsTheGameModesHere)
{
    // Puts the application's own links in place of the hooks from SetUp, so from here on the real
    // main menu and level popup would be built.
    SceneWiring::install();
    EXPECT_NE(nullptr, dynamic_cast<LevelSelectionSceneLocalMP*>(MainMenu::createModeScene(GAME_MODE_PASS_AND_PLAY)));
    auto* campaign = dynamic_cast<LevelSelectionSceneSP*>(MainMenu::createModeScene(GAME_MODE_CAMPAIGN));
    ASSERT_NE(nullptr, campaign);
    EXPECT_NE(nullptr, campaign->getFactionSelectionNode()) << "the campaign starts at the faction choice";
    EXPECT_EQ(nullptr, campaign->getLevelSelectorNode());
    EXPECT_TRUE(SceneLinks::mainMenu);
    EXPECT_TRUE(SceneLinks::menuBackground);
    kite::KTNode* popup = SceneLinks::levelPopup(21, GAME_MODE_CAMPAIGN, nullptr);
    EXPECT_NE(nullptr, dynamic_cast<LevelPopup*>(popup)) << "a level button opens the mission popup";
    // TearDown clears the main menu, level popup, loading and shop hooks only. The mode factory,
    // the menu background and the shop's links are put back here, or they would lead later tests
    // into the real scenes.
    MainMenu::setModeSceneFactory(nullptr);
    SceneLinks::mainMenu = nullptr;
    SceneLinks::menuBackground = nullptr;
    ShopScene::setLinks({});
}

TEST_F(LevelSelectionTest, HeaderAndButtonsSlideInAndTheShopButtonLeadsToTheShop)
{
    std::vector<int> shops;
    SceneLinks::shop = [&shops](GameMode mode, bool) {
        shops.push_back(mode);
        return kite::KTScene::create();
    };
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    const float border = profile->getButtonBorderLR();
    // The header's origin is its lower edge: 320 - 62 = 258 puts its top flush with the window. It
    // comes to rest there after sliding in.
    EXPECT_FLOAT_EQ(selection->getHeader()->getPositionY(), 320.0f - 62.0f);
    EXPECT_FLOAT_EQ(selection->getMenuButton()->getPositionX(), border);
    EXPECT_FLOAT_EQ(selection->getShopButton()->getPositionX(), 480.0f - border);
    EXPECT_FLOAT_EQ(selection->getStatusBar()->getPositionY(), 0.0f);
    EXPECT_TRUE(selection->getLevelSelectorNode()->isShown());
    EXPECT_FALSE(Utility::isUIBlocked()) << "the pager has appeared";
    // With more than one box there are arrows from the start, but the left one is fully
    // transparent on the first page because there is nothing to go back to.
    EXPECT_NE(selection->getLeftArrow(), nullptr) << "three boxes have arrows";
    EXPECT_EQ(selection->getLeftArrow()->getOpacity(), 0);

    // The second click arrives while the first exit is under way and has to be ignored.
    selection->onShopButtonClicked(selection->getShopButton());
    selection->onShopButtonClicked(selection->getShopButton());
    seconds(0.5f);
    // Halfway through the exit the pager is already hidden while the scene is still there, so it
    // can be asked. The shop hook is checked half a second later.
    EXPECT_FALSE(selection->getLevelSelectorNode()->isShown());
    seconds(0.5f);
    // The list holds one entry per call, so a single comparison checks that the shop was asked for
    // once and with the mode of this scene.
    EXPECT_EQ(shops, std::vector<int>{GAME_MODE_PASS_AND_PLAY}) << "one exit, to the shop";
    EXPECT_EQ(mainMenus, 0);
}

TEST_F(LevelSelectionTest, TheRankInsigniaOpensTheServiceRecordAndNothingBelowIt)
{
    // The rank frames are not part of the fixture's sheet. They have to be added before the scene
    // is created, since the scene builds its insignia while it is set up.
    sheet.addFrame("Corporal", 120, 60);
    sheet.addFrame("RanksStar1", 10, 10);
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    kite::KTSprite* insignia = selection->getRankSprite();
    ASSERT_NE(insignia, nullptr);
    ASSERT_NE(selection->getRankButton(), nullptr);
    // The insignia hangs below the header, over the top of the cards.
    const kite::KTRect area = insignia->boundingBox();
    // Five points above the insignia's lower edge. The next line checks that this is below the
    // header's edge at 258, where a touch could reach the cards as well; higher up the test would
    // prove nothing.
    const float y = area.getMinY() + 5.0f;
    ASSERT_LT(y, 320.0f - 62.0f) << "the tap lands where the cards are";
    CampaignBox* box = selection->getLevelSelectorNode()->getCurrentCampaignBox();
    const unsigned page = selection->getLevelSelectorNode()->getCurrentIndex();
    touch(Phase::Began, 0, area.getMidX(), y);
    touch(Phase::Ended, 0, area.getMidX(), y);
    seconds(0.7f);
    auto* card = dynamic_cast<RankPopup*>(NotificationManager::sharedInstance()->getTopPopup());
    ASSERT_NE(card, nullptr);
    // Every line of the card wraps inside its paper.
    kite::KTNode* content = card->getCurrentContentNode();
    ASSERT_NE(content, nullptr);
    EXPECT_LE(content->getContentSize().width, card->getContentArea().width + 0.5f);
    for (unsigned i = 0; i < content->getChildrenCount(); ++i) {
        // The content may hold nodes other than text, so the cast picks out the labels and leaves
        // the rest unmeasured.
        if (auto* line = dynamic_cast<kite::KTLabelTTF*>(content->getChildren()->objectAtIndex(i))) {
            EXPECT_LE(line->getContentSize().width, float(card->getFrameWidth())) << line->getString();
        }
    }
    // The other half of the test: the same touch opened no level and turned no page beneath the
    // insignia.
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_EQ(selection->getLevelSelectorNode()->getCurrentIndex(), page);
}

// A keyboard player on a level selection: the keys reach the menus' focus as the window sends them.
class LevelSelectionKeysTest : public LevelSelectionTest {
protected:
    void SetUp() override
    {
        LevelSelectionTest::SetUp();
        ControllerManager::createControllerManager();
        // Keys count only with input enabled. The keyboard focus starts switched off, as for a
        // player who has used the mouse so far: the first key just shows the focus and moves
        // nothing.
        ControllerManager::sharedInstance()->inputEnabled = true;
        ControllerManager::sharedInstance()->keyboardFocus = false;
    }

    void TearDown() override
    {
        // A test may have disposed of the manager itself, in which case there is no instance left
        // and nothing to do. The manager goes before the scene and the profile that the base
        // fixture takes down.
        if (ControllerManager* manager = ControllerManager::sharedInstance()) {
            manager->dispose();
        }
        LevelSelectionTest::TearDown();
    }

    // A press as a player makes it: the key is down for two frames, then released, and the short
    // wait lets the handlers react before the next key. Tests that need press and release without
    // a frame between them use the dispatcher directly.
    void press(kite::ktKeypadCode code)
    {
        kite::KTKeypadDispatcher* keys = director->getKeypadDispatcher();
        keys->dispatchKeypadDown(code);
        frames(2);
        keys->dispatchKeypadUp(code);
        seconds(0.2f);
    }

    // Escape is the back key.
    void escape()
    {
        // The back key travels as a keypad message and not as a key going down and up, so it needs
        // a call of its own. The wait covers a popup's closing.
        director->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
        seconds(0.6f);
    }

    // Taps the insignia as the tests above do; the card is open and takes keys a second later.
    RankPopup* openRankCard(AbstractLevelSelectionScene* scene)
    {
        const kite::KTRect insignia = scene->getRankSprite()->boundingBox();
        touch(Phase::Began, 0, insignia.getMidX(), insignia.getMinY() + 5.0f);
        touch(Phase::Ended, 0, insignia.getMidX(), insignia.getMinY() + 5.0f);
        seconds(1.0f);
        // Null when the topmost popup is no rank card or when none is open, so the caller can
        // assert on the result.
        return dynamic_cast<RankPopup*>(NotificationManager::sharedInstance()->getTopPopup());
    }

    // The started focus handlers under `node`, each with whether it shows its focus.
    static std::vector<std::pair<ControlHandler*, bool>> startedHandlers(kite::KTNode* node)
    {
        // Walks the tree from the node down, parents before children and children in their order.
        // The same tree gives the same order each time, so two of these lists can be compared
        // directly to see that the same handlers are started and show their focus as before.
        std::vector<std::pair<ControlHandler*, bool>> found;
        if (auto* handler = dynamic_cast<ControlHandler*>(node); handler != nullptr && handler->getIsStarted()) {
            found.emplace_back(handler, handler->getIsActive());
        }
        for (unsigned i = 0; i < node->getChildrenCount(); ++i) {
            const auto inner = startedHandlers(static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(i)));
            found.insert(found.end(), inner.begin(), inner.end());
        }
        return found;
    }
};

// While the rank card is open only it takes the keys: the arrows and Enter leave the screen below
// as it was, Escape (or Enter on its button) closes the card alone, and the focus that had the keys
// has them again.
TEST_F(LevelSelectionKeysTest, TheRankCardTakesTheKeysAndEscapeClosesIt)
{
    sheet.addFrame("Corporal", 120, 60);
    sheet.addFrame("RanksStar1", 10, 10);
    // On the faction choice, down then Enter chose under the card; on the levels, the arrows paged
    // and moved the level focus.
    const char* const pages[] = {"faction choice", "levels"};
    // Each name is turned into a string here, so the comparison with "levels" below compares the
    // text and not two pointers.
    for (const std::string page : pages) {
        SCOPED_TRACE(page);
        // The first round leaves the focus switched on. Resetting it makes the second screen start
        // like the first, with a key that only shows the focus.
        ControllerManager::sharedInstance()->keyboardFocus = false;
        AbstractLevelSelectionScene* scene = nullptr;
        if (page == "levels") {
            scene = enterPassAndPlay();
        } else {
            scene = LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
            director->replaceScene(scene);
            // The faction choice takes longer to come in than the pager, hence more time than the
            // pass-and-play scene gets.
            seconds(2.5f);
        }
        ASSERT_NE(scene->getRankSprite(), nullptr);
        // The first key shows the focus where it stands.
        press(kite::kKTKeyUp);
        // The state to return to. It is taken after the first key, so it includes that the focus
        // is shown, and both ways of closing the card are measured against it.
        const auto before = startedHandlers(scene);
        ASSERT_FALSE(before.empty()) << "a focus of the screen has the keys";
        AbstractLevelSelectorNode* pager = scene->getLevelSelectorNode();
        // The faction choice has no pager, so the page is noted only where there is one. The
        // checks below branch on the same pointer.
        const unsigned shown = pager != nullptr ? pager->getCurrentIndex() : 0;
        // Nothing below the card changed: the same page, no level's page, the faction choice still up.
        auto belowUnchanged = [&] {
            // Runs after the arrows and after each closing, so a change can be tied to the step
            // before it. EXPECT suits a lambda here, since an ASSERT would leave only the lambda
            // and not the test.
            if (pager != nullptr) {
                EXPECT_EQ(pager->getCurrentIndex(), shown) << "the pages stayed";
                EXPECT_FALSE(pager->getCurrentCampaignBox()->isPopupOpen()) << "no level's page opened";
            } else {
                EXPECT_NE(scene->getFactionSelectionNode(), nullptr) << "no side nor Boot Camp was chosen";
            }
            EXPECT_EQ(director->getRunningScene(), scene);
            EXPECT_EQ(mainMenus, 0);
        };

        // Escape closes the card, and only the card.
        RankPopup* card = openRankCard(scene);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(startedHandlers(scene).empty()) << "nothing below the card listens";
        // The keys include the ones that would page to the next campaign or move between the tiles
        // if they reached the screen below.
        for (kite::ktKeypadCode code : {kite::kKTKeyDown, kite::kKTKeyRight, kite::kKTKeyLeft, kite::kKTKeyDown,
                                        kite::kKTKeyUp, kite::kKTKeyRight}) {
            press(code);
        }
        seconds(0.5f);
        EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), card) << "the arrows left the card open";
        belowUnchanged();
        escape();
        EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "Escape closed the card";
        belowUnchanged();
        EXPECT_EQ(startedHandlers(scene), before) << "the focus that had the keys has them again";

        // Down then Enter: the card's one button closes it, nothing below is chosen.
        ASSERT_NE(openRankCard(scene), nullptr);
        // Down puts the card's button in focus and Enter presses it. On the faction choice the
        // same two keys would pick a tile if the card let them through.
        press(kite::kKTKeyDown);
        press(kite::kKTKeyReturn);
        seconds(0.5f);
        EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "Enter closed the card";
        belowUnchanged();
        EXPECT_EQ(startedHandlers(scene), before);
    }
}

// Every popup takes the keys while it is open, whoever opened it and with no code of its own:
// the controller's help and an online notice (only OK) appeared over the levels and the arrows
// and Enter still paged and opened levels beneath them. Now the levels stay as they were, Enter
// and Escape act in the popup, and the focus that had the keys has them again.
TEST_F(LevelSelectionKeysTest, AnOpenPopupTakesTheKeysFromTheScreenBeneath)
{
    for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
        sheet.addFrame(name, 300, 20);
    }
    sheet.addFrame("PopupLarge_02", 300, 40);
    sheet.addFrame("PopupLarge_03", 300, 40);
    sheet.addFrame("Controller2", 200, 100);
    for (const char* name : {"ControllerPartLeftbottomt", "ControllerPartLefttop", "ControllerPartRight"}) {
        sheet.addFrame(name, 60, 40);
    }
    // The online notices come from this copy's match service.
    const std::string matches = (folder / "matches").string() + "/";
    // The folder is set before the manager is thrown away and initialised anew, so the new
    // instance starts with it. The assertions after that check that a match service and the
    // notices came of it.
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, matches);
    qvutil::Framework::startup();
    qvutil::MultiplayerManager::purgeInstance();
    qvutil::MultiplayerManager::sharedInstance()->init();
    ASSERT_NE(MatchFolder::service(), nullptr);
    OnlineNotices::install();
    ASSERT_NE(OnlineNotices::getInstance(), nullptr);

    // Each case only knows how to open its popup. What happens to keys, focus and screen is
    // checked by the same code for all three, so another popup needs just one more line in the
    // table.
    struct Case {
        const char* popup;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"controller help", [] { NotificationManager::sharedInstance()->showControllerPopup(); }},
        {"online notice", [] { OnlineNotices::getInstance()->tell(0, "gone", ""); }},
        {"question", [] {
             // A popup put together on the spot from a label and two buttons without targets. It
             // has no class of its own, so whatever keeps the keys from the screen beneath must
             // come from the common popup code.
             Popup* question = Popup::createWithNode(kite::KTLabelTTF::create("Sure?", "Helvetica", 12.0f));
             question->linkOkAndCancel(question->addOkButton(nullptr, nullptr), question->addCancelButton(nullptr, nullptr));
             question->show(true);
         }},
    };
    const std::vector<kite::ktKeypadCode> arrows = {kite::kKTKeyRight, kite::kKTKeyDown, kite::kKTKeyLeft,
                                                    kite::kKTKeyUp, kite::kKTKeyRight};
    LevelSelectionSceneLocalMP* scene = enterPassAndPlay();
    AbstractLevelSelectorNode* pager = scene->getLevelSelectorNode();
    press(kite::kKTKeyRight);  // shows the focus where it stands
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        const auto before = startedHandlers(scene);
        ASSERT_FALSE(before.empty()) << "a focus of the screen has the keys";
        // The handler list tells only who is started and shows focus. The selected button of each
        // handler is noted as well, because the focus could move beneath the popup while the same
        // handlers stay started.
        std::vector<MenuButton*> selected;
        for (const auto& handler : before) {
            selected.push_back(handler.first->getSelection());
        }
        const unsigned shown = pager->getCurrentIndex();
        auto belowUnchanged = [&] {
            EXPECT_EQ(pager->getCurrentIndex(), shown) << "the pages stayed";
            EXPECT_FALSE(pager->getCurrentCampaignBox()->isPopupOpen()) << "no level's page opened";
            EXPECT_EQ(director->getRunningScene(), scene);
            // Goes through the handlers noted before the popup opened, in the order of the list,
            // so each is compared with its own earlier selection.
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(before[i].first->getSelection(), selected[i]) << "the focus beneath did not move";
            }
        };
        // For each way out: the arrows and Enter while it opens and once it is open, then Escape
        // or Enter on the popup's own button.
        for (const bool byEscape : {true, false}) {
            c.open();
            // Enter arrives at once, while the popup is still opening. It must neither open the
            // level in focus beneath nor close the popup, which the check for a popup after the
            // wait would notice.
            press(kite::kKTKeyReturn);
            seconds(1.0f);
            Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
            ASSERT_NE(popup, nullptr);
            for (kite::ktKeypadCode code : arrows) {
                press(code);
            }
            // Compares the pointer and not just that some popup is there: one that closed and was
            // replaced by another would fail.
            EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), popup) << "the arrows left it open";
            belowUnchanged();
            if (byEscape) {
                escape();
            } else {
                // Presses whichever of the popup's buttons the arrows have left in focus. In the
                // question that may be OK or Cancel, and both are expected to close it.
                press(kite::kKTKeyReturn);
                seconds(0.5f);
            }
            EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "the popup closed";
            belowUnchanged();
            EXPECT_EQ(startedHandlers(scene), before) << "the focus that had the keys has them again";
        }
    }
    // The screen has its keys back: the arrows page again.
    const unsigned shown = pager->getCurrentIndex();
    press(kite::kKTKeyRight);
    press(kite::kKTKeyRight);
    seconds(0.6f);
    // Only that the page changed is checked, not which one it is. The point is that the arrows
    // reach the pager again after the last popup has gone.
    EXPECT_NE(pager->getCurrentIndex(), shown);

    // Taken down in the reverse order of the setup: the notices first, then the manager they
    // listen to, and last the folder setting, so the next manager does not find this test's
    // folder.
    OnlineNotices::purgeInstance();
    qvutil::MultiplayerManager::purgeInstance();
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

TEST(RankPopupTextTest, TheRecordNamesWhatTheNextRankAsks)
{
    qvutil::Language& table = qvutil::Language::sharedInstance;
    // The texts go straight into the shared table, with no language file. The pattern with slashes
    // shows each of the three values in its place, so a swapped or wrong one is visible in the
    // result.
    table.parserCallback("T_RANK_1", "Sergeant");
    table.parserCallback("T_RANK_POPUP_NEXT", "{XP}/{MISSING}/{RANK}");
    table.parserCallback("T_RANK_POPUP_TOP", "{XP} top");
    table.parserCallback("T_GAME_NRSEPERATOR", ",");
    // 250 points with 750 missing make 1000, the amount the next rank asks for, and T_RANK_1 is
    // that rank's name.
    EXPECT_EQ("250/750/Sergeant", RankPopup::progressText(250));
    // From the threshold of rank 6 on there is no next rank to name, so the other text is used.
    // The number is grouped with the separator set above, and the expectation uses the same helper
    // instead of a fixed amount.
    const int general = Utility::getXpForRank(6);
    EXPECT_EQ(NumberLabel::groupedText(general + 5) + " top", RankPopup::progressText(general + 5));
}

TEST_F(LevelSelectionTest, AConnectingControllerIsRememberedByItsOwnIdentifier)
{
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    // A static that outlives the test, so it is cleared before and after. Otherwise a pad
    // remembered from elsewhere could pass for the one connecting here.
    Utility::lastControllerIdentifier.clear();
    auto* pad = new qvutil::InputDevice("sdl", "pad-1", "Pad", "1", "2", nullptr);
    profile->enableControllerPopup();
    // The name of the module and the device's identifier are different strings on purpose. What is
    // remembered must be "pad-1", from the device itself. Connecting also switches the controller
    // popup off in the profile.
    selection->onDeviceConnected("sdl", pad);
    EXPECT_EQ(Utility::lastControllerIdentifier, "pad-1");
    EXPECT_FALSE(profile->showControllerPopup());

    profile->enableControllerPopup();
    // The same device reported under another module name is still the known one. The flag was
    // switched on again just before, so finding it off shows that this second call did it.
    selection->onDeviceConnected("another module", pad);
    EXPECT_EQ(Utility::lastControllerIdentifier, "pad-1") << "the same device again";
    EXPECT_FALSE(profile->showControllerPopup()) << "the popup is still switched off";
    // The device was created here with new, and this gives up the test's own reference.
    pad->release();
    Utility::lastControllerIdentifier.clear();
}

TEST_F(LevelSelectionTest, RestartOfASavedLevelAsksFirstAndPlayWithoutASaveStartsANewMatch)
{
    std::vector<int> started;
    // Records the level instead of loading a game. The list is local to this test and captured by
    // reference, so the scene change has to be over before the body ends.
    SceneLinks::loadingGame = [&started](int level, const StartSettings&, bool) {
        started.push_back(level);
        return kite::KTScene::create();
    };
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    CampaignBox* box = selection->getLevelSelectorNode()->getCurrentCampaignBox();
    std::ofstream(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(41, 0))
        << "saved";

    box->onLevelButtonClicked(box->getLevelButtons().front());
    // Hands the result to the box as its popup would. With a save on disk a restart opens a
    // question first: the level popup stays, the menu button is disabled, and nothing is started.
    box->onPopupResult(LEVEL_POPUP_RESTART);
    EXPECT_TRUE(started.empty()) << "the saved mission is not thrown away at once";
    EXPECT_NE(box->getConfirmPopup(), nullptr);
    EXPECT_NE(box->getLevelPopup(), nullptr);
    EXPECT_FALSE(selection->getMenuButton()->getIsEnabled());
    // Cancelling takes the question away at once and enables the menu button again. The level
    // popup remains, which is why the next result can be sent to the same box.
    box->getConfirmPopup()->onCancelClicked(nullptr);
    EXPECT_EQ(box->getConfirmPopup(), nullptr);
    EXPECT_TRUE(selection->getMenuButton()->getIsEnabled()) << "cancel gives the top buttons back";
    seconds(1.0f);

    // Without the save the same level has nothing to continue and nothing to lose, so play must
    // start a new match without a question.
    std::filesystem::remove(kite::KTFileUtils::sharedFileUtils()->getWritablePath() +
                            Utility::getSavegameFileName(41, 0));
    box->onPopupResult(LEVEL_POPUP_PLAY);
    EXPECT_EQ(started, std::vector<int>{41});
    EXPECT_EQ(box->getLevelPopup(), nullptr);
    // Lets the scene change run to its end while the list captured by the loading hook still
    // exists.
    seconds(1.5f);
}

// Notes what a popup reports.
class PopupOwner : public kite::KTObject {
public:
    void onResult(LevelPopupResult result) { results.push_back(result); }
    // Results are kept as numbers in the order they arrive: 0 for back, 1 for play and 2 for
    // restart. An empty list means that the popup reported nothing, which several tests rely on.
    std::vector<int> results;
};

class LevelPopupTest : public LevelSelectionTest {
protected:
    LevelPopup* show(int levelId, GameMode mode)
    {
        // The callback is a member of PopupOwner cast to the base type that the popup stores. That
        // is valid because the owner passed along really is a PopupOwner.
        LevelPopup* popup = LevelPopup::createWithLevelId(levelId, mode, &owner,
                                                          static_cast<SEL_LevelPopupResult>(&PopupOwner::onResult));
        // A level or mode the popup rejects gives null. It is returned as it is, so the test can
        // assert on it instead of failing in here.
        if (popup != nullptr) {
            popup->setPosition(kite::KTPoint(240.0f, 160.0f));
            director->getRunningScene()->addChild(popup);
            popup->open();
            seconds(0.3f);
        }
        return popup;
    }

    void SetUp() override
    {
        LevelSelectionTest::SetUp();
        // The popup is shown alone in an empty scene. Two frames let the replacement take effect,
        // because the helper above adds the popup to whatever scene is running at that moment.
        director->replaceScene(kite::KTScene::create());
        frames(2);
    }

    // Signs in to a match folder of the test's own with a purse that covers every stake; the
    // folder's path.
    std::string signIn()
    {
        // Online starts cost gold, so a new profile could be refused before the behaviour under
        // test is reached.
        PlayerProfile::sharedInstance()->setGold(100000);
        qvutil::Framework::startup();
        const std::string matches = (folder / "matches").string() + "/";
        qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, matches);
        qvutil::MultiplayerManager::purgeInstance();
        qvutil::MultiplayerManager::sharedInstance()->init();
        // Without a service the sign-in is skipped and the path returned all the same. The tests
        // that need it assert that the player is signed in, so this failure shows there.
        if (MatchFolder::service() != nullptr) {
            MatchFolder::service()->setIdentity({"L:me", "Mia"});
            qvutil::MultiplayerManager::sharedInstance()->login("");
            pump();
        }
        return matches;
    }

    // The service's work is queued for the main queue's next run.
    void pump()
    {
        // Running the queue does the work the service has put off, such as the login, and the two
        // frames let the screen take note. Needed after a change to the match folder before the
        // page is asked about it.
        qvplatform::MainQueue::run();
        frames(2);
    }

    // Another copy's match of MAP waiting for a second player: PLAYER took the Germans. STATE is
    // what its opener's first turn left, empty before that.
    static void open(const std::string& matches, const std::string& id, const std::string& player, int map,
                     const std::vector<char>& state)
    {
        qvplatform::LocalMatchFile written;
        // Writes the match with the same class the service uses, so the format cannot drift apart.
        // The true allows a file that does not exist yet; the test that changes an existing match
        // passes false. A failed write ends only this helper, but the test is marked as failed.
        ASSERT_EQ(qvplatform::LocalMatchFile::Result::WRITTEN,
                  qvplatform::LocalMatchFile::update(matches, id, true, [&](qvplatform::LocalMatchFile& match) {
                      match.variant = OnlineMapConfig::getMatchVariant(map);
                      match.opener = player;
                      // The first seat is the opener's, on side 1. The second has neither player
                      // nor name, and that free seat is what a start can join.
                      match.participants = {{"p0", player, "Bo", 1, 2}, {"p1", "", "", 0, 1}};
                      match.data = state;
                      return true;
                  }, written));
    }

    // The popup keeps a pointer to its owner for the callback. As a member of the fixture the
    // owner is still there while TearDown lets the scene and its popups go.
    PopupOwner owner;
};

TEST_F(LevelPopupTest, ResultsByModeSaveAndPage)
{
    // Each case is a short list of clicks, so the table can tell what one click does from what the
    // second does on the next page.
    enum Step { PLAY, BACK, RESTART };
    struct Case {
        const char* what;
        int level;
        GameMode mode;
        bool saved;
        std::vector<Step> steps;
        size_t buttons;
        std::vector<int> results;
        bool settingsShown;
        bool open;
    };
    // Restart makes a third button, shown only where a save counts. Pass-and-play without a save
    // goes from play to the gold page, and the second play reports 2; with a save the first play
    // already reports 1. After a 2 the popup stays open, because its owner still has to decide,
    // while 0 and 1 close it. Back on the gold page reports nothing and returns to the first page.
    const Case cases[] = {
        {"campaign without a save: play", 21, GAME_MODE_CAMPAIGN, false, {PLAY}, 2, {1}, false, false},
        {"campaign without a save: back", 21, GAME_MODE_CAMPAIGN, false, {BACK}, 2, {0}, false, false},
        {"campaign with a save: restart stays open", 21, GAME_MODE_CAMPAIGN, true, {RESTART}, 3, {2}, false, true},
        {"pass-and-play without a save: play, gold page, play", 52, GAME_MODE_PASS_AND_PLAY, false, {PLAY, PLAY}, 2,
         {2}, true, true},
        {"pass-and-play: back on the gold page", 52, GAME_MODE_PASS_AND_PLAY, false, {PLAY, BACK}, 2, {}, false, true},
        {"pass-and-play with a save: play continues", 41, GAME_MODE_PASS_AND_PLAY, true, {PLAY}, 3, {1}, false, false},
        {"pass-and-play with a save: restart opens the gold page", 41, GAME_MODE_PASS_AND_PLAY, true,
         {RESTART, PLAY}, 3, {2}, true, true},
        {"online ignores a save: play, faction page, play", 41, GAME_MODE_ONLINE, true, {PLAY, PLAY}, 2, {2}, true,
         true},
    };
    // The purse covers every online stake.
    PlayerProfile::sharedInstance()->setGold(100000);
    for (const Case& c : cases) {
        owner.results.clear();
        if (c.saved) {
            save(c.level);
        }
        LevelPopup* popup = show(c.level, c.mode);
        ASSERT_NE(popup, nullptr) << c.what;
        EXPECT_EQ(popup->getButtons().size(), c.buttons) << c.what;
        // Play is at the right end of the row whatever the number of buttons; the focus and layout
        // checks elsewhere count on that.
        EXPECT_EQ(popup->getButtons().back(), static_cast<MenuButton*>(popup->getPlayButton())) << c.what;
        // Side by side, none over another.
        const std::vector<MenuButton*>& row = popup->getButtons();
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            EXPECT_LE(row[i]->boundingBox().getMaxX(), row[i + 1]->boundingBox().getMinX()) << c.what << ", button " << i;
        }
        // Closing takes the popup out of its parent, which may hold the last reference. This one
        // keeps it alive, so its state can still be read after the steps.
        popup->retain();
        for (Step step : c.steps) {
            if (step == PLAY) {
                popup->onPlayClicked(popup->getPlayButton());
            } else if (step == BACK) {
                popup->onCancelClicked(popup->getBackButton());
            } else {
                popup->onRestartClicked(popup->getRestartButton());
            }
            seconds(0.3f);
        }
        EXPECT_EQ(owner.results, c.results) << c.what;
        EXPECT_EQ(popup->isSettingsShown(), c.settingsShown) << c.what;
        EXPECT_EQ(popup->isOpen(), c.open) << c.what;
        // An open popup is still in the scene and a closed one has been removed from it. Both must
        // agree with the open flag, or an invisible popup would stay behind.
        EXPECT_EQ(popup->getParent() != nullptr, c.open) << c.what;
        EXPECT_EQ(popup->getStartSettings().gameMode, int(c.mode)) << c.what;
        // The settings passed on carry the mode and a flag that is 0 for the campaign and 1 for
        // both kinds of match, whatever the player clicked.
        EXPECT_EQ(popup->getStartSettings().settingsFlag, c.mode == GAME_MODE_CAMPAIGN ? 0 : 1) << c.what;
        if (c.mode == GAME_MODE_ONLINE) {
            const int faction = popup->getStartSettings().faction;
            EXPECT_TRUE(faction == 1 || faction == 2) << "random is drawn when the match starts";
            EXPECT_FALSE(popup->getTitleNode()->isVisible()) << "the faction page replaces the title";
        }
        // Some cases end with the popup still open, so it is removed here for all of them; release
        // then balances the retain above.
        popup->removeFromParentAndCleanup(true);
        popup->release();
        // Levels come up again with and without a save, such as 41 in three cases, so a save must
        // not last into the next case.
        std::filesystem::remove(kite::KTFileUtils::sharedFileUtils()->getWritablePath() +
                                Utility::getSavegameFileName(c.level, 0));
    }
}

TEST_F(LevelPopupTest, SliderGoldRoundsToFiveHundredsWithinTheLevelsRange)
{
    LevelPopup* popup = show(52, GAME_MODE_PASS_AND_PLAY);
    ASSERT_NE(popup, nullptr);
    // The level offers 500 to 3000 with a default of 1750. That is (1750 - 500) / 2500 = 0.5 of
    // the slider, and 1750 lies midway between two steps of 500 and goes up to 2000.
    EXPECT_EQ(popup->getStartSettings().startGold, 2000) << "default 1750 at t 0.5";
    EXPECT_EQ(popup->getStartSettings().faction, 1);
    // Both ends of the slider give the limits themselves, 500 and 3000, and the middle gives the
    // rounded default.
    for (auto [t, gold] : {std::pair<float, int>{0.0f, 500}, {0.5f, 2000}, {1.0f, 3000}}) {
        EXPECT_EQ(popup->convertSliderToGoldValue(t), gold) << t;
    }
    VolumeSlider* slider = popup->getGoldSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->isVisible());
    // The slider exists from the start but is hidden until play turns to the gold page.
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.2f);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_TRUE(slider->getIsEnabled());
    // Touches are sent in screen coordinates, so the slider's middle and its right end are
    // converted from its own. Starting in the middle puts the finger on the knob, which stands at
    // 0.5.
    const kite::KTPoint from = slider->convertToWorldSpace(
        kite::KTPoint(slider->getContentSize().width / 2.0f, slider->getContentSize().height / 2.0f));
    const kite::KTPoint to = slider->convertToWorldSpace(
        kite::KTPoint(slider->getContentSize().width, slider->getContentSize().height / 2.0f));
    touch(Phase::Began, 0, from.x, from.y);
    touch(Phase::Moved, 0, to.x, to.y);
    // While the finger is down only the number shown changes. The start gold is taken over when
    // the touch ends, as the checks around the last touch show.
    EXPECT_EQ(popup->getGoldNumber()->getValue(), 3000) << "the number follows the knob";
    EXPECT_EQ(popup->getStartSettings().startGold, 2000) << "moving is not yet choosing";
    touch(Phase::Ended, 0, to.x, to.y);
    EXPECT_EQ(popup->getStartSettings().startGold, 3000);

    // Level 53 has 1000 as minimum, maximum and default, so its range is zero and a position
    // cannot be worked out by dividing by it. The slider has to stand at 0 with the one possible
    // amount. Its side is 2, while that of level 52 is 1.
    LevelPopup* fixed = show(53, GAME_MODE_PASS_AND_PLAY);
    ASSERT_NE(fixed, nullptr) << "minimum equal to maximum";
    EXPECT_EQ(fixed->getStartSettings().startGold, 1000);
    EXPECT_FLOAT_EQ(fixed->getGoldSlider()->getCurrentValue(), 0.0f);
    EXPECT_EQ(fixed->getStartSettings().faction, 2);
}

// The start gold by keys alone: once the first key has shown the focus on the slider, a tap of an
// arrow, its press and release in one pump of the window's events, moves the gold one step of
// 500, and an arrow held moves it on to the end of the range.
TEST_F(LevelPopupTest, TheArrowsMoveTheStartGoldAStepATapAndOnWhileHeld)
{
    ControllerManager::createControllerManager();
    // This fixture has no controller manager of its own, so the test makes one and disposes of it
    // at the end. No pad is connected and the focus is hidden, as for a player at the keyboard.
    ControllerManager* manager = ControllerManager::sharedInstance();
    manager->inputEnabled = true;
    manager->connected = false;
    manager->keyboardFocus = false;
    LevelPopup* popup = show(52, GAME_MODE_PASS_AND_PLAY);
    ASSERT_NE(popup, nullptr);
    popup->onPlayClicked(popup->getPlayButton());
    seconds(1.0f);
    kite::KTKeypadDispatcher* keys = director->getKeypadDispatcher();
    // Down and up follow each other without a frame between them. A step read only from whether
    // the key is held at the next frame would miss such a tap.
    const auto tap = [this, keys](kite::ktKeypadCode code) {
        keys->dispatchKeypadDown(code);
        keys->dispatchKeypadUp(code);
        seconds(0.2f);
    };
    tap(kite::kKTKeyRight);
    ASSERT_TRUE(popup->getGoldSlider()->getHasFocus()) << "the first key shows the focus on the slider";
    // The first key only made the focus visible, so the gold is still the default of 2000. The
    // next tap is the first to move it, by 500 to 2500.
    EXPECT_EQ(popup->getStartSettings().startGold, 2000);
    tap(kite::kKTKeyRight);
    EXPECT_EQ(popup->getStartSettings().startGold, 2500);
    EXPECT_EQ(popup->getGoldNumber()->getValue(), 2500);
    // Two taps to the left are two steps: 2500 goes to 1500, so no tap is lost or merged with the
    // one before.
    tap(kite::kKTKeyLeft);
    tap(kite::kKTKeyLeft);
    EXPECT_EQ(popup->getStartSettings().startGold, 1500);
    // Held from 1500, the arrow has to repeat by itself for three steps and then stop at the
    // level's maximum of 3000, although the key stays down.
    keys->dispatchKeypadDown(kite::kKTKeyRight);
    seconds(3.0f);
    keys->dispatchKeypadUp(kite::kKTKeyRight);
    frames(2);
    EXPECT_EQ(popup->getStartSettings().startGold, 3000);
    manager->dispose();
}

TEST_F(LevelPopupTest, UnknownLevelsAndModesMakeNoPopup)
{
    EXPECT_EQ(LevelPopup::createWithLevelId(999, GAME_MODE_CAMPAIGN, nullptr, nullptr), nullptr);
    EXPECT_EQ(LevelPopup::createWithLevelId(21, GameMode(3), nullptr, nullptr), nullptr);
    LevelPopup* silent = LevelPopup::createWithLevelId(21, GAME_MODE_CAMPAIGN, nullptr, nullptr);
    ASSERT_NE(silent, nullptr);
    // Play will close the popup and remove it from the scene. The reference held here keeps it
    // readable for the checks after that.
    silent->retain();
    director->getRunningScene()->addChild(silent);
    silent->open();
    // Nobody is there to hear a restart, so the popup has nothing to hand over and stays as it is.
    // Play still closes, and neither call may fail on the missing owner.
    silent->onRestartClicked(silent->getPlayButton());
    EXPECT_TRUE(silent->isOpen()) << "without an owner restart does nothing";
    silent->onPlayClicked(silent->getPlayButton());
    seconds(0.3f);
    EXPECT_EQ(silent->getParent(), nullptr) << "without an owner play still closes";
    EXPECT_FALSE(silent->isOpen());
    silent->release();
}

TEST_F(LevelPopupTest, APerfectFinishShowsTheMedal)
{
    // A popup made before the level was finished has no medal. The second is created after the
    // profile changed, because the medal is settled when the popup is built.
    EXPECT_EQ(show(21, GAME_MODE_CAMPAIGN)->getMedal(), nullptr);
    profile->addFinishedLevel(21, true);
    LevelPopup* popup = show(21, GAME_MODE_CAMPAIGN);
    ASSERT_NE(popup->getMedal(), nullptr);
    EXPECT_FLOAT_EQ(popup->getMedal()->getScale(), 0.7f);
    EXPECT_FLOAT_EQ(popup->getMedal()->getPositionX(), 170.0f - 8.0f);
}

// The gold page with the shipped art and English text: label, slider and number stand on the
// plate between the text margins, side by side, even at the widest start gold a level offers.
TEST_F(LevelPopupTest, TheGoldPageFitsThePlateWithTheShippedArt)
{
    // The link /proc/self/exe leads to the running test program, and the shipped resources lie
    // beside it. The path therefore does not depend on the folder the test is started from.
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, (resources / "l10n").string(), qvutil::Locale("en", "US"));
    // The made-up frames share names with the shipped ones. Emptying the cache first makes sure
    // that the sizes measured below are those of the real art.
    kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    ASSERT_TRUE(test::loadBundleSheets({"missions", "hudMenu", "hudGlobal"}));
    LevelPopup* popup = show(52, GAME_MODE_PASS_AND_PLAY);
    qvutil::Language::setup(&parser, "", qvutil::Locale("en", "US"));
    ASSERT_NE(popup, nullptr);
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.2f);
    // The number is set by hand so that it is at its widest, since level 52 itself goes no higher
    // than 3000.
    popup->getGoldNumber()->setValue(5000);
    const float width = popup->getContentSize().width;
    const float margin = 14.0f;
    // All three are children of the popup, so their boxes are in its coordinates and can be
    // compared with each other and with its width.
    const kite::KTRect label = popup->getGoldLabel()->boundingBox();
    const kite::KTRect slider = popup->getGoldSlider()->boundingBox();
    const kite::KTRect number = popup->getGoldNumber()->boundingBox();
    EXPECT_GE(label.getMinX(), margin) << "the label starts on the plate";
    EXPECT_LE(label.getMaxX(), slider.getMinX()) << "the label ends before the slider";
    EXPECT_LE(slider.getMaxX(), number.getMinX()) << "the number starts after the slider";
    EXPECT_LE(number.getMaxX(), width - margin) << "the number ends on the plate";
    // A number without a width would pass the checks on its edges, so it has to take up some room.
    EXPECT_GT(number.size.width, 0.0f);
}

// Every campaign's description stands left of the side's mark on its picture (whose left edge the
// picture draws at about four fifths of its width) and within the picture's height, in every
// language: a long text is drawn smaller, never over the mark or out of the picture.
TEST_F(LevelPopupTest, CampaignDescriptionsKeepClearOfTheMarkAndInsideThePictureInEveryLanguage)
{
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    const kite::KTSize picture(256.0f, 58.0f);
    qvutil::LanguageParserOSXStrings parser;
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        qvutil::Language::setup(&parser, (resources / "l10n").string(), qvutil::Locale(language, ""));
        int descriptions = 0;
        for (const std::string& key : qvutil::Language::getKeys()) {
            // Keeps the keys that begin with T_CAMPAIGN_ and end with _DESC. Searching backwards
            // from position 0 can match only at the start, and the length is checked before 5 is
            // subtracted from it, which would otherwise wrap around for a short key.
            if (key.rfind("T_CAMPAIGN_", 0) != 0 || key.size() < 5 || key.compare(key.size() - 5, 5, "_DESC") != 0) {
                continue;
            }
            SCOPED_TRACE(language + " " + key);
            ++descriptions;
            kite::KTLabelTTF* label = CampaignBox::describe(key, picture);
            ASSERT_NE(label, nullptr);
            // The text begins 13 points into the picture, and the mark's share begins at 0.8 of
            // it: 256 * 0.8 = 204.8. That leaves at most 191.8 points for the text's width.
            EXPECT_LE(13.0f + label->getDimensions().width, picture.width * 0.8f) << "clear of the mark";
            // The lines as drawn at the size chosen, without a box of their own.
            kite::KTLabelTTF* lines = kite::KTLabelTTF::create(
                qvutil::Language::getString(key).c_str(), label->getFontName(), label->getFontSize(),
                kite::KTSize(label->getDimensions().width, 0.0f), kite::kKTTextAlignmentLeft);
            ASSERT_NE(lines, nullptr);
            // With a height of 0 in its dimensions, this second label grows with its lines. Its
            // height is what the text needs at the chosen size, which a label with a fixed box
            // would hide.
            EXPECT_LE(lines->getContentSize().height, picture.height) << "inside the picture";
        }
        // Without this a changed key pattern would match nothing and the test would pass with no
        // text measured.
        EXPECT_GE(descriptions, 9);
    }
    qvutil::Language::setup(&parser, "", qvutil::Locale("en", "US"));
}


// Online, the faction page names the stake from the string tables in each language: the level's
// online start gold, on the plate between the buttons and clear of the faction selector. A purse
// that cannot cover it is named too, and its play starts no match.
TEST_F(LevelPopupTest, TheFactionPageNamesTheStakeInEveryLanguage)
{
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    // The generated frames go before the shipped sheets come in, since the distances checked below
    // depend on the real sizes of buttons and selector.
    kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    ASSERT_TRUE(test::loadBundleSheets({"missions", "hudMenu", "hudGlobal", "factions"}));
    const LevelData* level = LevelData::getLevelDataById(41);
    ASSERT_NE(level, nullptr);
    ASSERT_GT(level->getMultiplayerMoneyDefault(), 0);
    qvutil::LanguageParserOSXStrings parser;
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        // The first purse is exactly the stake, which must be enough, and the second is far too
        // small. Both are tried in each language because the text differs between them.
        for (const int purse : {level->getMultiplayerMoneyDefault(), 37}) {
            SCOPED_TRACE(language + ", purse " + std::to_string(purse));
            qvutil::Language::setup(&parser, (resources / "l10n").string(), qvutil::Locale(language, ""));
            PlayerProfile::sharedInstance()->setGold(purse);
            owner.results.clear();
            LevelPopup* popup = show(41, GAME_MODE_ONLINE);
            ASSERT_NE(popup, nullptr);
            kite::KTLabelTTF* label = popup->getStakeLabel();
            ASSERT_NE(label, nullptr);
            // The stake belongs to the faction page, so its label is hidden until play turns to
            // that page.
            EXPECT_FALSE(label->isVisible());
            popup->onPlayClicked(popup->getPlayButton());
            seconds(0.3f);
            EXPECT_TRUE(label->isVisible());
            const std::string text = label->getString();
            // In the language's grouping, as every number a player reads.
            const std::string stake = NumberLabel::groupedText(level->getMultiplayerMoneyDefault());
            EXPECT_NE(text.find(stake), std::string::npos) << text;
            // A missing translation would leave the key itself in the label, which this rules out
            // for each language.
            EXPECT_EQ(text.find("T_LEVEL_POPUP_STAKE"), std::string::npos) << text;
            const bool covered = purse >= level->getMultiplayerMoneyDefault();
            // The 37 has to appear exactly when the purse falls short. This one comparison catches
            // both a missing amount and one named to a player who can pay.
            EXPECT_EQ(!covered, text.find("37") != std::string::npos) << text;
            const kite::KTRect box = label->boundingBox();
            EXPECT_GE(box.getMinX(), popup->getBackButton()->boundingBox().getMaxX()) << "right of the back button";
            EXPECT_LE(box.getMaxX(), popup->getPlayButton()->boundingBox().getMinX()) << "left of the play button";
            EXPECT_LE(box.getMaxY(), popup->getFactionSelector()->boundingBox().getMinY()) << "below the selector";
            EXPECT_GE(box.getMinY(), 0.0f) << "on the plate";
            EXPECT_LE(box.size.height, popup->getBackButton()->boundingBox().size.height + 0.5f)
                << "no taller than the buttons beside it";
            popup->retain();
            // The second play is the one that starts a match. With enough gold the owner gets one
            // restart result; with too little the popup reports nothing.
            popup->onPlayClicked(popup->getPlayButton());
            seconds(0.3f);
            EXPECT_EQ(owner.results, covered ? std::vector<int>{LEVEL_POPUP_RESTART} : std::vector<int>{})
                << "a purse short of the stake starts no match";
            popup->removeFromParentAndCleanup(true);
            popup->release();
        }
    }
    qvutil::Language::setup(&parser, "", qvutil::Locale("en", "US"));
}

// A match of the map waits for a second player: the online page shows the side a start joins it on
// in place of the faction choice, and play starts on that side. When the folder changes under the
// page, play shows the page anew before anything starts.
TEST_F(LevelPopupTest, TheOnlinePageShowsTheSideAJoinTakesInsteadOfAChoice)
{
    constexpr int kMap = 24665;
    OnlineMapConfig::init();
    // The fixture's table goes first and is replaced by one with a single level, whose id is that
    // of a map known to the online configuration. The match variant can then be looked up for it.
    LevelData::releaseLevelData();
    const std::vector<unsigned char> bytes = levelFile({{8, false, true, {{kMap, 1, false}}}});
    ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "online-map.dat"));
    const std::string matches = signIn();
    ASSERT_TRUE(MatchFolder::service()->isSignedIn());
    // Another copy's match of the map: Bo took the Germans.
    const auto openBy = [&](const std::string& id, const std::string& player) { open(matches, id, player, kMap, {}); };
    openBy("waiting", "L:bo");

    LevelPopup* popup = show(kMap, GAME_MODE_ONLINE);
    ASSERT_NE(popup, nullptr);
    popup->retain();
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.3f);
    // The opener holds side 1, so the free side is 2. That is also the flag shown and, further
    // down, the faction the match starts with.
    EXPECT_EQ(2, popup->getJoinSide());
    EXPECT_FALSE(popup->getFactionSelector()->isVisible()) << "no choice the join would not use";
    EXPECT_FALSE(popup->getFactionSelector()->getIsEnabled());
    ASSERT_NE(nullptr, popup->getJoinPlate());
    EXPECT_TRUE(popup->getJoinPlate()->isVisible());
    ASSERT_NE(nullptr, popup->getJoinFlag());
    EXPECT_TRUE(shows(popup->getJoinFlag(), "ToggleFlagSovietActive"));
    EXPECT_TRUE(popup->getSideLabel()->isVisible());

    // Cy joins it meanwhile: play shows the page anew, with the choice, and starts nothing.
    qvplatform::LocalMatchFile taken;
    // Changes the existing match as another player's program would: the free seat is filled and
    // the match becomes active, so there is nothing left to join. The popup is not told; it finds
    // out when play is clicked.
    ASSERT_EQ(qvplatform::LocalMatchFile::Result::WRITTEN,
              qvplatform::LocalMatchFile::update(matches, "waiting", false, [](qvplatform::LocalMatchFile& match) {
                  match.participants[1] = {"p1", "L:cy", "Cy", 2, 2};
                  match.status = qvplatform::LocalMatchFile::STATUS_ACTIVE;
                  return true;
              }, taken));
    pump();
    // The page still promised side 2, which no longer holds. This click only brings the page up to
    // date; the owner's list stays empty and the join side goes to 0, so the choice is back.
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.3f);
    EXPECT_EQ(owner.results, std::vector<int>{});
    EXPECT_EQ(0, popup->getJoinSide());
    EXPECT_TRUE(popup->getFactionSelector()->isVisible());
    EXPECT_TRUE(popup->getFactionSelector()->getIsEnabled());
    EXPECT_FALSE(popup->getSideLabel()->isVisible());
    // The plate may have been taken away or only hidden; both are fine as long as it is not seen.
    EXPECT_TRUE(popup->getJoinPlate() == nullptr || !popup->getJoinPlate()->isVisible());

    // Another match of the map waits again: play shows its side first, then starts on it.
    openBy("again", "L:di");
    pump();
    // The page has changed again under the player, now from a choice to a fixed side. The first
    // click shows that side and the second starts on it, so nobody plays a side he was not shown.
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.3f);
    EXPECT_EQ(owner.results, std::vector<int>{});
    EXPECT_EQ(2, popup->getJoinSide());
    popup->onPlayClicked(popup->getPlayButton());
    seconds(0.3f);
    EXPECT_EQ(owner.results, std::vector<int>{LEVEL_POPUP_RESTART});
    EXPECT_EQ(2, popup->getStartSettings().faction);
    popup->removeFromParentAndCleanup(true);
    popup->release();

    // The manager still works on this test's folder, which is deleted in TearDown, so it is thrown
    // away here and the setting cleared.
    qvutil::MultiplayerManager::purgeInstance();
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

// Three steppe maps share one match variant, so a start of one joins a match opened on another:
// the page names the map the join is played on, which its opener's turn tells.
TEST_F(LevelPopupTest, TheOnlinePageNamesTheMapAJoinOfASharedVariantIsPlayedOn)
{
    constexpr int kOpened = 378852756;
    constexpr int kChosen = 517717082;
    OnlineMapConfig::init();
    // The whole test depends on this: only maps with one variant can be joined across each other.
    // If the configuration changes, it fails here and not with a puzzling text below.
    ASSERT_EQ(OnlineMapConfig::getMatchVariant(kOpened), OnlineMapConfig::getMatchVariant(kChosen));
    LevelData::releaseLevelData();
    const std::vector<unsigned char> bytes = levelFile({{8, false, true, {{kOpened, 1, false}, {kChosen, 2, false}}}});
    ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "online-maps.dat"));
    const std::string matches = signIn();
    ASSERT_TRUE(MatchFolder::service()->isSignedIn());
    // The opener's first turn: the head of an online state on the map he chose.
    DataOutputStream* head = DataOutputStream::createWithFileName((folder / "head.bin").string());
    ASSERT_NE(head, nullptr);
    // The values have to be written in the order the head is read: version, map, start settings, a
    // text with its length, and a number. The settings take the version as well, since their
    // layout depends on it.
    head->writeInt32(TurnDataHead::kNewestVersion);
    head->writeInt32(kOpened);
    StartSettings played;
    played.gameMode = GAME_MODE_ONLINE;
    played.faction = PLAYER_FRACTION_GERMAN;
    played.write(head, TurnDataHead::kNewestVersion);
    head->writeSizedString("");
    head->writeInt32(0);
    // The file is read back right after this, so it has to be closed and complete by then.
    ASSERT_TRUE(head->close());
    std::ifstream headFile(folder / "head.bin", std::ios::binary);
    // The extra parentheses around the first iterator are needed. Without them the line would
    // declare a function instead of reading the file into a vector.
    const std::vector<char> state((std::istreambuf_iterator<char>(headFile)), std::istreambuf_iterator<char>());
    open(matches, "steppe", "L:bo", kOpened, state);
    pump();

    const std::string otherName = qvutil::Language::getString(LevelData::getLevelDataById(kOpened)->getNameMacro());
    // Chosen and opened map differ in the first round, so the page has to name the opener's map.
    // In the second they are the same and naming only the side is enough.
    for (const int map : {kChosen, kOpened}) {
        LevelPopup* popup = show(map, GAME_MODE_ONLINE);
        ASSERT_NE(popup, nullptr);
        popup->retain();
        popup->onPlayClicked(popup->getPlayButton());
        seconds(0.3f);
        EXPECT_EQ(PLAYER_FRACTION_SOVIET, popup->getJoinSide()) << map;
        const std::string said = popup->getSideLabel()->getString();
        // The parameters go in pairs of name and value, and the null at the end closes the list.
        // The expected text comes from the same string table, so only the choice of text and its
        // values are checked.
        const std::string expected =
            map == kChosen ? qvutil::Language::getStringWithParams("T_LEVEL_POPUP_JOIN_MAP", "MAPNAME", otherName.c_str(),
                                                                   "ARMYNAME", Utility::getMultiplayerArmyName(PLAYER_FRACTION_SOVIET).c_str(), nullptr)
                           : qvutil::Language::getStringWithParams("T_LEVEL_POPUP_JOIN_SIDE", "ARMYNAME",
                                                                   Utility::getMultiplayerArmyName(PLAYER_FRACTION_SOVIET).c_str(), nullptr);
        EXPECT_EQ(expected, said) << map;
        popup->removeFromParentAndCleanup(true);
        popup->release();
    }

    qvutil::MultiplayerManager::purgeInstance();
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

// Notes which choice the faction choice reported.
class ChoiceOwner : public kite::KTObject {
public:
    void tutorial() { choices.push_back("tutorial"); }
    void axis() { choices.push_back("axis"); }
    void allies() { choices.push_back("allies"); }
    void continueLevel() { choices.push_back("continue"); }
    // The reports in the order they came. A choice that must not be reported is proved by its
    // absence from this list.
    std::vector<std::string> choices;
};

class FactionChoiceTest : public LevelSelectionTest {
protected:
    FactionSelectionNode* makeChoice()
    {
        return FactionSelectionNode::createFactionSelection(
            62.0f, &owner, static_cast<kite::SEL_CallFunc>(&ChoiceOwner::tutorial),
            static_cast<kite::SEL_CallFunc>(&ChoiceOwner::axis), static_cast<kite::SEL_CallFunc>(&ChoiceOwner::allies),
            static_cast<kite::SEL_CallFunc>(&ChoiceOwner::continueLevel));
    }

    // The window in points; the director's size is given in pixels over the content scale.
    void setWindow(float width, float height)
    {
        const float scale = director->getContentScaleFactor();
        director->reshapeProjection(kite::KTSize(width / scale, height / scale));
    }

    void TearDown() override
    {
        // The window size belongs to the director, which outlives the test. It goes back to 480 by
        // 320 before the base fixture draws its last frames.
        setWindow(480.0f, 320.0f);
        LevelSelectionTest::TearDown();
    }

    // The states of tutorial, left, right and continue, in this order, so that all four can be
    // compared at once with a list.
    static std::vector<bool> enabled(FactionSelectionNode* node)
    {
        return {node->getTutorialTile()->getIsEnabled(), node->getLeftTile()->getIsEnabled(),
                node->getRightTile()->getIsEnabled(), node->getContinueButton()->getIsEnabled()};
    }

    ChoiceOwner owner;
};

TEST_F(FactionChoiceTest, TilesSlideInAndTheButtonsWakeAfterTheEntrance)
{
    const std::vector<bool> none(4, false);
    const std::vector<bool> all(4, true);
    // One window on each side of the limit of 1.37 for width over height: 426 / 320 is about 1.33
    // and counts as narrow, 568 / 320 is about 1.78 and counts as wide.
    for (float width : {426.0f, 568.0f}) {
        setWindow(width, 320.0f);
        director->replaceScene(kite::KTScene::create());
        frames(2);
        FactionSelectionNode* node = makeChoice();
        ASSERT_NE(node, nullptr);
        director->getRunningScene()->addChild(node);
        EXPECT_EQ(enabled(node), none);
        EXPECT_FLOAT_EQ(node->getLeftTile()->getPositionX(), 0.0f) << "outside on the left";
        EXPECT_FLOAT_EQ(node->getRightTile()->getPositionX(), width) << "outside on the right";
        // The entrance takes one block away when it ends, as if the scene had put it there. The
        // test adds it beforehand, so the count goes from 1 to 0 and not below.
        Utility::incrementBlockCount();
        node->startEnterAnimation();
        // The two waits hold the end of the entrance between 0.85 and 0.95 seconds. Before it no
        // button may work; after it all four do and the interface is free.
        seconds(0.85f);
        EXPECT_EQ(enabled(node), none) << width;
        EXPECT_EQ(Utility::getUIBlockCount(), 1) << width;
        seconds(0.1f);
        EXPECT_EQ(enabled(node), all) << width;
        EXPECT_EQ(Utility::getUIBlockCount(), 0) << width;
        const float tile = node->getLeftTile()->getContentSize().width;
        const bool wide = width / 320.0f > 1.37f;
        // In the wide window each tile comes to rest one tile's width in from its edge. In the
        // narrow one there is no room for that, and both stop in the middle, at 426 / 2 = 213.
        EXPECT_FLOAT_EQ(node->getLeftTile()->getPositionX(), wide ? tile : width * 0.5f) << width;
        EXPECT_FLOAT_EQ(node->getRightTile()->getPositionX(), wide ? width - tile : width * 0.5f) << width;
        EXPECT_EQ(node->getTutorialTile()->getOpacity(), 255);
        EXPECT_EQ(node->getContinueButton()->getOpacity(), 0) << "no last played level";

        // Continue is clicked first and yet is not in the list: no level has been played, so there
        // is nothing to report. The other three arrive in the order of the clicks.
        node->onContinueClicked();
        node->onAlliesClicked();
        node->onAxiesClicked();
        node->onTutorialClicked();
        EXPECT_EQ(owner.choices, (std::vector<std::string>{"allies", "axis", "tutorial"}));
        owner.choices.clear();
    }

    // Taken away after 0.3 seconds, the entrance can never reach its end, where the block is
    // released. The node has to give it back when it leaves.
    FactionSelectionNode* early = makeChoice();
    director->getRunningScene()->addChild(early);
    Utility::incrementBlockCount();
    early->startEnterAnimation();
    seconds(0.3f);
    early->removeFromParentAndCleanup(true);
    EXPECT_EQ(Utility::getUIBlockCount(), 0) << "removed mid-entrance, the menus are not left blocked";
}

TEST_F(FactionChoiceTest, ControllerSelectionTakesOnlyTheThreeTiles)
{
    FactionSelectionNode* node = makeChoice();
    director->getRunningScene()->addChild(node);
    EXPECT_EQ(node->getControlHandler()->getPendingSelection(), node->getTutorialTile());
    // The named factions lead to their own tiles. The two bare numbers show what other values do:
    // 0 falls to the left tile and 4 to the right one, so some tile is always selected in these
    // cases.
    const std::pair<int, MenuButton*> cases[] = {
        {SELECTED_FACTION_ALLIES, node->getLeftTile()}, {0, node->getLeftTile()},
        {SELECTED_FACTION_AXIS, node->getRightTile()},   {4, node->getRightTile()},
        {SELECTED_FACTION_TUTORIAL, node->getTutorialTile()},
    };
    for (const auto& [faction, selected] : cases) {
        node->setControlerSelection(SelectedFaction(faction));
        EXPECT_EQ(node->getControlHandler()->getPendingSelection(), selected) << faction << ": no pad, so pending";
    }
}

TEST_F(FactionChoiceTest, ContinueGoesToTheSaveTheNextUnlockedOrTheLastLevel)
{
    struct Case {
        const char* what;
        int last;
        // Saves written in this order, the last one latest.
        std::vector<int> saves;
        bool nextUnlocked;
        int level;
        bool fromSave;
        bool shown;
    };
    // The save of the last played level comes first, then the next level if it is unlocked, then
    // the mission saved latest, and at the end the last level itself. With 21 played last, 22
    // unlocked and a save of 61, the answer is 22. With 31 played last and saves of 61 and then
    // 21, it is 21; written the other way round, it is 61.
    const Case cases[] = {
        {"save of the last level", 21, {21}, false, 21, true, true},
        {"next level unlocked", 21, {}, true, 22, false, true},
        {"next level locked", 21, {}, false, 21, false, true},
        {"no level played", 0, {}, false, 0, false, false},
        // A German mission left in the middle, then the Soviet one lost: the German one goes on.
        {"last mission lost, another left in the middle", 31, {21}, false, 21, true, true},
        {"last mission lost, two left in the middle", 31, {61, 21}, false, 21, true, true},
        {"last mission lost, two left in the middle the other way", 31, {21, 61}, false, 61, true, true},
        {"a pass-and-play match is no mission", 31, {41}, false, 31, false, false},
        {"the next level goes before a mission left in the middle", 21, {61}, true, 22, false, true},
    };
    const std::string folder = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    for (const Case& c : cases) {
        PlayerProfile* fresh = freshProfile();
        fresh->setLastPlayedLevel(c.last);
        // The cases only ever unlock 22, the level that follows 21 in its campaign.
        if (c.nextUnlocked) {
            fresh->addUnlockedLevel(22);
        }
        // The saves' times a minute apart, as a player makes them.
        auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        // Files written one after the other in a test could carry the same time. Each gets a time
        // of its own, a minute after the one before, so the last in the list is clearly the
        // latest.
        for (int level : c.saves) {
            save(level);
            written += std::chrono::minutes(1);
            std::filesystem::last_write_time(folder + Utility::getSavegameFileName(level, 0), written);
        }
        const LevelSelectionSceneSP::ContinueChoice choice = LevelSelectionSceneSP::chooseContinueLevel();
        EXPECT_EQ(choice.level, c.level) << c.what;
        EXPECT_EQ(choice.fromSave, c.fromSave) << c.what;
        EXPECT_EQ(FactionSelectionNode::hasLevelToContinue(), c.shown) << c.what;
        // A save left behind would be a candidate in the next case. The removal covers the levels
        // of this case, including 61, which TearDown does not look after.
        for (int level : c.saves) {
            std::filesystem::remove(folder + Utility::getSavegameFileName(level, 0));
        }
    }
}

// The Boot Camp tile reaches under the rank insignia: a tap on the insignia opens the service
// record, not Boot Camp.
TEST_F(FactionChoiceTest, TheRankInsigniaOverTheBootCampTileOpensTheServiceRecord)
{
    sheet.addFrame("Corporal", 120, 60);
    sheet.addFrame("RanksStar1", 10, 10);
    LevelSelectionSceneSP* scene = LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
    ASSERT_NE(scene, nullptr);
    director->replaceScene(scene);
    seconds(2.5f);
    ASSERT_NE(scene->getFactionSelectionNode(), nullptr);
    ASSERT_NE(scene->getRankSprite(), nullptr);
    const kite::KTRect insignia = scene->getRankSprite()->boundingBox();
    const kite::KTRect card = scene->getFactionSelectionNode()->getTutorialTile()->boundingBox();
    const kite::KTPoint tap(insignia.getMidX(), insignia.getMinY() + 5.0f);
    // The test makes sense only if the point lies on both the insignia and the tile. Should the
    // layout change, this stops it before the touch.
    ASSERT_TRUE(card.containsPoint(tap)) << "the insignia hangs over the tile";

    touch(Phase::Began, 0, tap.x, tap.y);
    touch(Phase::Ended, 0, tap.x, tap.y);
    seconds(0.7f);
    EXPECT_NE(dynamic_cast<RankPopup*>(NotificationManager::sharedInstance()->getTopPopup()), nullptr);
    EXPECT_NE(scene->getFactionSelectionNode(), nullptr) << "Boot Camp was not chosen";
}

TEST_F(FactionChoiceTest, CampaignScenePagesBetweenTheChoiceAndTheSidesPagers)
{
    struct Case {
        SelectedFaction faction;
        std::vector<int> campaigns;
    };
    // With a side given, the scene opens directly at that side's pager and has no faction choice.
    // The two sides get the extra page with id 0 at the end, the tutorial does not.
    for (const Case& c : {Case{SELECTED_FACTION_TUTORIAL, {1}}, Case{SELECTED_FACTION_ALLIES, {3, 0}},
                          Case{SELECTED_FACTION_AXIS, {2, 6, 0}}}) {
        LevelSelectionSceneSP* scene = LevelSelectionSceneSP::create(-1, -1, c.faction, false);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getFactionSelectionNode(), nullptr);
        ASSERT_NE(scene->getLevelSelectorNode(), nullptr);
        EXPECT_EQ(ids(scene->getLevelSelectorNode()), c.campaigns) << c.faction;
    }

    // The helper for a new profile is not used here because it switches the tutorial hint off, and
    // this test needs the hint. The fixture's pointer is set to the new instance, since it is read
    // further down.
    PlayerProfile::purgeInstance();
    std::filesystem::remove(profileFile());
    std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
    profile = PlayerProfile::sharedInstance();
    ASSERT_TRUE(profile->showTutorialHint());
    LevelSelectionSceneSP* scene = LevelSelectionSceneSP::create(-1, -1, SELECTED_FACTION_NONE, false);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getFactionSelectionNode(), nullptr);
    EXPECT_EQ(scene->getLevelSelectorNode(), nullptr);
    director->replaceScene(scene);
    seconds(2.5f);
    EXPECT_EQ(Utility::getUIBlockCount(), 0) << "the faction choice has appeared";
    EXPECT_TRUE(scene->getFactionSelectionNode()->getLeftTile()->getIsEnabled());

    // Choosing a side with the hint still on raises a question first. The flag is cleared as soon
    // as the question is asked, not when it is answered, and the pager waits for the answer.
    scene->onAlliesClicked();
    EXPECT_FALSE(profile->showTutorialHint()) << "the question is asked once";
    seconds(1.0f);
    EXPECT_EQ(scene->getLevelSelectorNode(), nullptr) << "the question waits for an answer";
    // The back key answers the question like its cancel button.
    scene->keyBackClicked();
    // Declining the question goes on with the side chosen before, so the pager of the allies
    // slides in and takes the place of the faction choice.
    seconds(1.5f);
    ASSERT_NE(scene->getLevelSelectorNode(), nullptr);
    EXPECT_EQ(scene->getFactionSelectionNode(), nullptr);
    EXPECT_EQ(ids(scene->getLevelSelectorNode()), (std::vector<int>{3, 0}));
    EXPECT_FLOAT_EQ(scene->getLevelSelectorNode()->getPositionX(), 0.0f) << "slid in from the left";
    EXPECT_EQ(profile->getLastPlayedFraction(), SELECTED_FACTION_ALLIES);
    EXPECT_EQ(Utility::getUIBlockCount(), 0);

    EXPECT_TRUE(scene->getMenuButton()->getIsEnabled());
    // From a pager the back button goes one level up, to the faction choice, and not out of the
    // scene; the main menu count stays at 0.
    scene->onBackButtonClicked(scene->getMenuButton());
    seconds(2.0f);
    EXPECT_EQ(scene->getLevelSelectorNode(), nullptr);
    ASSERT_NE(scene->getFactionSelectionNode(), nullptr) << "back from the pager to the faction choice";
    EXPECT_EQ(Utility::getUIBlockCount(), 0);
    EXPECT_EQ(mainMenus, 0);

    // The hint was used up by the first choice, so the second one leads to its pager without a
    // question and replaces the remembered faction.
    scene->onAxiesClicked();
    seconds(1.5f);
    ASSERT_NE(scene->getLevelSelectorNode(), nullptr) << "no second question";
    EXPECT_EQ(ids(scene->getLevelSelectorNode()), (std::vector<int>{2, 6, 0}));
    EXPECT_EQ(profile->getLastPlayedFraction(), SELECTED_FACTION_AXIS);

    scene->keyBackClicked();
    seconds(2.0f);
    ASSERT_NE(scene->getFactionSelectionNode(), nullptr) << "the back key goes back to the choice too";
    // From the faction choice the back key leaves the scene. The second press comes while that is
    // under way and must not count.
    scene->keyBackClicked();
    scene->keyBackClicked();
    seconds(1.5f);
    EXPECT_EQ(mainMenus, 1) << "from the choice the back key leaves once";
}

class FactionSelectorTest : public LevelPopupTest {
protected:
    // The online popup on its faction page.
    FactionSelector* showSelector()
    {
        // Level 41 is shown online, so the first play turns to the faction page. The popup is kept
        // in the fixture because the tests also check its settings and its own focus handler.
        popup = show(41, GAME_MODE_ONLINE);
        EXPECT_NE(popup, nullptr);
        popup->onPlayClicked(popup->getPlayButton());
        seconds(0.2f);
        return popup->getFactionSelector();
    }

    kite::KTPoint screenOf(kite::KTNode* node)
    {
        // A node's position is given in its parent's coordinates, so the parent has to convert it
        // to the screen, where the touches are sent.
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    LevelPopup* popup = nullptr;
};

TEST_F(FactionSelectorTest, StartsOnRandomAndDragsSnapToTheNearestFlag)
{
    FactionSelector* selector = showSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    EXPECT_TRUE(selector->getIsEnabled());
    EXPECT_EQ(selector->getSelection(), FactionSelector::SELECTION_RANDOM);
    EXPECT_FLOAT_EQ(selector->getSelectionRect()->getPositionX(), selector->getRandomFlag()->getPositionX());
    EXPECT_EQ(selector->getLeftArrow()->getOpacity(), 255);
    EXPECT_EQ(selector->getRightArrow()->getOpacity(), 255);
    // On random each question may draw anew. Twenty draws check that the result is always a real
    // side, 1 or 2, and never the random setting itself.
    for (int i = 0; i < 20; ++i) {
        const int faction = selector->getSelectedFraction();
        EXPECT_TRUE(faction == 1 || faction == 2) << faction;
    }

    const kite::KTPoint rect = screenOf(selector->getSelectionRect());
    const kite::KTPoint soviet = screenOf(selector->getSovietFlag());
    touch(Phase::Began, 0, rect.x, rect.y);
    // The finger goes 80 points beyond the last flag. The frame around the choice stops at the
    // flag, and the selection already changes during the drag.
    touch(Phase::Moved, 0, soviet.x + 80.0f, rect.y);
    EXPECT_FLOAT_EQ(selector->getSelectionRect()->getPositionX(), selector->getSovietFlag()->getPositionX())
        << "the drag stops at the last flag";
    EXPECT_EQ(selector->getSelection(), FactionSelector::SELECTION_SOVIET);
    touch(Phase::Ended, 0, soviet.x + 80.0f, rect.y);
    seconds(0.4f);
    EXPECT_EQ(selector->getSelectedFraction(), 2);

    const float german = screenOf(selector->getGermanFlag()).x;
    const float middle = screenOf(selector->getRandomFlag()).x;
    // Read again after the first drag has settled, since the frame now stands on the Soviet flag
    // and the next touch has to start on it.
    const kite::KTPoint from = screenOf(selector->getSelectionRect());
    touch(Phase::Began, 0, from.x, from.y);
    // Exactly halfway between two flags neither is nearer, so this fixes which one wins.
    touch(Phase::Moved, 0, (german + middle) / 2.0f, from.y);
    touch(Phase::Ended, 0, (german + middle) / 2.0f, from.y);
    seconds(0.4f);
    EXPECT_EQ(selector->getSelection(), FactionSelector::SELECTION_GERMAN) << "a tie goes to the left flag";
    EXPECT_FLOAT_EQ(selector->getSelectionRect()->getPositionX(), selector->getGermanFlag()->getPositionX());
    EXPECT_EQ(selector->getLeftArrow()->getOpacity(), 0) << "nothing left of German";

    PlayerProfile::sharedInstance()->setGold(100000);
    // The side is written to the start settings when a match is asked for. The purse is filled
    // first, because an online start needs the stake.
    popup->onRestartClicked(popup->getPlayButton());
    EXPECT_EQ(popup->getStartSettings().faction, 1);
    EXPECT_EQ(owner.results, std::vector<int>{LEVEL_POPUP_RESTART});
}

TEST_F(FactionSelectorTest, GamepadStepsThroughTheFlagsAndHandsTheFocusBack)
{
    FactionSelector* selector = showSelector();
    ASSERT_NE(selector, nullptr);
    struct Step {
        bool right;
        int selection;
        bool selectorActive;
    };
    // The walk starts on random. A step left reaches German, and the next finds no further flag,
    // so the focus goes to the popup's buttons. Then two steps right pass random to Soviet, and a
    // third leaves again at that end.
    const Step steps[] = {
        {false, FactionSelector::SELECTION_GERMAN, true},
        {false, FactionSelector::SELECTION_GERMAN, false},
        {true, FactionSelector::SELECTION_RANDOM, true},
        {true, FactionSelector::SELECTION_SOVIET, true},
        {true, FactionSelector::SELECTION_SOVIET, false},
    };
    for (const Step& step : steps) {
        // Starts each step from the popup's handler, which passes the focus on to the flags. After
        // a step that left the selector this is what brings the focus back to it.
        popup->startControlHandler(true);
        EXPECT_TRUE(selector->getControlHandler()->getIsStarted()) << "from the box the focus goes to the flags";
        if (step.right) {
            selector->onMoveRight();
        } else {
            selector->onMoveLeft();
        }
        EXPECT_EQ(selector->getSelection(), step.selection);
        EXPECT_EQ(selector->getControlHandler()->getIsStarted(), step.selectorActive);
        // Exactly one of the two handlers may listen. With both started a key would act twice, and
        // with none it would be lost.
        EXPECT_EQ(popup->getControlHandler()->getIsStarted(), !step.selectorActive);
    }
    EXPECT_EQ(popup->getControlHandler()->getPendingSelection(), static_cast<MenuButton*>(popup->getPlayButton()))
        << "right of Soviet is the play button";
}

TEST_F(LevelSelectionTest, OnlineStartsNeedASignedInPlayerAndKeepThePopupAndTheSave)
{
    std::vector<int> started;
    SceneLinks::loadingGame = [&started](int level, const StartSettings&, bool) {
        started.push_back(level);
        return kite::KTScene::create();
    };
    LevelSelectionSceneOnlineMP* selection = LevelSelectionSceneOnlineMP::create(false);
    ASSERT_NE(selection, nullptr);
    director->replaceScene(selection);
    seconds(1.5f);
    CampaignBox* box = selection->getLevelSelectorNode()->getCurrentCampaignBox();
    save(41);
    const std::string saveFile =
        kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(41, 0);
    box->onLevelButtonClicked(box->getLevelButtons().front());
    PauseOverlay::setIgnoreFlag(false);

    // Nobody is signed in, so this leads to the sign-in and starts nothing. The level popup has to
    // stay, so the player can go on from it afterwards, and the save of the pass-and-play match on
    // the same level must not be touched.
    box->onPopupResult(LEVEL_POPUP_RESTART);
    EXPECT_TRUE(started.empty()) << "nobody signed in";
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag()) << "the sign-in dialog's pause is ignored";
    EXPECT_EQ(box->getConfirmPopup(), nullptr) << "online asks no confirmation";
    EXPECT_NE(box->getLevelPopup(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(saveFile));
    PauseOverlay::setIgnoreFlag(false);

    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    // Signs a player in by sending the messages a platform plugin would send: first the player's
    // data, then his identifier. The assertion after them checks that he is now the active one.
    social->onNativeCallback(qvinternal::SOCIALGAMING_CALLBACK_CREATE_PLAYER, "SocialGamingPlugin", {"p-1", "Ada", ""}, 0,
                             nullptr);
    social->onNativeCallback(0, "SocialGamingPlugin", {"p-1"}, 0, nullptr);
    ASSERT_NE(social->getActivePlayer(""), nullptr);
    box->onPopupResult(LEVEL_POPUP_PLAY);
    EXPECT_EQ(started, std::vector<int>{41}) << "play starts a new match; online continues nothing";
    EXPECT_NE(box->getLevelPopup(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(saveFile));
    // The manager is shared with later tests, so the player is signed out again, and two frames
    // let that take effect.
    social->onNativeCallback(qvinternal::SOCIALGAMING_CALLBACK_LOGOUT, "SocialGamingPlugin", {}, 0, nullptr);
    frames(2);
}

TEST_F(LevelSelectionTest, TheMenuLoadingLeadsToTheMenuOfItsMode)
{
    struct Case {
        const char* name;
        LoadingSceneMenu* scene;
        const char* next;
        std::vector<std::pair<bool, bool>> menus;
    };
    const Case cases[] = {
        {"campaign", LoadingSceneMenu::create(GAME_MODE_CAMPAIGN, SELECTED_FACTION_NONE, 0, -1), "campaign", {}},
        {"pass-and-play", LoadingSceneMenu::create(GAME_MODE_PASS_AND_PLAY, SELECTED_FACTION_NONE, -1, -1),
         "pass-and-play", {}},
        {"online", LoadingSceneMenu::create(GAME_MODE_ONLINE, SELECTED_FACTION_NONE, -1, -1), "main", {{true, true}}},
        {"end of match to the main menu", LoadingSceneMenu::createFromeMPEndscene(true, false), "main",
         {{true, false}}},
        {"end of match to the online selection", LoadingSceneMenu::createFromeMPEndscene(false, false), "online", {}},
    };
    std::vector<std::pair<bool, bool>> menus;
    // Notes the two flags of each call, because the menu alone does not tell the ways apart:
    // online passes true and true, the end of a match true and false.
    SceneLinks::mainMenu = [&menus](bool fromGame, bool second) {
        menus.push_back({fromGame, second});
        return kite::KTScene::create();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menus.clear();
        kite::KTScene* next = c.scene->createNextScene();
        ASSERT_NE(next, nullptr);
        // Whatever is none of the three selection scenes counts as the main menu, since the hook
        // returns a plain scene without a type of its own. The list of calls is what confirms it.
        std::string kind = "main";
        if (dynamic_cast<LevelSelectionSceneSP*>(next) != nullptr) {
            kind = "campaign";
        } else if (dynamic_cast<LevelSelectionSceneLocalMP*>(next) != nullptr) {
            kind = "pass-and-play";
        } else if (dynamic_cast<LevelSelectionSceneOnlineMP*>(next) != nullptr) {
            kind = "online";
        }
        EXPECT_EQ(kind, c.next);
        // For the three ways to a selection scene this list has to be empty, so a menu built
        // needlessly on the way would show.
        EXPECT_EQ(menus, c.menus);
    }
}

TEST_F(LevelSelectionTest, ContinueNeedsASlotZeroSave)
{
    std::vector<int> loaded;
    SceneLinks::loadingGame = [&loaded](int level, const StartSettings&, bool) {
        loaded.push_back(level);
        return kite::KTScene::create();
    };
    SceneLinks::loadingGameWithSavegame = [&loaded](int level, int slot, GameMode, bool, bool) {
        // Level and slot are folded into one negative number, so a single list tells a new match
        // from a continued one: 41 is a start, -41 a continue from slot 0, and slot 1 would give
        // -42.
        loaded.push_back(-level - slot);
        return kite::KTScene::create();
    };
    LevelSelectionSceneLocalMP* selection = enterPassAndPlay();
    // With no file for slot 0 there is nothing to continue. The call says so by its result and
    // must not reach either loading hook.
    EXPECT_FALSE(selection->continueLevel(41));
    EXPECT_TRUE(loaded.empty());

    save(41);
    const std::string saveFile =
        kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(41, 0);
    EXPECT_TRUE(selection->startLevel(41, StartSettings()));
    EXPECT_TRUE(std::filesystem::exists(saveFile)) << "the match loading removes it once the new match exists";
    EXPECT_TRUE(selection->continueLevel(41));
    EXPECT_EQ(loaded, (std::vector<int>{41, -41}));
    // TearDown does not reset this link, and it refers to a list that ends with this test, so it
    // is cleared here.
    SceneLinks::loadingGameWithSavegame = nullptr;
    seconds(1.5f);
}

} // namespace
} // namespace ashvale
