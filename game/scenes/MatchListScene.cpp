/*
 * Shows the player's online matches as pages of rows, each with its opponent or opener, map, state
 * and buttons, and can switch to a list of known players to invite. Data runs one way: describe()
 * reads the match folder's service into plain row plans for the current page, and lay() turns the
 * plans into nodes and keeps them for comparison. A one-second poll and the multiplayer callbacks
 * describe again and lay out only on a difference, while a player's own action lays out at once.
 * The tap handlers find their row through the button. The shared flag `opening` blocks row taps
 * and polling while a match or another scene is being opened.
 */
#include "game/scenes/MatchListScene.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/core/Utility.h"
#include "game/match/OnlineStakes.h"
#include "game/model/StartSettings.h"
#include "game/match/TurnDataHead.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/NumberLabel.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

// The folder changes under other copies; the list follows it this often.
constexpr float kPollInterval = 1.0f;
// The distance between row centres. The plate is 6 smaller, 50 high, which leaves a 40 picture a
// margin of 5 above and below.
constexpr float kRowHeight = 56.0f;
// The first row's centre below the top edge, under the title.
constexpr float kFirstRowOffset = 66.0f;
// The height above the bottom edge at which the centres of the four fixed buttons stand.
constexpr float kButtonLine = 22.0f;
// The side of an opponent's picture, inside the row's plate.
constexpr float kPictureSize = 40.0f;
// Above everything the menu backdrop puts on the scene.
constexpr int kListZ = 100;

// sizeClass is an index into the language's font sizes, not a size in points. The result can be
// null, so callers test it before they place or add it.
kite::KTLabelTTF* listLabel(const std::string& text, int sizeClass, kite::ktColor3B colour)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(LanguageConfig::getFontSize(FontSize(sizeClass))));
    if (label != nullptr) {
        label->setColor(colour);
    }
    return label;
}

// A line longer than its room (a long name, a language's longer words) shrinks into it.
void fitInto(kite::KTLabelTTF* label, float room)
{
    // A null label counts as width 0 and so is never touched. A label 400 wide in a room of 300 is
    // scaled to 0.75; one that already fits keeps its scale, and a room of zero or less is ignored
    // because it would give a useless scale.
    const float width = label != nullptr ? label->getContentSize().width : 0.0f;
    if (width > room && room > 0.0f) {
        label->setScale(room / width);
    }
}

// The tests run from the least settled match to the most: still open, then running, then over.
// `me` must be a valid seat of the match once it is over, since it then indexes the participants
// directly.
std::string stateText(const qvplatform::LocalMatchFile& match, int me)
{
    using Local = qvplatform::MultiplayerBackendLocal;
    if (match.status == qvplatform::LocalMatchFile::STATUS_OPEN) {
        return qvutil::Language::getString("T_ONLINE_LIST_WAITING_FOR_PLAYER");
    }
    if (!match.isOver()) {
        return qvutil::Language::getString(me == match.activeIndex ? "T_ONLINE_LIST_YOUR_TURN"
                                                                   : "T_ONLINE_LIST_THEIR_TURN");
    }
    switch (match.participants[me].state) {
    case Local::PARTICIPANT_WON:
        return qvutil::Language::getString("T_ONLINE_LIST_WON");
    case Local::PARTICIPANT_DRAWN:
        return qvutil::Language::getString("T_ONLINE_LIST_DRAWN");
    case Local::PARTICIPANT_LEFT:
        return qvutil::Language::getString("T_ONLINE_LIST_LEFT");
    // Every ended state other than won, drawn or left reads as lost.
    default:
        return qvutil::Language::getString("T_ONLINE_LIST_LOST");
    }
}

} // namespace

// Takes the map from the turn data, and from the match variant when the data gives 0. A result of
// 0 means that neither names a map; callers then get no level data to show or start.
int MatchListScene::levelOf(const qvplatform::LocalMatchFile& match)
{
    // Read once a revision: the list is laid out every second, and a head that cannot be read
    // is told about once.
    auto known = levels.find(match.matchId);
    // A new revision can carry a new head, so an entry counts only for the revision it was read
    // at. A match that stays at revision 4 for ten polls is read once, and revision 5 reads it
    // again.
    if (known != levels.end() && known->second.first == match.revision) {
        return known->second.second;
    }
    int levelId = TurnDataHead::levelOf(match.data, "match " + match.matchId);
    if (levelId == 0) {
        // A negative answer for the variant is raised to 0, so that there is one value for an
        // unknown map.
        levelId = std::max(0, OnlineMapConfig::getOnlyMapOfMatchVariant(match.variant));
    }
    // Overwrites the entry of the earlier revision, so there is one per match. A 0 is kept too,
    // which is what stops an unreadable head from being tried every second.
    levels[match.matchId] = {match.revision, levelId};
    return levelId;
}

MatchListScene::MatchListScene()
    : rowLayer(nullptr), emptyText(nullptr), backButton(nullptr), inviteButton(nullptr), nextButton(nullptr),
      previousButton(nullptr), choosingInvitee(false), matchCount(0), page(0), opening(false)
{
}

MatchListScene::~MatchListScene()
{
    // Balances the retain that pictureOf() took for each cached picture.
    for (auto& entry : pictures) {
        entry.second->release();
    }
}

// Construction in two steps: a scene whose init() fails is deleted here and null returned. A good
// one is autoreleased, so the caller has to hand it on or retain it before the pool is drained.
MatchListScene* MatchListScene::create()
{
    auto* scene = new MatchListScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// Builds what stays for the scene's whole life: backdrop, title, empty text and the four fixed
// buttons. The rows come later, from onEnter().
bool MatchListScene::init()
{
    if (!KTScene::init()) {
        return false;
    }
    const kite::KTSize w = winSize();
    // The link is a hook that may be unset; the list then stands without the menu's backdrop.
    if (SceneLinks::menuBackground) {
        SceneLinks::menuBackground(this, true, 0, false, false);
    }
    // A dark veil, alpha 170 of 255 or about two thirds opaque, keeps the text readable over the
    // backdrop.
    addChild(kite::KTLayerColor::create(kite::ktColor4B{20, 18, 12, 170}, w.width, w.height), kListZ);

    kite::KTLabelTTF* title = listLabel(qvutil::Language::getString("T_ONLINE_LIST_TITLE"), 11, {255, 244, 214});
    if (title != nullptr) {
        title->setPosition(kite::KTPoint(w.width / 2.0f, w.height - 24.0f));
        addChild(title, kListZ + 1);
    }
    // Holds everything that belongs to rows, so clearRows() can drop it in one call without
    // touching the title or the fixed buttons.
    rowLayer = kite::KTNode::create();
    addChild(rowLayer, kListZ + 1);
    // Starts hidden; lay() decides whether it shows and which of its two texts it carries.
    emptyText = listLabel(qvutil::Language::getString("T_ONLINE_LIST_EMPTY"), 2, {255, 244, 214});
    if (emptyText != nullptr) {
        emptyText->setPosition(kite::KTPoint(w.width / 2.0f, w.height / 2.0f));
        emptyText->setVisible(false);
        addChild(emptyText, kListZ + 1);
    }

    // Makes one fixed button. It is added to the scene and not to rowLayer, so it outlives each
    // new layout, and one level above the rows.
    auto button = [this](const std::string& text, SEL_MenuButton click) {
        kite::KTLabelTTF* label = listLabel(text, 1, {244, 236, 198});
        MenuButtonSpriteWithLabel* made = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
            "ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
            "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed", label, this, click, kite::KTSize(0.0f, 0.0f));
        if (made != nullptr) {
            made->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            addChild(made, kListZ + 2);
        }
        return made;
    };
    backButton = button(qvutil::Language::getString("T_ONLINE_LIST_BACK"),
                        static_cast<SEL_MenuButton>(&MatchListScene::onBackClicked));
    inviteButton = button(qvutil::Language::getString("T_ONLINE_LIST_INVITE_PLAYER"),
                          static_cast<SEL_MenuButton>(&MatchListScene::onInviteClicked));
    previousButton = button("<", static_cast<SEL_MenuButton>(&MatchListScene::onPreviousPageClicked));
    nextButton = button(">", static_cast<SEL_MenuButton>(&MatchListScene::onNextPageClicked));
    // lay() uses the paging and invite buttons without testing them, so a scene that lacks one
    // must not come into being.
    if (backButton == nullptr || inviteButton == nullptr || previousButton == nullptr || nextButton == nullptr) {
        kite::KTLog("Error: MatchListScene: its buttons could not be made");
        return false;
    }
    backButton->setPosition(kite::KTPoint(w.width * 0.36f, kButtonLine));
    inviteButton->setPosition(kite::KTPoint(w.width * 0.64f, kButtonLine));
    previousButton->setPosition(kite::KTPoint(w.width * 0.1f, kButtonLine));
    nextButton->setPosition(kite::KTPoint(w.width * 0.9f, kButtonLine));
    return true;
}

// Each registration made here is undone in onExit(). The delegate is added before the login
// starts, so that the login's answer can reach onLoginSuccess().
void MatchListScene::onEnter()
{
    KTScene::onEnter();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    multiplayer->addDelegate(this, "");
    // Logs in only when nobody is active yet, so coming back to the list does not start a second
    // login.
    if (multiplayer->getActivePlayer("") == nullptr) {
        multiplayer->login("");
    }
    schedule(static_cast<kite::SEL_SCHEDULE>(&MatchListScene::pollFolder), kPollInterval);
    // Lays the rows out at once; the first poll is a whole interval away.
    refresh();
}

// Mirrors onEnter(). The scheduler, the keypad dispatcher and the multiplayer manager must stop
// calling this scene before it can be released.
void MatchListScene::onExit()
{
    unschedule(static_cast<kite::SEL_SCHEDULE>(&MatchListScene::pollFolder));
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    qvutil::MultiplayerManager::sharedInstance()->removeDelegate(this, "");
    KTScene::onExit();
}

// Rounds up, from the matchCount that describe() last set. With 4 rows to a page, 9 entries give
// (9 + 3) / 4 = 3 pages. An empty list still has one page, which keeps page 0 valid.
int MatchListScene::getPageCount() const
{
    return std::max(1, (matchCount + kRowsPerPage - 1) / kRowsPerPage);
}

// The entries of `rows` point at children of rowLayer, so both go together. Any Row pointer got
// from rowOf() is dead after this. Pictures survive through the retain held in `pictures`.
void MatchListScene::clearRows()
{
    rowLayer->removeAllChildrenWithCleanup(true);
    rows.clear();
}

// Lays out without comparing and without regard to touches, for changes the player has just
// caused. A handler that calls it must not use its Row afterwards.
void MatchListScene::refresh()
{
    lay(describe());
}

void MatchListScene::refreshIfChanged()
{
    // The rows are made anew only when what they show changed, and never under a finger: a tap
    // whose button went between its touch and its release would be lost.
    if (opening || isTouchingRow()) {
        return;
    }
    std::vector<RowPlan> plans = describe();
    // A first list without rows equals the still empty shownPlans; laidOut tells the two apart, so
    // the empty text gets its turn.
    if (plans != shownPlans || !laidOut) {
        lay(std::move(plans));
    }
}

// Asks the row buttons only, because the fixed buttons are not replaced by a layout. A row has
// null for each button it does not offer.
bool MatchListScene::isTouchingRow() const
{
    for (const Row& row : rows) {
        for (MenuButton* button : {row.open, row.rematch, row.remove, row.accept, row.decline, row.invite, row.join}) {
            if (button != nullptr && button->getHasFocus()) {
                return true;
            }
        }
    }
    return false;
}

// Decides whether refreshIfChanged() lays out again, so a new field that affects a row must be
// compared here too. pictureKnown is part of it so that a row is made anew once its player's
// record arrives.
bool MatchListScene::RowPlan::operator==(const RowPlan& other) const
{
    return matchId == other.matchId && playerId == other.playerId && playerName == other.playerName &&
           text == other.text && state == other.state && picturePlayer == other.picturePlayer &&
           pictureKnown == other.pictureKnown && buttons == other.buttons;
}

// Builds the plans of the current page only. It also sets matchCount and pulls `page` back into
// range, which lay() and the paging buttons then rely on. Without a service both lists are empty.
std::vector<MatchListScene::RowPlan> MatchListScene::describe()
{
    std::vector<RowPlan> plans;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (choosingInvitee) {
        const std::vector<qvplatform::MultiplayerBackendLocal::KnownPlayer> players =
            service ? service->knownPlayers() : std::vector<qvplatform::MultiplayerBackendLocal::KnownPlayer>();
        matchCount = static_cast<int>(players.size());
        // The list may have shrunk since the last look. With 4 rows to a page, going from 9
        // entries to 8 leaves 2 pages, so page 2 becomes min(2, 1) = 1.
        page = std::min(page, getPageCount() - 1);
        const int first = page * kRowsPerPage;
        for (int index = first; index < std::min(matchCount, first + kRowsPerPage); ++index) {
            RowPlan plan;
            // The id and the name travel through the Row to onInviteeClicked(), which passes both
            // to the service.
            plan.playerId = players[index].playerId;
            plan.playerName = players[index].displayName;
            plan.text = players[index].displayName;
            plan.state = qvutil::Language::getString("T_ONLINE_LIST_MET_HERE");
            plan.buttons = {ROW_INVITE};
            plans.push_back(plan);
        }
        return plans;
    }
    // The entries below hold pointers into this vector and into `open`, so both must stay
    // unchanged until the plans are finished.
    const std::vector<qvplatform::LocalMatchFile> matches =
        service ? service->playerMatches() : std::vector<qvplatform::LocalMatchFile>();
    const std::vector<qvplatform::MultiplayerBackendLocal::OpenMatch> open =
        service ? service->openMatches() : std::vector<qvplatform::MultiplayerBackendLocal::OpenMatch>();
    // The rows in their order: another player's open match is an offer to play, as an invitation
    // or a turn is, and comes after those.
    struct Entry {
        // Points into `matches` or `open` and owns nothing.
        const qvplatform::LocalMatchFile* match;
        // In another player's open match: the side a join takes.
        int64_t side;
        int levelId;
    };
    std::vector<Entry> entries;
    for (const qvplatform::LocalMatchFile& match : matches) {
        // Side 0 marks a match of the player's own; the loop over the page tells it from an offer
        // by that.
        entries.push_back({&match, 0, 0});
    }
    // Finds the first match that is neither an invitation nor a running one on this player's turn;
    // offers go in before it. With invitation, own turn, their turn, ended, the first offer lands
    // at index 2. If there is no such match, offers go to the end. The service is used only per
    // entry, and there are no entries without a service.
    auto later = std::find_if(entries.begin(), entries.end(), [&service](const Entry& entry) {
        const qvplatform::LocalMatchFile& match = *entry.match;
        return !service->isInvitedTo(match) &&
               (match.isOver() || match.status == qvplatform::LocalMatchFile::STATUS_OPEN ||
                match.indexOfPlayer(service->playerId()) != match.activeIndex);
    });
    for (const qvplatform::MultiplayerBackendLocal::OpenMatch& offer : open) {
        // A start joins it through its map: a match whose map is not known yet waits for the
        // first turn of its opener, which names it.
        const int levelId = levelOf(offer.match);
        if (LevelData::getLevelDataById(levelId) != nullptr) {
            // An insert invalidates the old iterator, so the returned one is taken. Stepping past
            // the new entry keeps several offers in the order the service gave them.
            later = std::next(entries.insert(later, {&offer.match, offer.side, levelId}));
        }
    }
    matchCount = static_cast<int>(entries.size());
    page = std::min(page, getPageCount() - 1);
    const int first = page * kRowsPerPage;
    for (int index = first; index < std::min(matchCount, first + kRowsPerPage); ++index) {
        const qvplatform::LocalMatchFile& match = *entries[index].match;
        if (entries[index].side != 0) {
            plans.push_back(describeOpen(match, entries[index].side, entries[index].levelId));
            continue;
        }
        const int me = match.indexOfPlayer(service->playerId());
        RowPlan plan;
        plan.matchId = match.matchId;
        std::string opponent;
        for (const qvplatform::LocalMatchParticipant& participant : match.participants) {
            // Skips this player and seats without a player id. If several others sit in the match,
            // the last one gives the name and the picture.
            if (participant.playerId != service->playerId() && !participant.playerId.empty()) {
                opponent = participant.displayName;
                plan.picturePlayer = participant.playerId;
                // The picture comes with the player's record, which the service pushes later.
                plan.pictureKnown = qvutil::MultiplayerManager::sharedInstance()->getPlayer(participant.playerId) != nullptr;
            }
        }
        // Reached when no other seat is taken yet, or when the other player's display name is
        // blank.
        if (opponent.empty()) {
            opponent = qvutil::Language::getString("T_ONLINE_LIST_NO_OPPONENT");
        }
        LevelData* level = LevelData::getLevelDataById(levelOf(match));
        // A match whose map is unknown still gets its row, with a dash for the name, so that it
        // can be viewed or removed.
        const std::string levelName =
            level != nullptr ? qvutil::Language::getString(level->getNameMacro()) : std::string("-");
        // At least 1, so that the division below is never by zero. With two seats, turns 0 and 1
        // are round 1, and turn 5 gives 5 / 2 + 1 = round 3.
        const int players = std::max<int>(1, static_cast<int>(match.participants.size()));
        const std::string round = qvutil::Language::getStringWithParams(
            "T_ONLINE_LIST_ROUND", "ROUND", std::to_string(match.turns / players + 1).c_str(), nullptr);
        const bool invited = service->isInvitedTo(match);
        plan.text = opponent + "  -  " + levelName + "  -  " + round;
        plan.state = invited ? qvutil::Language::getString("T_ONLINE_LIST_INVITATION") : stateText(match, me);
        // lay() sets buttons from the right edge leftwards in the order of this list, so decline
        // stands outermost here.
        if (invited) {
            plan.buttons = {ROW_DECLINE, ROW_ACCEPT};
        } else {
            if (match.isOver()) {
                plan.buttons.push_back(ROW_REMOVE);
                // A rematch starts through the map, so it is offered only when the level is known
                // and the manager allows one.
                if (level != nullptr && qvutil::MultiplayerManager::sharedInstance()->canRematch(match.matchId, "")) {
                    plan.buttons.push_back(ROW_REMATCH);
                }
            }
            // Each row that is not an invitation ends with exactly one of these three. They differ
            // in label only: lay() gives all of them onOpenClicked().
            plan.buttons.push_back(match.isOver() ? ROW_RESULT
                                   : (match.status != qvplatform::LocalMatchFile::STATUS_OPEN && me == match.activeIndex)
                                       ? ROW_PLAY
                                       : ROW_VIEW);
        }
        plans.push_back(plan);
    }
    return plans;
}

// Plans the row of another player's open match. The caller must have checked that levelId has
// level data, because the level is used here without a test.
MatchListScene::RowPlan MatchListScene::describeOpen(const qvplatform::LocalMatchFile& match, int64_t side,
                                                     int levelId)
{
    RowPlan plan;
    plan.matchId = match.matchId;
    std::string opener;
    // The first seat with a player id counts as the opener.
    for (const qvplatform::LocalMatchParticipant& participant : match.participants) {
        if (!participant.playerId.empty()) {
            opener = participant.displayName;
            break;
        }
    }
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const std::string gold = NumberLabel::groupedText(OnlineStakes::stakeOf(levelId));
    plan.text = opener + "  -  " + qvutil::Language::getString(level->getNameMacro()) + "  -  " +
                qvutil::Language::getStringWithParams("T_LEVEL_POPUP_STAKE", "GOLD", gold.c_str(), nullptr);
    // A stake of 500 against a purse of 300 gives a row that names both sums and has no button at
    // all.
    if (!OnlineStakes::canCover(levelId)) {
        // Only what the purse holds can be staked: no join is offered that the start would refuse.
        const std::string purse = NumberLabel::groupedText(std::max(0, PlayerProfile::sharedInstance()->getGold()));
        plan.state = qvutil::Language::getStringWithParams("T_LEVEL_POPUP_STAKE_SHORT", "GOLD", gold.c_str(), "PURSE",
                                                           purse.c_str(), nullptr);
        return plan;
    }
    // The side on offer is the one a join would take, so the text names the army this player would
    // lead.
    const std::string army = Utility::getMultiplayerArmyName(static_cast<PlayerFraction>(side));
    plan.state = qvutil::Language::getStringWithParams("T_ONLINE_LIST_OPEN", "ARMYNAME", army.c_str(), nullptr);
    plan.buttons = {ROW_JOIN};
    return plan;
}

// Builds the nodes for the plans and then brings the fixed buttons into line. `page` and
// matchCount must come from the same describe() as the plans.
void MatchListScene::lay(std::vector<RowPlan> plans)
{
    clearRows();
    for (size_t slot = 0; slot < plans.size(); ++slot) {
        const RowPlan& plan = plans[slot];
        // clearRows() has already taken the cached pictures off the old rows, so they are free to
        // be added again.
        kite::KTNode* picture = plan.picturePlayer.empty() ? nullptr : pictureOf(plan.picturePlayer, slot);
        const float y = addRowText(static_cast<int>(slot), plan.text, plan.state, picture);
        // The row that addRowText() has just pushed. The reference holds through this pass because
        // nothing more is pushed until the next slot.
        Row& row = rows.back();
        row.matchId = plan.matchId;
        row.playerId = plan.playerId;
        row.playerName = plan.playerName;
        // The right edge for the next button; addRowButton() moves it left. On a screen 480 wide
        // it starts at 462, and a button 70 wide leaves 462 - 70 - 6 = 386.
        float right = winSize().width - 18.0f;
        for (RowButton button : plan.buttons) {
            switch (button) {
            case ROW_DECLINE:
                row.decline = addRowButton("T_ONLINE_LIST_DECLINE",
                                           static_cast<SEL_MenuButton>(&MatchListScene::onDeclineClicked), y, right);
                break;
            case ROW_ACCEPT:
                row.accept = addRowButton("T_ONLINE_LIST_ACCEPT",
                                          static_cast<SEL_MenuButton>(&MatchListScene::onAcceptClicked), y, right);
                break;
            case ROW_REMOVE:
                row.remove = addRowButton("T_ONLINE_LIST_REMOVE",
                                          static_cast<SEL_MenuButton>(&MatchListScene::onRemoveClicked), y, right);
                break;
            case ROW_REMATCH:
                row.rematch = addRowButton("T_MULTIPLAYER_REMATCH",
                                           static_cast<SEL_MenuButton>(&MatchListScene::onRematchClicked), y, right);
                break;
            case ROW_INVITE:
                row.invite = addRowButton("T_ONLINE_LIST_INVITE",
                                          static_cast<SEL_MenuButton>(&MatchListScene::onInviteeClicked), y, right);
                break;
            case ROW_JOIN:
                row.join = addRowButton("T_ONLINE_LIST_JOIN", static_cast<SEL_MenuButton>(&MatchListScene::onJoinClicked),
                                        y, right);
                break;
            // Result, play and view share the `open` slot and its handler; only the label differs.
            default: {
                const char* key = button == ROW_RESULT ? "T_ONLINE_LIST_RESULT"
                                  : button == ROW_PLAY ? "T_ONLINE_LIST_PLAY"
                                                       : "T_ONLINE_LIST_VIEW";
                row.open = addRowButton(key, static_cast<SEL_MenuButton>(&MatchListScene::onOpenClicked), y, right);
                break;
            }
            }
        }
        // The state shares its line with the buttons.
        if (row.state != nullptr) {
            // Works only after the button loop, when `right` is the left limit of the buttons.
            // What lies between the state's left end and that limit is its room.
            fitInto(row.state, right - row.state->getPositionX());
        }
    }
    // Moved only now, since the loop above reads the plans by reference.
    shownPlans = std::move(plans);
    laidOut = true;
    if (emptyText != nullptr) {
        emptyText->setString(
            qvutil::Language::getString(choosingInvitee ? "T_ONLINE_LIST_NO_PLAYERS" : "T_ONLINE_LIST_EMPTY").c_str());
        // matchCount covers all pages, not just the rows laid out here.
        emptyText->setVisible(matchCount == 0);
    }
    // Hidden and disabled together, so a button that cannot be seen takes no tap. On page 0 of 3
    // only the next button remains.
    previousButton->setVisible(page > 0);
    previousButton->setIsEnabled(page > 0);
    nextButton->setVisible(page + 1 < getPageCount());
    nextButton->setIsEnabled(page + 1 < getPageCount());
    inviteButton->setVisible(!choosingInvitee);
    inviteButton->setIsEnabled(!choosingInvitee);
}

// Returns the cached picture for this slot and player, or makes it. Null means that there is no
// picture yet, and the row is then laid out without one.
kite::KTNode* MatchListScene::pictureOf(const std::string& playerId, size_t slot)
{
    // A node stands in one row only: a player met in two rows (a rematch) has a picture for each.
    const std::string key = std::to_string(slot) + "\n" + playerId;
    auto known = pictures.find(key);
    if (known != pictures.end()) {
        return known->second;
    }
    // The service reads the picture through its checked reader; the placeholder stands until then.
    qvutil::MultiplayerParticipant* player = qvutil::MultiplayerManager::sharedInstance()->getPlayer(playerId);
    // Nothing is cached for an unknown player, so a later layout asks again.
    if (player == nullptr) {
        return nullptr;
    }
    kite::KTSprite* placeholder = kite::KTSprite::createWithSpriteFrameName("Avatar");
    // Without the placeholder frame an empty sprite takes its place, sized so that addRowText()
    // has a side to scale by.
    if (placeholder == nullptr) {
        placeholder = kite::KTSprite::create();
        placeholder->setContentSize(kite::KTSize(kPictureSize, kPictureSize));
    }
    kite::KTNode* picture = player->getAvatar(placeholder, nullptr, true);
    if (picture == nullptr) {
        return nullptr;
    }
    // The cache owns one reference, so the picture outlives the row it stands in. The destructor
    // gives it back.
    picture->retain();
    pictures[key] = picture;
    return picture;
}

// Builds plate, picture and the two text lines of one row, appends the row to `rows` and returns
// the height for its buttons. On a screen 320 high, slot 0 is centred at 320 - 66 = 254 and slot 1
// at 198; slot 0's buttons go to 244.
float MatchListScene::addRowText(int slot, const std::string& text, const std::string& state, kite::KTNode* picture)
{
    const kite::KTSize w = winSize();
    const float y = w.height - kFirstRowOffset - kRowHeight * float(slot);
    Row row;
    kite::KTLayerColor* plate =
        kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 110}, w.width - 24.0f, kRowHeight - 6.0f);
    // Placed by its lower left corner: half of its 50 height below the row's centre.
    plate->setPosition(kite::KTPoint(12.0f, y - (kRowHeight - 6.0f) / 2.0f));
    // The text has the top line to itself; the state shares the lower one with the buttons.
    rowLayer->addChild(plate);
    float textLeft = 20.0f;
    if (picture != nullptr) {
        const kite::KTSize size = picture->getContentSize();
        // Scaling by the longer side keeps the proportions inside the square: 80 by 60 gets 0.5
        // and becomes 40 by 30. A picture without a size keeps scale 1 instead of dividing by
        // zero.
        const float side = std::max(size.width, size.height);
        picture->setScale(side > 0.0f ? kPictureSize / side : 1.0f);
        picture->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        picture->setPosition(kite::KTPoint(textLeft + kPictureSize / 2.0f, y));
        rowLayer->addChild(picture);
        row.picture = picture;
        // Text moves right only when there is a picture; without one it starts at the left margin.
        textLeft += kPictureSize + 8.0f;
    }
    row.text = listLabel(text, 2, {255, 244, 214});
    row.state = listLabel(state, 13, {226, 196, 120});
    if (row.text != nullptr) {
        row.text->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        row.text->setPosition(kite::KTPoint(textLeft, y + 12.0f));
        // The top line may run to 20 short of the screen's right edge, as no buttons stand on it.
        fitInto(row.text, w.width - 20.0f - textLeft);
        rowLayer->addChild(row.text);
    }
    if (row.state != nullptr) {
        row.state->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        row.state->setPosition(kite::KTPoint(textLeft, y - 12.0f));
        rowLayer->addChild(row.state);
    }
    // Stored as a copy, so the picture and label pointers have to be set before this.
    rows.push_back(row);
    return y - 10.0f;
}

// `right` goes in as the edge to build against and comes out as the edge for the next button to
// the left. If no button can be made it stays unchanged, so no gap is left.
MenuButton* MatchListScene::addRowButton(const char* key, SEL_MenuButton click, float y, float& right)
{
    kite::KTLabelTTF* label = listLabel(qvutil::Language::getString(key), 1, {244, 236, 198});
    MenuButtonSpriteWithLabel* made = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
        "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed", label, this, click, kite::KTSize(0.0f, 0.0f));
    if (made == nullptr) {
        return nullptr;
    }
    // Anchored at its right middle, so `right` is where the button ends whatever its label's
    // width.
    made->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    made->setPosition(kite::KTPoint(right, y));
    right -= made->getContentSize().width + 6.0f;
    rowLayer->addChild(made);
    return made;
}

// A null button must be refused: the slots a row does not use are null as well and would match it.
// The returned pointer holds only until the rows are next cleared.
MatchListScene::Row* MatchListScene::rowOf(MenuButton* button)
{
    for (Row& row : rows) {
        if (button != nullptr && (row.open == button || row.rematch == button || row.remove == button ||
                                  row.accept == button || row.decline == button || row.invite == button ||
                                  row.join == button)) {
            return &row;
        }
    }
    return nullptr;
}

// Asks the service to show the match. The answer comes back through onResumeTurnBasedGame() or
// onFailedToResumeTurnBasedGame().
void MatchListScene::onOpenClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service) {
        return;
    }
    // Set before the call, because onResumeTurnBasedGame() ignores a match that arrives while the
    // flag is down.
    opening = true;
    service->showMatch(row->matchId);
}

// Starts the ended match's map again with the old match id in the settings. The match is looked up
// afresh by id; if it has gone meanwhile, nothing happens.
void MatchListScene::onRematchClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service || !SceneLinks::loadingGame) {
        return;
    }
    for (const qvplatform::LocalMatchFile& match : service->playerMatches()) {
        if (match.matchId != row->matchId) {
            continue;
        }
        StartSettings settings;
        settings.gameMode = GAME_MODE_ONLINE;
        settings.rematchMatchId = match.matchId;
        // The flag goes up only once there is a scene to change to, so a failure leaves the list
        // usable.
        if (kite::KTScene* loading = SceneLinks::loadingGame(levelOf(match), settings, false)) {
            opening = true;
            kite::KTDirector::sharedDirector()->replaceScene(loading);
        }
        return;
    }
}

void MatchListScene::onRemoveClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service) {
        return;
    }
    // The row goes with its buttons: the tapped one must outlive this call.
    button->retain();
    button->autorelease();
    service->removeMatch(row->matchId);
    refresh();
}

// Steps back one level: from the choice of a player to the first page of matches, and from there
// to the main menu. The button is null when the back key brought the call.
void MatchListScene::onBackClicked(MenuButton* button)
{
    if (choosingInvitee) {
        if (button != nullptr) {
            button->retain();
            button->autorelease();
        }
        choosingInvitee = false;
        page = 0;
        refresh();
        return;
    }
    if (kite::KTScene* menu = SceneLinks::mainMenu ? SceneLinks::mainMenu(true, false) : nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(menu);
    }
}

void MatchListScene::onAcceptClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service) {
        return;
    }
    // The service can turn the acceptance down; the list is then laid out afresh to show how
    // things stand now.
    if (!service->acceptInvitation(row->matchId)) {
        refresh();
        return;
    }
    // Accepted, it is a match like any other, on this player's turn.
    opening = true;
    service->showMatch(row->matchId);
}

// The button is held as in onRemoveClicked(), since the refresh takes its row away.
void MatchListScene::onDeclineClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service) {
        return;
    }
    button->retain();
    button->autorelease();
    service->declineInvitation(row->matchId);
    refresh();
}

// Looks the offer up again by match id, because it may have changed since the row was laid out,
// and starts its map on the side that is free now.
void MatchListScene::onJoinClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service || !SceneLinks::loadingGame) {
        return;
    }
    // A start of the map joins the oldest open match of its variant, the one the row shows, on the
    // side its opener left: the same start as the online level selection's.
    for (const qvplatform::MultiplayerBackendLocal::OpenMatch& offer : service->openMatches()) {
        // The level is looked up for the tapped match only; any other offer yields null and is
        // passed over.
        const LevelData* level =
            offer.match.matchId == row->matchId ? LevelData::getLevelDataById(levelOf(offer.match)) : nullptr;
        if (level == nullptr) {
            continue;
        }
        StartSettings settings;
        settings.gameMode = GAME_MODE_ONLINE;
        settings.settingsFlag = 1;
        settings.faction = static_cast<int32_t>(offer.side);
        // The starting gold is the level's multiplayer default, not something chosen here.
        settings.startGold = level->getMultiplayerMoneyDefault();
        if (kite::KTScene* loading = SceneLinks::loadingGame(level->getId(), settings, false)) {
            opening = true;
            kite::KTDirector::sharedDirector()->replaceScene(loading);
        }
        // Ends the handler even when no scene could be made, so that only an offer that was not
        // found reaches the refresh below.
        return;
    }
    // Joined by someone else or given up meanwhile: the row goes.
    button->retain();
    button->autorelease();
    refresh();
}

// Turns the same rows and paging over to the list of known players. The page restarts at 0 because
// it counted through the matches until now.
void MatchListScene::onInviteClicked(MenuButton* button)
{
    if (opening || choosingInvitee) {
        return;
    }
    button->retain();
    button->autorelease();
    choosingInvitee = true;
    page = 0;
    refresh();
}

// The chosen player is left with the service rather than passed to the level selection, which is
// opened without arguments.
void MatchListScene::onInviteeClicked(MenuButton* button)
{
    Row* row = rowOf(button);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (row == nullptr || opening || !service || !SceneLinks::onlineLevelSelection) {
        return;
    }
    // The level, the side and the first turn are chosen as for any new match; the match then
    // waits for this player only.
    service->setInvitee({row->playerId, row->playerName});
    if (kite::KTScene* selection = SceneLinks::onlineLevelSelection()) {
        opening = true;
        kite::KTDirector::sharedDirector()->replaceScene(selection);
    }
}

void MatchListScene::keyBackClicked()
{
    onBackClicked(nullptr);
}

// Tests the page again against the count of the last describe(), which a poll may have lowered
// since the button was shown.
void MatchListScene::onNextPageClicked(MenuButton* button)
{
    if (page + 1 < getPageCount()) {
        button->retain();
        button->autorelease();
        ++page;
        refresh();
    }
}

// describe() limits the page only from above; this test keeps it from going below 0.
void MatchListScene::onPreviousPageClicked(MenuButton* button)
{
    if (page > 0) {
        button->retain();
        button->autorelease();
        --page;
        refresh();
    }
}

void MatchListScene::pollFolder(float)
{
    refreshIfChanged();
}

// Acts only on a match this list asked for, so one resumed for another reason does not change the
// scene. When the loading scene cannot be made the flag drops and taps work again; on success it
// stays up until the scene is gone.
void MatchListScene::onResumeTurnBasedGame(const std::string&, Match* match)
{
    if (!opening || match == nullptr) {
        return;
    }
    kite::KTScene* loading = SceneLinks::loadingOnlineMatch ? SceneLinks::loadingOnlineMatch(match) : nullptr;
    if (loading == nullptr) {
        opening = false;
        return;
    }
    kite::KTDirector::sharedDirector()->replaceScene(loading);
}

// Polling stood still while the match was being opened, so the rows are laid out afresh as soon as
// the flag is down.
void MatchListScene::onFailedToResumeTurnBasedGame(const std::string&, bool)
{
    opening = false;
    refresh();
}

// A match that arrives is not opened; it only lets the list catch up before the next poll.
void MatchListScene::onTurnbasedMatchReceived(const std::string&, Match*)
{
    refreshIfChanged();
}

void MatchListScene::onTurnbasedMatchRemoved(const std::string&, const std::string&)
{
    refreshIfChanged();
}

// Compares like a poll does, so a login that completes during a touch leaves the rows alone until
// a later look.
void MatchListScene::onLoginSuccess(const std::string&, Participant*)
{
    refreshIfChanged();
}

} // namespace ashvale
