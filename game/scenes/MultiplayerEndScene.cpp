/*
 * Shows how an online match ended and settles its gold. initScene pays the reward first and then
 * builds the screen from the result: gold bar, header with both players, result text, statistics
 * and edge buttons, mostly hidden or outside the window. The background layer is handed
 * startIntroAnimation, whose timeline brings these pieces in and ends in onIntroAnimationFinished,
 * which opens the buttons for input. The buttons go out through leave, which joins the exit
 * animation to the scene change. While on stage the scene listens to the multiplayer service for
 * the number of open games and the chance of a rematch.
 */
#include "game/scenes/MultiplayerEndScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/match/OnlineStakes.h"
#include "game/units/Player.h"
#include "game/profile/Achievements.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/EndSceneBackgroundLayer.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/LevelSelectionSceneOnlineMP.h"
#include "game/scenes/MultiplayerShareScene.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/KTPhysicSprite.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/core/Utility.h"

namespace ashvale {

namespace {

// From the window's top edge down to the top of the upper side buttons, which are anchored at an
// upper corner.
constexpr float kTopButtonOffset = 110.0f;
// A tag is looked up among one parent's children, so kTagAvatar and kTagResultColoured can share
// the value 1: one sits in a picture frame, the other in resultText.
constexpr int kTagAvatar = 1;
constexpr int kTagResultColoured = 1;
constexpr int kTagResultWhite = 2;
constexpr int kTagResultBlack = 3;
// Must stay above the tags 0 to 3 of a row's boxes and figures, because statisticsAnimation walks
// the tags below it.
constexpr int kTagCaption = 4;
// Between the pot and the divider under it.
constexpr float kPotMargin = 4.0f;
// The header's row: the margin around its pictures and plates, a name's margin inside its plate,
// and the room the winner's gold bar takes to grow by a group of digits.
constexpr float kHeaderMargin = 4.0f;
constexpr float kNameMargin = 6.0f;
constexpr float kGoldGrowth = 24.0f;
// The open matches' badge: its size, and how far it reaches onto the button's corner.
constexpr float kBadgeScale = 0.75f;
constexpr float kBadgeOverlap = 4.0f;
// The figure's font size as a part of the badge's height: a badge 40 high gets a figure of size
// 24.
constexpr float kBadgeFigure = 0.6f;
// Between a statistic's caption and the number boxes beside it, and the boxes and the panel's edge.
constexpr float kCaptionMargin = 4.0f;
// The statistics' captions, light on the dark panel.
const kite::ktColor3B kCaptionColour = {232, 226, 204};
// The participant state that payRewards takes to mean that a player left the match.
constexpr int kParticipantLeft = 3;
constexpr qvutil::InputTypes::KeyCodes kKeyBack = static_cast<qvutil::InputTypes::KeyCodes>(8);

// Wraps an action in a wait, so that the intro can be written as start times counted from one
// moment.
kite::KTFiniteTimeAction* delayed(float delay, kite::KTFiniteTimeAction* action)
{
    return kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay), action);
}

// The target is an absolute position in the parent's points, not a distance, and the move slows
// towards its end.
kite::KTActionInterval* slide(float duration, const kite::KTPoint& to)
{
    return kite::KTEaseSineOut::create(kite::KTMoveTo::create(duration, to));
}

kite::KTFiniteTimeAction* pulse()
{
    return kite::KTSequence::createWithTwoActions(kite::KTScaleTo::create(0.083f, 1.1f),
                                                  kite::KTScaleTo::create(0.083f, 1.0f));
}

// Read from the profile at each use, so the buttons' final places follow the border as it is when
// their animation starts.
float borderLR()
{
    return PlayerProfile::sharedInstance()->getButtonBorderLR();
}

float borderUD()
{
    return PlayerProfile::sharedInstance()->getButtonBorderUD();
}

// The answer becomes part of sprite frame names, such as NameLeftGerman, so it is not a text to
// translate. A fraction other than 1 counts as Soviet.
std::string factionName(int fraction)
{
    return fraction == 1 ? "German" : "Soviet";
}

} // namespace

MultiplayerEndScene::MultiplayerEndScene()
    : backgroundLayer(nullptr), menuButton(nullptr), lobbyButton(nullptr), replayButton(nullptr),
      shareButton(nullptr), rematchButton(nullptr), levelId(0), goldPot(0), openGames(0), refundGold(0), refunded(false),
      winner(nullptr), loser(nullptr), localPlayer(nullptr), match(nullptr), resourceBar(nullptr),
      resourceMiddle(nullptr), resourceEdge(nullptr), resourceEdgeFlipped(nullptr), resourceIcon(nullptr),
      resourceLabel(nullptr), barWidth(0.0f), potSprite(nullptr), potLabel(nullptr), resultText(nullptr),
      openGamesBadge(nullptr), badgeLabel(nullptr), prizePoolClaimed(false), introStarted(false),
      controlHandler(nullptr)
{
}

MultiplayerEndScene::~MultiplayerEndScene()
{
    // Each pointer here was retained when it was set and is released once for that. The local
    // player stands in the list twice, as localPlayer and as winner or loser, because he was
    // retained twice. The null test covers a scene whose initScene gave up early, and members that
    // depend on the result, such as potSprite and rematchButton.
    for (kite::KTObject* object :
         std::initializer_list<kite::KTObject*>{backgroundLayer, menuButton, lobbyButton, replayButton, shareButton,
                                                rematchButton, winner, loser, localPlayer, match, resourceBar,
                                                resourceMiddle, resourceEdge, resourceEdgeFlipped, resourceIcon,
                                                resourceLabel, potSprite, potLabel, resultText, openGamesBadge,
                                                badgeLabel, controlHandler}) {
        if (object != nullptr) {
            object->release();
        }
    }
    // The lists need no null test: an entry is a node that was already used and retained when it
    // was pushed.
    for (kite::KTSprite* sprite : nameBanners) {
        sprite->release();
    }
    for (kite::KTSprite* sprite : avatarFrames) {
        sprite->release();
    }
    for (kite::KTNode* row : statisticRows) {
        row->release();
    }
}

// Falls back to an empty sprite when the frame cannot be made, so callers use the result untested.
// The layout code in turn tests a sprite's size before dividing by it.
kite::KTSprite* MultiplayerEndScene::frameSprite(const std::string& frame)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(frame.c_str());
    return sprite != nullptr ? sprite : kite::KTSprite::create();
}

// The size is a key that LanguageConfig turns into the font size, not the height of the text
// itself.
kite::KTLabelTTF* MultiplayerEndScene::textLabel(const std::string& text, int font, int size)
{
    return kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(static_cast<FontType>(font)),
                                    float(LanguageConfig::getFontSize(size)));
}

// Row numbers here and in statisticValue must stay in step, since initStatistics pairs caption and
// figure by row. The clamp keeps a wrong row inside the table: -1 gives the first caption.
const char* MultiplayerEndScene::statisticKey(int row)
{
    static const char* const keys[kStatisticRows] = {
        "T_MULTIPLAYER_ENDSCREEN_UNITS_KILLED", "T_MULTIPLAYER_ENDSCREEN_UNITS_BOUGHT",
        "T_MULTIPLAYER_ENDSCREEN_BUILDINGS_CAPTURED", "T_MULTIPLAYER_ENDSCREEN_GOLD_SPENT"};
    return keys[std::clamp(row, 0, kStatisticRows - 1)];
}

int MultiplayerEndScene::statisticValue(Player* player, int row)
{
    // The opponent can be missing; his column then shows zeros.
    if (player == nullptr) {
        return 0;
    }
    switch (row) {
    case 0:
        return player->getKills();
    case 1:
        return player->getBoughtUnits();
    case 2:
        return player->getCapturedBuildings();
    default:
        return player->getSpentGold();
    }
}

MultiplayerEndScene* MultiplayerEndScene::create(qvutil::TurnbasedMatch* match, bool won, Player* player, int levelId,
                                                 StartSettings startSettings, float prizePool, bool prizePoolClaimed)
{
    auto* scene = new MultiplayerEndScene();
    // initScene refuses a null match or player. The scene is then released instead of handed out,
    // and the caller gets null.
    if (!scene->initScene(match, won, player, levelId, startSettings, prizePool, prizePoolClaimed)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool MultiplayerEndScene::initScene(qvutil::TurnbasedMatch* finished, bool won, Player* player, int level,
                                    const StartSettings& settings, float prizePool, bool claimed)
{
    if (!KTScene::init() || finished == nullptr || player == nullptr) {
        return false;
    }
    levelId = level;
    startSettings = settings;
    prizePoolClaimed = claimed;
    // Held for the scene's whole life: rematch questions, the restart and the share picture ask
    // the match long after this call.
    match = finished;
    match->retain();
    localPlayer = player;
    localPlayer->retain();
    Player* opponent = localPlayer->getOpponent();
    // Comes before the building steps: the gold bar, the pot and the intro read goldPot,
    // refundGold and refunded, which are set there.
    payRewards(won, prizePool);

    winner = won ? localPlayer : opponent;
    loser = won ? opponent : localPlayer;
    // Without an opponent one of the two is null from here on, so code that reads winner or loser
    // has to allow for it.
    for (Player* side : {winner, loser}) {
        if (side != nullptr) {
            side->retain();
        }
    }

    const kite::KTSize w = winSize();
    backgroundLayer = EndSceneBackgroundLayer::create(w.height * (won ? 0.5f : 0.57f));
    backgroundLayer->retain();
    addChild(backgroundLayer);

    // The gold bar has to be built before the header, because initHeader asks it for its width,
    // its edges and whether it is visible.
    initResourceBar(won);
    initHeader();
    initMiddleContent(won);
    initBasicLayout(won);

    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    controlHandler->addOnPressCallback(
        kKeyBack, this, static_cast<kite::SEL_CallFunc>(&MultiplayerEndScene::onControllerBackClicked), false);
    return true;
}

// Settles this player's side of the match once. A loser is only marked as settled; a winner gets
// the pot, or his own stake and spent gold back when a participant left. prizePoolClaimed stays
// false when gold is paid here, which tells the gold bar and the intro to play its arrival. It is
// true when the side had been settled before, and then nothing is added.
void MultiplayerEndScene::payRewards(bool won, float prizePool)
{
    // Rounds to whole gold: a pool of 199.6 becomes 200.
    goldPot = static_cast<int32_t>(prizePool + 0.5f);
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const std::string& matchId = match->getMatchIdentifier();
    const std::string participant = localPlayer->getTBMPParticipantId();
    // The claimed flag travels in the match data, which the winner's copy may have written; this
    // device's own mark keeps its player's side from being settled twice, whatever the data says.
    const bool settled = OnlineStakes::isSettled(matchId, participant);
    if (!won) {
        // The stake went into the pot when this player first played: the loser pays nothing more.
        if (!settled) {
            OnlineStakes::markSettled(matchId, participant);
        }
        return;
    }
    prizePoolClaimed = prizePoolClaimed || settled;
    for (const std::string& other : match->getParticipantsIDs()) {
        if (match->getParticipantState(other) == kParticipantLeft) {
            // A match the other player left is called off: this player gets back what he put in,
            // his stake and the gold he spent, and no pot.
            if (!prizePoolClaimed) {
                refundGold = localPlayer->getSpentGold() + OnlineStakes::paidStake(matchId, participant);
                profile->addGold(refundGold);
                refunded = true;
            }
            // The pot is emptied even when the refund was paid on an earlier visit, so the screen
            // shows 0. The break then ends the search, which keeps a second absent player from
            // paying the refund twice.
            goldPot = 0;
            break;
        }
    }
    if (prizePoolClaimed) {
        return;
    }
    Achievements::onPlayerWinsTBMPMatch();
    // After a refund goldPot is 0, so no pot is added on top of it.
    if (goldPot >= 1) {
        profile->addGold(goldPot);
    }
    // Marked and saved right after the gold is added, so that opening the result again finds this
    // side settled and pays nothing.
    OnlineStakes::markSettled(matchId, participant);
    profile->save();
}

void MultiplayerEndScene::initResourceBar(bool won)
{
    const kite::KTSize w = winSize();
    resourceMiddle = frameSprite("CurrencyInfoGermanMiddle");
    resourceMiddle->retain();
    resourceMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    resourceEdgeFlipped = frameSprite("CurrencyInfoGermanEdge");
    // Both ends of the bar share one picture. The plain one has its right edge at x = 0 and the
    // flipped one its left edge at barWidth, so they stand outside the width that
    // updateResourceBar reckons; initHeader adds them separately.
    resourceEdgeFlipped->retain();
    resourceEdgeFlipped->setFlipX(true);
    resourceEdgeFlipped->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    resourceEdge = frameSprite("CurrencyInfoGermanEdge");
    resourceEdge->retain();
    resourceEdge->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    resourceLabel = NumberLabel::create("gfx/numbers.PNG", "");
    resourceLabel->retain();
    resourceLabel->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    resourceIcon = frameSprite("GoldIcon");
    resourceIcon->retain();
    resourceIcon->setScale(0.65f);
    resourceIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));

    resourceBar = kite::KTNode::create();
    resourceBar->retain();
    for (kite::KTNode* piece : std::initializer_list<kite::KTNode*>{resourceMiddle, resourceEdgeFlipped, resourceEdge,
                                                                    resourceLabel, resourceIcon}) {
        resourceBar->addChild(piece);
    }
    resourceBar->setContentSize(resourceMiddle->getContentSize());
    resourceBar->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    // Starts above the window's top edge, from where startIntroAnimation slides it down. A loser's
    // bar is built as well but hidden, and initHeader reads that visibility to give the name
    // plates the middle.
    resourceBar->setPosition(kite::KTPoint(w.width / 2.0f, w.height + resourceBar->getContentSize().height));
    resourceBar->setVisible(won);
    addChild(resourceBar, 5);

    // The winner watches his reward arrive: the bar starts at the gold before it.
    const int gold = PlayerProfile::sharedInstance()->getGold();
    int shown = gold;
    if (won && !prizePoolClaimed) {
        shown = refunded ? gold - refundGold : gold - goldPot;
    }
    // With 500 gold after a pot of 200 the bar opens at 300, and updateGold sets it to 500 when
    // the flying gold arrives.
    resourceLabel->setValue(shown);
    updateResourceBar(true);
}

void MultiplayerEndScene::updateResourceBar(bool layout)
{
    if (!layout) {
        return;
    }
    const float iw = resourceIcon->getContentSize().width * resourceIcon->getScaleX();
    const float lw = resourceLabel->getContentSize().width * resourceLabel->getScaleX();
    const float lh = resourceLabel->getContentSize().height * resourceLabel->getScaleY();
    // An icon 20 wide and a number 30 wide make 66, raised to the least width of 80. The icon's
    // right edge then lies at (20 + 30 + 80) / 2 + 2.5 = 67.5 and the number's at 45.5, which
    // keeps the pair near the middle of the bar.
    barWidth = std::max(iw + lw + 16.0f, 80.0f);
    const float y = lh / 2.0f;
    resourceEdge->setPosition(kite::KTPoint(0.0f, y));
    resourceEdgeFlipped->setPosition(kite::KTPoint(barWidth, y));
    resourceMiddle->setPosition(kite::KTPoint(barWidth / 2.0f, y));
    // Only the middle piece is stretched, so the edges keep their shape. A picture without width
    // is left unscaled, since there is nothing to divide by.
    const float middleWidth = resourceMiddle->getContentSize().width;
    resourceMiddle->setScaleX(middleWidth > 0.0f ? barWidth / middleWidth : 1.0f);
    const float iconX = resourceEdge->getPositionX() + (iw + lw + barWidth) / 2.0f + 2.5f;
    resourceIcon->setPosition(kite::KTPoint(iconX, y + 2.4f));
    resourceLabel->setPosition(kite::KTPoint(iconX - iw - 2.0f, y + 1.2f));
    // The bar is anchored at its horizontal middle, so a new width spreads to both sides and the
    // bar stays centred.
    resourceBar->setContentSize(kite::KTSize(barWidth, resourceMiddle->getContentSize().height / 2.0f));
}

void MultiplayerEndScene::initHeader()
{
    const kite::KTSize w = winSize();
    kite::KTSprite* header = backgroundLayer->getHeader();
    // The header stretches across a window wider than itself; what rides on it keeps its own
    // shape on a holder that undoes the stretch, and the window's edges in the holder's points
    // are where the banners end.
    const float stretch = header->getScaleX() > 0.0f ? header->getScaleX() : 1.0f;
    kite::KTNode* holder = kite::KTNodeRGBA::create();
    holder->setScaleX(1.0f / stretch);
    header->addChild(holder, 1);
    // One unit of the holder is one window point. A header 400 wide stretched by 2 covers 800; in
    // a window of 600 it hangs over by 100 on each side, so the window reaches from x0 = 100 to hw
    // = 700.
    const float x0 = std::max(0.0f, (header->getContentSize().width * stretch - w.width) / 2.0f);
    const float hw = x0 + w.width;
    Player* opponent = localPlayer == winner ? loser : winner;
    const std::string localFaction = factionName(localPlayer->getFraction());
    const std::string otherFaction = localFaction == "German" ? "Soviet" : "German";

    // One row across the header's band, each side from the window's edge inwards: the picture,
    // then the name's plate, whole and inside the window; the winner's gold bar keeps the middle.
    const float band = header->getContentSize().height;
    const float middle = band / 2.0f;
    // Made just to measure the frame; it is not added to the scene.
    kite::KTSprite* probe = frameSprite("AvatarFrame");
    const float frameSize = probe->getContentSize().height;
    // A band 50 high leaves 42 inside its margins, so a frame 60 high is shown at 0.7. A frame
    // that already fits is not enlarged.
    avatarScale = frameSize > 0.0f ? std::min(1.0f, (band - 2.0f * kHeaderMargin) / frameSize) : 1.0f;
    const float avatar = frameSize * avatarScale;
    float centre = 0.0f;
    if (resourceBar->isVisible()) {
        // The bar grows as the reward counts up: room for a group of digits more.
        const float edges = 2.0f * resourceEdge->getContentSize().width;
        centre = barWidth + edges + kGoldGrowth + 2.0f * kHeaderMargin;
    }
    // The three margins lie outside the picture, between picture and plate, and between plate and
    // middle. In a window 480 wide with pictures of 42 and no gold bar, 240 - 42 - 12 leaves 186
    // for the plate.
    const float side = (w.width - centre) / 2.0f - avatar - 3.0f * kHeaderMargin;

    kite::KTSprite* left = frameSprite("NameLeft" + localFaction);
    kite::KTSprite* right = frameSprite("NameRight" + otherFaction);
    const float plateWidth = left->getContentSize().width;
    // A plate is shrunk to its room but not enlarged. The floor of 0.1 matters when the room is
    // tiny or negative: the plate is not mirrored, and the divisions by plateScale below stay
    // possible.
    const float plateScale = plateWidth > 0.0f ? kite::clampf(side / plateWidth, 0.1f, 1.0f) : 1.0f;
    left->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    left->setPosition(kite::KTPoint(x0 + avatar + 2.0f * kHeaderMargin, middle));
    right->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    right->setPosition(kite::KTPoint(hw - avatar - 2.0f * kHeaderMargin, middle));
    for (kite::KTSprite* banner : {left, right}) {
        banner->setScaleX(plateScale);
        // Invisible until startIntroAnimation fades the banner in, with its name a moment later.
        banner->setOpacity(0);
        holder->addChild(banner);
        banner->retain();
        nameBanners.push_back(banner);
    }

    // A name longer than its plate is drawn smaller, never squeezed by the plate's width.
    const float nameY = left->getContentSize().height / 2.0f;
    const float nameRoom = plateWidth * plateScale - 2.0f * kNameMargin;
    // Undoes the plate's horizontal scale for the text. A plate of 200 at 0.5 leaves room for 100
    // - 12 = 88, so a name 110 wide gets the scale 0.8 and a scaleX of 1.6, which the plate brings
    // back to 88 on screen.
    const auto fitName = [nameRoom, plateScale](kite::KTLabelTTF* name) {
        const float width = name->getContentSize().width;
        const float scale = width > nameRoom && width > 0.0f ? nameRoom / width : 1.0f;
        name->setScaleX(scale / plateScale);
        name->setScaleY(scale);
    };
    kite::KTLabelTTF* localName = textLabel(localPlayer->getName(), FONT_TYPE_SYSTEM, 11);
    localName->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    // The margin is divided by the plate's scale because the plate squeezes its children's
    // positions too: 6 points at a scale of 0.5 are 12 inside the plate.
    localName->setPosition(kite::KTPoint(kNameMargin / plateScale, nameY));
    localName->setOpacity(0);
    fitName(localName);
    left->addChild(localName);
    // The local player sits on the left: the next participant when that is he, else the active
    // one. An opponent whose side has no name is named from the match.
    std::string otherName = opponent != nullptr ? opponent->getName() : std::string();
    qvutil::MultiplayerParticipant* next = match->getNextParticipant();
    qvutil::MultiplayerParticipant* active = match->getActiveParticipant();
    const std::string& self = PlayerProfile::sharedInstance()->getOnlineParticipantId();
    const bool nextIsSelf = next != nullptr && next->getPlayerIdentifier() == self;
    // Index 0 is the left picture and index 1 the right one. When the next participant is not the
    // local player, the active one is taken to be him. Either can be null, which the code below
    // allows for.
    qvutil::MultiplayerParticipant* participants[2] = {nextIsSelf ? next : active, nextIsSelf ? active : next};
    if (otherName.empty() && participants[1] != nullptr) {
        otherName = participants[1]->getPlayerName();
    }
    if (otherName.empty()) {
        otherName = qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
    }
    kite::KTLabelTTF* opponentName = textLabel(otherName, FONT_TYPE_SYSTEM, 11);
    opponentName->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    opponentName->setPosition(kite::KTPoint(right->getContentSize().width - kNameMargin / plateScale, nameY));
    opponentName->setOpacity(0);
    fitName(opponentName);
    right->addChild(opponentName);

    kite::KTLog("This: %s", participants[0] != nullptr ? participants[0]->getPlayerName().c_str() : "-");
    kite::KTLog("Other: %s", participants[1] != nullptr ? participants[1]->getPlayerName().c_str() : "-");
    kite::KTLog("Players: %p %p", static_cast<void*>(participants[0]), static_cast<void*>(participants[1]));

    // The pictures stand at the band's ends, whole (the intro scales them up to avatarScale).
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* frame = frameSprite("AvatarFrame");
        const kite::KTSize fs = frame->getContentSize();
        frame->setScale(0.0f);
        frame->setAnchorPoint(kite::KTPoint(i == 0 ? 0.0f : 1.0f, 0.5f));
        frame->setPosition(kite::KTPoint(i == 0 ? x0 + kHeaderMargin : hw - kHeaderMargin, middle));
        kite::KTNode* avatar = nullptr;
        if (participants[i] != nullptr) {
            avatar = participants[i]->getAvatar(frameSprite("Avatar"), nullptr, true);
        }
        // A missing participant, or one that gives no picture, leaves the frame with the plain
        // placeholder.
        if (avatar == nullptr) {
            avatar = frameSprite("Avatar");
        }
        // A node has one parent at a time, so a picture that still hangs in another node is
        // detached first. It is detached without cleanup, as it is used again at once.
        if (avatar->getParent() != nullptr) {
            avatar->removeFromParentAndCleanup(false);
        }
        avatar->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        avatar->setPosition(kite::KTPoint(fs.width / 2.0f, fs.height * 0.525f));
        frame->addChild(avatar, 10, kTagAvatar);
        holder->addChild(frame);
        frame->retain();
        avatarFrames.push_back(frame);
    }
}

// The winner gets the pot and its figure, the loser a rematch button if the service allows one; a
// winner's replay button is made in initBasicLayout instead. The result text gets only its
// horizontal place here, its height follows in startIntroAnimation.
void MultiplayerEndScene::initMiddleContent(bool won)
{
    const kite::KTSize w = winSize();
    kite::KTSprite* top = backgroundLayer->getTopBackground();
    const float tw = top->getContentSize().width;
    const std::string text =
        qvutil::Language::getString(won ? "T_MULTIPLAYER_ENDSCREEN_WON" : "T_MULTIPLAYER_ENDSCREEN_LOST");
    if (won) {
        // The pot stands on the top panel above the divider, under the centred result.
        potSprite = frameSprite("GoldPotBig");
        potSprite->retain();
        const kite::KTSize ps = potSprite->getContentSize();
        potSprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        potSprite->setPosition(kite::KTPoint(w.width / 2.0f, backgroundLayer->getSplitHeight() + kPotMargin +
                                                                 ps.height / 2.0f));
        // The pot is hidden by its scale. The figure on it starts transparent and ten times its
        // size, so that the intro can drop it into place.
        potSprite->setScale(0.0f);
        addChild(potSprite, 3);
        potLabel = NumberLabel::create("gfx/numbers4.PNG", "");
        potLabel->retain();
        potLabel->setValue(goldPot);
        potLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        potLabel->setPosition(potSprite->getPosition());
        potLabel->setScale(10.0f);
        potLabel->setOpacity(0);
        addChild(potLabel, 3);
    } else if (canRematch()) {
        createRematchButton();
    }

    resultText = kite::KTNode::create();
    resultText->retain();
    resultText->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    resultText->setPositionX(tw / 2.0f);
    struct Layer {
        kite::ktColor3B colour;
        int z;
        int tag;
    };
    // Three copies of one text lie on each other. The intro shifts the white one a point up and
    // the black one a point down, which gives the coloured copy in front a light and a dark edge.
    for (const Layer& layer : {Layer{{125, 120, 97}, 20, kTagResultColoured}, Layer{{255, 255, 255}, 10, kTagResultWhite},
                               Layer{{0, 0, 0}, 5, kTagResultBlack}}) {
        kite::KTLabelTTF* label = textLabel(text, FONT_TYPE_DEFAULT, 15);
        label->setColor(layer.colour);
        label->setOpacity(0);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        resultText->addChild(label, layer.z, layer.tag);
    }
    // The sample word sets how wide the result may be: with a sample of 100, a text of 200 is
    // scaled to 0.5, while a shorter text keeps its size.
    const float probe = textLabel("RWINNIN", FONT_TYPE_DEFAULT, 15)->getContentSize().width;
    const float width = resultText->getChildByTag(kTagResultColoured)->getContentSize().width;
    resultText->setScale(width > 0.0f ? kite::clampf(probe / width, 0.1f, 1.0f) : 1.0f);
    top->addChild(resultText);

    initStatistics();
}

void MultiplayerEndScene::initStatistics()
{
    kite::KTSprite* bottom = backgroundLayer->getBottomBackground();
    const kite::KTSize bs = bottom->getContentSize();
    Player* opponent = localPlayer == winner ? loser : winner;
    float maxCaption = 0.0f;
    // The captions are all made before the first row, because the gap between the number boxes
    // depends on the widest of them.
    std::vector<kite::KTLabelTTF*> captions;
    for (int row = 0; row < kStatisticRows; ++row) {
        captions.push_back(textLabel(qvutil::Language::getString(statisticKey(row)), FONT_TYPE_DEFAULT, 11));
        maxCaption = std::max(maxCaption, captions.back()->getContentSize().width);
    }
    // The number boxes stand apart by the widest caption, so that the captions stand between them
    // and not under them; a panel too narrow for that squeezes the captions.
    const float boxWidth = frameSprite("StatNumberBackground")->getContentSize().width;
    // On a panel 300 wide with boxes of 60, the gap can be at most 300 - 128 = 172. A widest
    // caption of 150 asks for 158 and keeps its size; one of 200 asks for 208, gets 172 and is
    // squeezed to 164 / 200 = 0.82. All rows share the one scale.
    const float widest = std::max(0.0f, bs.width - 2.0f * (boxWidth + kCaptionMargin));
    const float gap = std::min(std::max(maxCaption + 2.0f * kCaptionMargin, 60.0f), widest);
    const float halfGap = gap / 2.0f;
    const float captionScale =
        maxCaption > 0.0f ? kite::clampf((gap - 2.0f * kCaptionMargin) / maxCaption, 0.1f, 1.0f) : 1.0f;

    for (int j = 0; j < kStatisticRows; ++j) {
        kite::KTSprite* leftBackground = frameSprite("StatNumberBackground");
        const kite::KTSize nb = leftBackground->getContentSize();
        kite::KTNode* row = kite::KTNodeRGBA::create();
        // Rows lie one and a half box heights apart, counted down from near the panel's top: on a
        // panel 200 high with boxes of 20 the first stands at 190 - 30 = 160 and the second at
        // 130.
        row->setPosition(kite::KTPoint(bs.width / 2.0f, bs.height * 0.95f - 1.5f * (j + 1) * nb.height));
        bottom->addChild(row);
        row->retain();
        statisticRows.push_back(row);

        kite::KTLabelTTF* caption = captions[j];
        caption->setColor(kCaptionColour);
        caption->setScaleX(captionScale);
        caption->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        caption->setOpacity(0);
        row->addChild(caption, 10, kTagCaption);

        // Anchored at the edge next to the caption and closed to zero width, so that the box opens
        // outwards when statisticsAnimation widens it. The right box mirrors this.
        leftBackground->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        leftBackground->setPosition(kite::KTPoint(-halfGap, 0.0f));
        leftBackground->setScaleX(0.0f);
        // Tags 0 and 1 are the boxes, 2 and 3 the figures. statisticsAnimation tells them apart by
        // these numbers alone.
        row->addChild(leftBackground, -10, 0);
        kite::KTSprite* rightBackground = frameSprite("StatNumberBackground");
        rightBackground->setFlipX(true);
        rightBackground->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        rightBackground->setPosition(kite::KTPoint(halfGap, 0.0f));
        rightBackground->setScaleX(0.0f);
        row->addChild(rightBackground, -10, 1);

        NumberLabel* leftValue = NumberLabel::create("gfx/numbersOutlinedBig.PNG", "");
        leftValue->setValue(statisticValue(localPlayer, j));
        leftValue->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        // The left figure begins one point inside the outer edge of its box, the right one ends at
        // the outer edge of its own, so longer numbers grow towards the caption.
        leftValue->setPosition(kite::KTPoint(1.0f - halfGap - nb.width, 0.0f));
        leftValue->setOpacity(0);
        row->addChild(leftValue, 0, 2);
        NumberLabel* rightValue = NumberLabel::create("gfx/numbersOutlinedBig.PNG", "");
        rightValue->setValue(statisticValue(opponent, j));
        rightValue->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        rightValue->setPosition(kite::KTPoint(nb.width + halfGap, 0.0f));
        rightValue->setOpacity(0);
        row->addChild(rightValue, 0, 3);
    }
}

// Builds a tab that waits just outside the window: a left one has its right edge at x = 0, a right
// one its left edge at the window's width. The intro slides it in, and it stays disabled until
// onIntroAnimationFinished. The retain belongs to the member in which the caller keeps the result,
// and the destructor gives it back.
MenuButton* MultiplayerEndScene::createSideButton(const char* side, const char* icon, const char* hint, bool right,
                                                  float y, void (MultiplayerEndScene::*handler)(MenuButton*))
{
    const std::string base = std::string("Button") + side;
    // For Left the three names are ButtonLeft1, ButtonLeftPressed1 and ButtonLeft1Select: the
    // number stands behind Pressed but before Select.
    const std::string normal = base + "1";
    const std::string pressed = base + "Pressed1";
    const std::string selected = base + "1Select";
    MenuButtonSprite* button = MenuButtonSprite::createWithFrame(normal.c_str(), pressed.c_str(), selected.c_str(),
                                                                 this, static_cast<SEL_MenuButton>(handler));
    button->setHintKey(hint);
    const std::string iconNormal = icon;
    const std::string iconPressed = iconNormal + "Pressed";
    SpriteFrameComponent* iconComponent = SpriteFrameComponent::createFromSpriteFrameName(
        button, 0, iconNormal.c_str(), iconPressed.c_str(), iconPressed.c_str());
    kite::KTSprite* iconSprite = iconComponent->getSprite();
    const bool menuIcon = iconNormal == "IconMenu";
    if (!menuIcon) {
        iconSprite->setScale(0.8f);
    }
    // The same shift with opposite signs on the two sides keeps the icons mirror images of each
    // other.
    const float shift = right ? kEdgeTabIconShift : -kEdgeTabIconShift;
    iconSprite->setPositionX(iconSprite->getPositionX() + shift);
    button->addButtonComponent(iconComponent);
    button->setAnchorPoint(kite::KTPoint(right ? 0.0f : 1.0f, 1.0f));
    button->setPosition(kite::KTPoint(right ? winSize().width : 0.0f, y));
    button->setIsEnabled(false);
    button->retain();
    addChild(button, 6);
    return button;
}

void MultiplayerEndScene::initBasicLayout(bool won)
{
    const kite::KTSize w = winSize();
    const float top = w.height - kTopButtonOffset;
    // Has to exist before createReplayButton runs, which takes its distance from this button's
    // height.
    menuButton = createSideButton("Left", "IconMenu", "T_HINT_MAIN_MENU", false, top, &MultiplayerEndScene::onMenuButtonClicked);
    if (won && canRematch()) {
        createReplayButton();
    }
    lobbyButton = createSideButton("Right", "IconContinue", "T_HINT_MATCH_LIST", true, top, &MultiplayerEndScene::onClickedMPLobby);

    openGamesBadge = frameSprite("PausedGamesOnline");
    openGamesBadge->retain();
    // On the button's upper outer corner, clear of its face and icon: over them it covered the
    // arrow that leads on.
    openGamesBadge->setScale(kBadgeScale);
    openGamesBadge->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    openGamesBadge->setPosition(kite::KTPoint(kBadgeOverlap, lobbyButton->getContentSize().height - kBadgeOverlap));
    // Hidden during the intro. Until onIntroAnimationFinished shows the badge,
    // updateOpenGamesLabel changes just its text.
    openGamesBadge->setVisible(false);
    lobbyButton->addChild(openGamesBadge, 10);
    // Lining figures, large on the disc: the title font's old-style "1" read as a small "I".
    kite::KTLabelTTF* count = kite::KTLabelTTF::create(std::to_string(openGames).c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
                                                       openGamesBadge->getContentSize().height * kBadgeFigure);
    count->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    const kite::KTSize bs = openGamesBadge->getContentSize();
    count->setPosition(kite::KTPoint(bs.width / 2.0f, bs.height * 0.5f));
    badgeLabel = count;
    badgeLabel->retain();
    openGamesBadge->addChild(count);

    // The background gets the callback that starts the scene's own timeline, so the pieces moved
    // there have to be built by this point.
    backgroundLayer->startIntroAnimation(this, static_cast<kite::SEL_CallFunc>(&MultiplayerEndScene::startIntroAnimation));
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_close", 0.15f);
}

void MultiplayerEndScene::createReplayButton()
{
    const float y = winSize().height - kTopButtonOffset;
    // One place below the lobby button: 1.25 button heights from top to top leave a quarter of a
    // height between them.
    replayButton = createSideButton("Right", "IconRestart", "T_HINT_PLAY_AGAIN", true, y - 1.25f * menuButton->getContentSize().height,
                                    &MultiplayerEndScene::onRestartButtonClicked);
}

void MultiplayerEndScene::createShareButton()
{
    if (shareButton != nullptr) {
        return;
    }
    const float y = winSize().height - kTopButtonOffset;
    shareButton = createSideButton("Left", "IconShare", "T_HINT_SHARE", false, y - 1.25f * menuButton->getContentSize().height,
                                   &MultiplayerEndScene::onShareButtonClicked);
    shareButton->setNextFocusUp(menuButton);
    shareButton->setNextFocusRight(replayButton);
}

// Uses the same handler as the winner's replay button. It starts disabled and at scale 0, and its
// height on the panel is set by startRematchButtonAnimation.
void MultiplayerEndScene::createRematchButton()
{
    kite::KTLabelTTF* label = textLabel(qvutil::Language::getString("T_MULTIPLAYER_REMATCH"), FONT_TYPE_DEFAULT, 1);
    label->setColor(kite::ktColor3B{244, 236, 198});
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
        "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed", label, this,
        static_cast<SEL_MenuButton>(&MultiplayerEndScene::onRestartButtonClicked), kite::KTSize(0.0f, 0.0f));
    button->setPositionX(borderLR() + 13.0f);
    button->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    button->setScale(0.0f);
    button->setIsEnabled(false);
    rematchButton = button;
    rematchButton->retain();
    backgroundLayer->getLeftBackground()->addChild(rematchButton);
}

void MultiplayerEndScene::onEnter()
{
    KTScene::onEnter();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    director->getTouchDispatcher()->setIsMultiTouchEnabled(false);
    SoundSystem* sound = SoundSystem::sharedInstance();
    // When the scene is entered while one of its two pieces still plays, the music is not started
    // over.
    if (!sound->isBackgroundLoopPlaying("music_game_won") && !sound->isBackgroundLoopPlaying("music_game_lost")) {
        sound->playMusicBeforeMusicLoop(localPlayerWon() ? "music_game_won" : "music_game_lost", "menu_loop", 0.0f);
    }
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    // Registered before the request, because the number of open games comes back through
    // onResumableMatchesLoaded.
    multiplayer->addDelegate(this, "");
    if (multiplayer->getActivePlayer("") != nullptr) {
        multiplayer->requestResumableMatches("");
    } else {
        multiplayer->login("");
    }
    // Asks again every ten seconds, which also corrects the count that the single events keep in
    // between.
    schedule(static_cast<kite::SEL_SCHEDULE>(&MultiplayerEndScene::requestResumableMatches), 10.0f);
}

void MultiplayerEndScene::onExit()
{
    KTScene::onExit();
    // Takes back what onEnter registered, so that neither the keypad nor the service calls a scene
    // that has left the stage.
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    qvutil::MultiplayerManager::sharedInstance()->removeDelegate(this, "");
    stopControlHandler();
}

void MultiplayerEndScene::requestResumableMatches(float)
{
    qvutil::MultiplayerManager::sharedInstance()->requestResumableMatches("");
}

void MultiplayerEndScene::keyBackClicked()
{
    // The handler does not look at its button, so the back key can pass none.
    onMenuButtonClicked(nullptr);
}

void MultiplayerEndScene::onControllerBackClicked()
{
    onMenuButtonClicked(nullptr);
}

// The common way out. The background's exit animation is given the scene change to call, while
// exitAnimated sends the scene's own pieces away beside it. So sceneChange runs as a callback of
// this scene, which must still be alive then.
void MultiplayerEndScene::leave(void (MultiplayerEndScene::*sceneChange)())
{
    backgroundLayer->startExitAnimation(this, static_cast<kite::SEL_CallFunc>(sceneChange));
    exitAnimated();
    SoundSystem::sharedInstance()->playSound("sfx_popup_switch");
}

void MultiplayerEndScene::onMenuButtonClicked(MenuButton*)
{
    leave(&MultiplayerEndScene::goToMainMenu);
}

void MultiplayerEndScene::onClickedMPLobby(MenuButton*)
{
    // Without a signed-in player the screen stays, buttons and all, while the sign-in runs.
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    if (social->getActivePlayer("") == nullptr) {
        social->login("");
        return;
    }
    leave(&MultiplayerEndScene::goToLobby);
}

void MultiplayerEndScene::onRestartButtonClicked(MenuButton*)
{
    leave(&MultiplayerEndScene::restartGame);
}

void MultiplayerEndScene::goToMainMenu()
{
    stopSounds();
    // The link is a hook set elsewhere, so it is tested before the call. Without it, or when it
    // gives no scene, this screen stays on stage.
    if (kite::KTScene* menu = SceneLinks::mainMenu ? SceneLinks::mainMenu(true, false) : nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(menu);
    }
}

void MultiplayerEndScene::goToLobby()
{
    stopSounds();
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    if (social->getActivePlayer("") == nullptr) {
        social->login("");
        return;
    }
    if (kite::KTScene* lobby = SceneLinks::loadingTBMPLobby ? SceneLinks::loadingTBMPLobby() : nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(lobby);
    }
}

void MultiplayerEndScene::restartGame()
{
    // Serves both replay and rematch: the finished match's id travels in the settings and marks
    // the new game as its rematch. The level and the other settings are the ones given to create.
    startSettings.rematchMatchId = match->getMatchIdentifier();
    kite::KTScene* loading = SceneLinks::loadingGame ? SceneLinks::loadingGame(levelId, startSettings, false) : nullptr;
    if (loading != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(
            kite::KTTransitionFade::create(1.0f, loading, kite::ktColor3B{0, 0, 0}));
    }
}

void MultiplayerEndScene::goToLevelselection()
{
    if (kite::KTScene* selection = LevelSelectionSceneOnlineMP::create(false)) {
        kite::KTDirector::sharedDirector()->replaceScene(selection);
    }
}

void MultiplayerEndScene::stopSounds()
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    // Fades out the result music only; another loop that is already playing goes on into the next
    // scene.
    if (sound->isBackgroundLoopPlaying("music_game_won") || sound->isBackgroundLoopPlaying("music_game_lost")) {
        sound->fadeOutBackgroundLoop(1.3f);
    }
}

void MultiplayerEndScene::onResumableMatchesLoaded(const std::string&, int count)
{
    // The service sends the full count at each poll. Ignoring an unchanged one keeps the badge
    // from pulsing every ten seconds.
    if (count != openGames) {
        openGames = count;
        updateOpenGamesLabel();
    }
}

void MultiplayerEndScene::onFailedToLoadResumableMatches(const std::string&) {}

void MultiplayerEndScene::onTurnbasedMatchReceived(const std::string&, qvutil::TurnbasedMatch*)
{
    // Counted at once instead of waiting for the next poll, whose full count then replaces this
    // one.
    ++openGames;
    updateOpenGamesLabel();
}

void MultiplayerEndScene::onTurnbasedMatchRemoved(const std::string&, const std::string&)
{
    --openGames;
    updateOpenGamesLabel();
}

void MultiplayerEndScene::onInvitationReceived(const std::string&, qvutil::MultiplayerParticipant*)
{
    ++openGames;
    updateOpenGamesLabel();
}

void MultiplayerEndScene::onInvitationRemoved(const std::string&, const std::string&)
{
    --openGames;
    updateOpenGamesLabel();
}

void MultiplayerEndScene::onFinishedMatch(const std::string&, qvutil::TurnbasedMatch* finished)
{
    // Only this match's end can offer its rematch, and only when the service allows one.
    if (finished != nullptr && finished->getMatchIdentifier() == match->getMatchIdentifier()) {
        recheckRematch(false);
    }
}

// The text follows the count at once, the animation only when the badge is visible. From 0 to 2 a
// transparent badge fades in, from 2 to 3 an opaque one pulses, and from 3 to 0 it fades out. A
// badge in the middle of a fade does not count as opaque.
void MultiplayerEndScene::updateOpenGamesLabel()
{
    badgeLabel->setString(std::to_string(openGames).c_str());
    if (!openGamesBadge->isVisible()) {
        return;
    }
    const bool opaque = openGamesBadge->getOpacity() == 255;
    if (openGames > 0) {
        if (opaque) {
            openGamesBadge->runAction(pulse());
        } else {
            openGamesBadge->runAction(kite::KTFadeIn::create(0.083f));
            // The figure is faded by its own action beside the badge's, since its opacity is also
            // set apart from the badge's when the intro ends.
            badgeLabel->runAction(kite::KTFadeIn::create(0.083f));
        }
    } else if (opaque) {
        openGamesBadge->runAction(kite::KTFadeOut::create(0.083f));
        badgeLabel->runAction(kite::KTFadeOut::create(0.083f));
    }
}

bool MultiplayerEndScene::canRematch() const
{
    // Asked of the module the match came from, the only one this program runs.
    return qvutil::MultiplayerManager::sharedInstance()->canRematch(match->getMatchIdentifier(),
                                                                    match->getModuleIdentifier());
}

// Adds the button that fits the result: replay for the winner, rematch for the loser. Nothing
// happens while the service refuses, unless force is set. A button that exists is kept, so
// repeated calls do not stack up buttons.
void MultiplayerEndScene::recheckRematch(bool force)
{
    const bool possible = canRematch();
    if (!possible && !force) {
        return;
    }
    if (localPlayerWon()) {
        if (replayButton == nullptr) {
            createReplayButton();
        }
    } else if (rematchButton == nullptr) {
        createRematchButton();
    }
    // Before the intro there is nothing to start here: startIntroAnimation moves whichever of
    // these buttons exists by then.
    if (introStarted) {
        if (replayButton != nullptr) {
            startReplayButtonAnimation();
        }
        if (rematchButton != nullptr) {
            startRematchButtonAnimation();
        }
    }
}

void MultiplayerEndScene::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
}

void MultiplayerEndScene::stopControlHandler()
{
    // onExit comes here too, even when the scene is left before the intro has ended and the
    // handler was started.
    controlHandler->setActive(false);
    controlHandler->onStop();
}

// --- Timeline -------------------------------------------------------------------------------

void MultiplayerEndScene::startIntroAnimation()
{
    const kite::KTSize w = winSize();
    introStarted = true;

    // The left banner starts at 0 and the right one at 0.083, and each name follows its banner by
    // another 0.083. The names need a fade of their own because initHeader made them transparent
    // themselves.
    for (size_t i = 0; i < nameBanners.size(); ++i) {
        kite::KTSprite* banner = nameBanners[i];
        banner->setOpacity(0);
        for (kite::KTObject* child : *banner->getChildren()) {
            static_cast<kite::KTNode*>(child)->runAction(
                delayed(0.083f * i + 0.083f, kite::KTFadeIn::create(0.581f)));
        }
        banner->runAction(delayed(0.083f * i, kite::KTFadeIn::create(0.581f)));
    }

    kite::KTSprite* header = backgroundLayer->getHeader();
    // Relies on initHeader having pushed two frames, the left one first. The scale they grow to is
    // the one that fits the header's band.
    avatarFrames[0]->runAction(delayed(0.166f, kite::KTScaleTo::create(0.498f, avatarScale)));
    avatarFrames[1]->runAction(delayed(0.083f, kite::KTScaleTo::create(0.498f, avatarScale)));

    const float drop = backgroundLayer->getBottomBackground()->getContentSize().height * 0.96f;
    for (size_t i = 0; i < statisticRows.size(); ++i) {
        kite::KTNode* row = statisticRows[i];
        const float distance = drop + row->getContentSize().height;
        // The row is put below its place and later moved up by the same distance, so it ends where
        // initStatistics set it.
        row->setPositionY(row->getPositionY() - distance);
        // Rows start at 0.415, 0.581, 0.747 and so on. A move takes 0.332, so the next row sets
        // off when the one before is halfway.
        const float wait = 0.166f * i + 0.415f;
        row->getChildByTag(kTagCaption)->runAction(delayed(wait, kite::KTFadeIn::create(0.332f)));
        row->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(wait),
            kite::KTSpawn::createWithTwoActions(kite::KTMoveBy::create(0.332f, kite::KTPoint(0.0f, distance)),
                                                kite::KTFadeIn::create(0.332f)),
            kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&MultiplayerEndScene::statisticsAnimation)),
            nullptr));
    }

    if (potSprite != nullptr) {
        // Pot and figure are timed to land together: 1.079 + 0.249 and 1.162 + 0.166 both make
        // 1.328.
        potSprite->runAction(delayed(1.079f, kite::KTScaleTo::create(0.249f, 1.0f)));
        kite::KTFiniteTimeAction* appear = kite::KTSpawn::createWithTwoActions(kite::KTFadeIn::create(0.083f),
                                                                             kite::KTScaleTo::create(0.166f, 1.0f));
        // With nothing new to collect from the pot the figure just appears, without sparks or
        // flying gold. A refund takes this way too, since payRewards set its pot to 0, and has its
        // own flight below.
        if (prizePoolClaimed || goldPot < 1) {
            potLabel->runAction(delayed(1.162f, appear));
        } else {
            SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_goldpot", 1.162f);
            potLabel->runAction(kite::KTSequence::create(
                kite::KTDelayTime::create(1.162f), appear,
                kite::KTSpawn::createWithTwoActions(
                    kite::KTCallFuncO::create(this,
                                              static_cast<kite::SEL_CallFuncO>(&MultiplayerEndScene::goldLabelAnimation),
                                              potLabel),
                    kite::KTCallFunc::create(backgroundLayer,
                                             static_cast<kite::SEL_CallFunc>(&EndSceneBackgroundLayer::startShaking))),
                nullptr));
        }
        // The refund's flight and fade take 1.2, so the bar changes at 2.943, shortly before the
        // side buttons set off at 3.077.
        if (refunded && refundGold >= 1) {
            SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_goldpot", 1.743f);
            runAction(delayed(1.743f, kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                                                         &MultiplayerEndScene::startRefundAnimation))));
        }
    }

    // The bar comes down by its own height below the top edge.
    resourceBar->runAction(slide(0.498f, kite::KTPoint(w.width / 2.0f, w.height - 5.0f -
                                                                           resourceMiddle->getContentSize().height -
                                                                           borderUD())));

    kite::KTSprite* top = backgroundLayer->getTopBackground();
    // Between the pot's top (or the divider) and the header.
    const float below = potSprite != nullptr ? kPotMargin + potSprite->getContentSize().height : 0.0f;
    // Midway between the two: with a pot 60 high, its margin of 4 and a header 164 above the
    // panel's origin, (64 + 164) / 2 gives 114.
    resultText->setPositionY((below + header->getPositionY() - top->getPositionY()) / 2.0f);
    kite::KTNode* white = resultText->getChildByTag(kTagResultWhite);
    white->setPositionY(1.0f);
    white->runAction(delayed(1.162f, kite::KTFadeIn::create(0.249f)));
    kite::KTNode* black = resultText->getChildByTag(kTagResultBlack);
    black->setPositionY(-1.0f);
    black->runAction(delayed(1.245f, kite::KTFadeIn::create(0.498f)));
    // The coloured text is full at 1.743 and starts to shimmer at 1.909. The shimmer repeats
    // without end, so it is started by a callback rather than put into this sequence.
    resultText->getChildByTag(kTagResultColoured)
        ->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(1.245f), kite::KTFadeIn::create(0.498f), kite::KTDelayTime::create(0.166f),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&MultiplayerEndScene::shiningWinnerLabel)),
            nullptr));

    if (rematchButton != nullptr) {
        startRematchButtonAnimation();
    }
    // The menu button carries the call that ends the intro, at 3.577. The lobby button slides with
    // the same delay and length, so it has arrived by the time the buttons are enabled.
    menuButton->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(3.077f),
        slide(0.5f, kite::KTPoint(menuButton->getContentSize().width + borderLR(), menuButton->getPositionY())),
        kite::KTCallFuncN::create(this,
                                  static_cast<kite::SEL_CallFuncN>(&MultiplayerEndScene::onIntroAnimationFinished)),
        nullptr));
    if (replayButton != nullptr) {
        startReplayButtonAnimation();
    }
    if (shareButton != nullptr) {
        startShareButtonAnimation();
    }
    lobbyButton->runAction(delayed(
        3.077f, slide(0.5f, kite::KTPoint(w.width - lobbyButton->getContentSize().width - borderLR(),
                                          lobbyButton->getPositionY()))));
}

// Called when a row has reached its place. With the row's five children the loop covers tags 0 to
// 3 and stops before kTagCaption, which fades in with the row. The limit comes from the number of
// children, so adding one to the row changes it.
void MultiplayerEndScene::statisticsAnimation(kite::KTNode* row)
{
    for (int tag = 0; tag <= static_cast<int>(row->getChildrenCount()) - 2; ++tag) {
        kite::KTNode* child = row->getChildByTag(tag);
        if (child == nullptr) {
            continue;
        }
        if (tag < 2) {
            child->setScaleX(0.0f);
            // The boxes are open at 0.083 + 0.332 = 0.415, just when the figures begin to fade in.
            child->runAction(delayed(0.083f, kite::KTScaleTo::create(0.332f, 1.0f)));
            SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_stats_02", 0.083f);
        } else {
            child->runAction(delayed(0.415f, kite::KTFadeIn::create(0.249f)));
        }
    }
}

// Runs when the pot's figure has landed. Sparks burst from the pot while a second figure and a
// coin fly up to the gold bar, and updateGold changes the bar's number once that figure has faded.
// The object passed in is potLabel, which is read from the member instead.
void MultiplayerEndScene::goldLabelAnimation(kite::KTObject*)
{
    const kite::KTSize ps = potSprite->getContentSize();
    spawnParticles(50, kite::KTPoint(ps.width / 2.0f, ps.height / 2.0f));

    NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", ":");
    label->setValue(goldPot);
    label->setColor(kite::ktColor3B{255, 255, 255});
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    label->setPosition(potLabel->getPosition());
    kite::KTSprite* icon = frameSprite("GoldIcon");
    icon->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    icon->setPosition(kite::KTPoint(potLabel->getPositionX() + label->getContentSize().width * 0.6f,
                                    potLabel->getPositionY()));
    addChild(label, 4);
    addChild(icon, 4);

    // Ends just below the bar, measured from where it stands now: its slide of 0.498 is long over
    // when this runs.
    const float targetY =
        resourceBar->getPositionY() - resourceBar->getContentSize().height - label->getContentSize().height;
    // Figure and coin share the same times, so they move and vanish as one. Only the figure
    // carries the callback, so the bar is updated once.
    label->runAction(kite::KTSequence::create(
        kite::KTMoveTo::create(0.9f, kite::KTPoint(label->getPositionX(), targetY)), kite::KTFadeOut::create(0.3f),
        kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&MultiplayerEndScene::updateGold)),
        kite::KTRemoveSelf::create(), nullptr));
    icon->runAction(kite::KTSequence::create(kite::KTMoveTo::create(0.9f, kite::KTPoint(icon->getPositionX(), targetY)),
                                             kite::KTFadeOut::create(0.3f), kite::KTRemoveSelf::create(), nullptr));
}

// The counterpart of goldLabelAnimation for a match called off: the refunded gold rises from near
// the window's bottom edge instead of the pot, and without sparks.
void MultiplayerEndScene::startRefundAnimation()
{
    const kite::KTSize w = winSize();
    NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", ":");
    label->setValue(refundGold);
    label->setColor(kite::ktColor3B{255, 255, 255});
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    label->setPosition(kite::KTPoint(w.width / 2.0f - 80.0f, w.height * 0.07f));
    const float lw = label->getContentSize().width;
    kite::KTSprite* icon = frameSprite("GoldIcon");
    icon->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    icon->setPosition(kite::KTPoint(label->getPositionX() + lw / 2.0f + 5.0f, label->getPositionY()));
    addChild(label, 10);
    addChild(icon, 10);
    // The figure's target. The coin stays lw / 2 + 5 to the right of it at both ends of the
    // flight, so the two keep together on the slanted path.
    const kite::KTPoint p(w.width / 2.0f - 5.0f, w.height * 0.9f);
    icon->runAction(kite::KTSequence::create(kite::KTMoveTo::create(0.9f, kite::KTPoint(p.x + lw / 2.0f + 5.0f, p.y)),
                                             kite::KTFadeOut::create(0.3f), kite::KTRemoveSelf::create(), nullptr));
    label->runAction(kite::KTSequence::create(
        kite::KTMoveTo::create(0.9f, p), kite::KTFadeOut::create(0.3f),
        kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&MultiplayerEndScene::updateGold)),
        kite::KTRemoveSelf::create(), nullptr));
    kite::KTLog("TEST5");
}

// Throws sparks out of one point, given in the pot's own coordinates because they become its
// children. It needs potSprite, which exists only on a winner's screen.
void MultiplayerEndScene::spawnParticles(int count, const kite::KTPoint& point)
{
    for (int i = 0; i < count; ++i) {
        const int n = Utility::visualDraw(3) + 1;
        KTPhysicSprite* spark = KTPhysicSprite::spriteWithSpriteFrameName(("Spark" + std::to_string(n)).c_str());
        if (spark == nullptr) {
            continue;
        }
        spark->setPosition(point);
        // A draw of 10 gives a scale of 0.35. The same number is the time the spark later takes to
        // shrink, so larger sparks last longer.
        const float c = static_cast<float>(Utility::visualDraw(40) + 25) * 0.01f;
        spark->setScale(c);
        spark->setVisible(false);
        spark->setBlendFunc(kite::ktBlendFunc{1, 1});
        // A spark without width gets no spread rather than a division by zero.
        const int g = std::max(static_cast<int>(spark->getContentSize().width * 17.5f), 1);
        // Taking off half the range centres the speed on zero: a spark 8 wide has g = 140, so a
        // draw of 0 gives -70 and a draw of 70 gives 0.
        const int vx = Utility::visualDraw(g) - g / 2;
        const int vy = Utility::visualDraw(g) - g / 2;
        spark->setStartMovment(static_cast<float>(vx), static_cast<float>(vy), 120.0f, true);
        // The spark stays hidden until its actions run, jumps, and begins to shrink after half a
        // second. removeSprite then takes it out, so that spent sparks do not gather under the
        // pot.
        spark->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(0.0f), kite::KTShow::create(),
            kite::KTSpawn::createWithTwoActions(
                kite::KTCallFunc::create(spark, static_cast<kite::SEL_CallFunc>(&KTPhysicSprite::startJump)),
                delayed(0.5f, kite::KTScaleTo::create(c, 0.0f))),
            kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&MultiplayerEndScene::removeSprite)),
            nullptr));
        potSprite->addChild(spark, 0);
    }
}

void MultiplayerEndScene::removeSprite(kite::KTNode* sprite)
{
    sprite->removeFromParentAndCleanup(true);
}

// Swings between two tones for as long as the label lives. It starts from the colour the label
// already has, so the first second shows no jump.
void MultiplayerEndScene::shiningWinnerLabel()
{
    resultText->getChildByTag(kTagResultColoured)
        ->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
            kite::KTTintTo::create(1.0f, 125, 120, 97), kite::KTTintTo::create(1.0f, 177, 174, 160))));
}

void MultiplayerEndScene::startRematchButtonAnimation()
{
    // The height is taken from the button's size and the border at this moment. The button then
    // grows a little past its size and settles, 3.826 after the start.
    rematchButton->setPositionY(rematchButton->getContentSize().height / 2.0f + 5.0f + borderUD());
    rematchButton->setVisible(true);
    rematchButton->runAction(kite::KTSequence::create(kite::KTDelayTime::create(2.826f),
                                                      kite::KTScaleTo::create(0.5f, 1.1f),
                                                      kite::KTScaleTo::create(0.5f, 1.0f), nullptr));
}

void MultiplayerEndScene::startReplayButtonAnimation()
{
    // Takes the lobby button's width, so that the two tabs on the right line up at the same
    // distance from the window's edge.
    const float x = winSize().width - lobbyButton->getContentSize().width - borderLR();
    replayButton->runAction(delayed(3.077f, slide(0.5f, kite::KTPoint(x, replayButton->getPositionY()))));
}

void MultiplayerEndScene::startShareButtonAnimation()
{
    const float x = shareButton->getContentSize().width - borderLR();
    shareButton->runAction(delayed(3.077f, slide(0.5f, kite::KTPoint(x, shareButton->getPositionY()))));
}

// Makes a button usable by touch and by controller in one step. The focus links to its neighbours
// are left to the caller.
void MultiplayerEndScene::addFocusButton(MenuButton* button)
{
    button->setIsEnabled(true);
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    controlHandler->registerButton(button);
}

// Opens the screen for input once the menu button has arrived. The focus links follow the layout:
// menu on the left, lobby on the right, a replay button below the lobby, or a rematch button
// reached downwards from both. The menu button takes the first selection, after the buttons are
// registered and the handler is started.
void MultiplayerEndScene::onIntroAnimationFinished(kite::KTNode*)
{
    menuButton->setIsEnabled(true);
    menuButton->setNextFocusRight(lobbyButton);
    lobbyButton->setNextFocusLeft(menuButton);
    for (MenuButton* button : {lobbyButton, menuButton}) {
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
        controlHandler->registerButton(button);
    }
    if (replayButton != nullptr) {
        lobbyButton->setNextFocusDown(replayButton);
        replayButton->setNextFocusUp(lobbyButton);
        if (shareButton != nullptr) {
            replayButton->setNextFocusLeft(shareButton);
            shareButton->setNextFocusRight(replayButton);
        } else {
            // Without a share button the way left from replay leads to the menu button, so the
            // focus can still cross the screen.
            replayButton->setNextFocusLeft(menuButton);
        }
        addFocusButton(replayButton);
    }
    if (rematchButton != nullptr) {
        lobbyButton->setNextFocusDown(rematchButton);
        menuButton->setNextFocusDown(rematchButton);
        rematchButton->setNextFocusRight(lobbyButton);
        rematchButton->setNextFocusLeft(menuButton);
        addFocusButton(rematchButton);
    }
    lobbyButton->setIsEnabled(true);
    if (shareButton != nullptr) {
        menuButton->setNextFocusDown(shareButton);
        shareButton->setNextFocusUp(menuButton);
        addFocusButton(shareButton);
    }
    // Has to come before updateOpenGamesLabel, which returns early for a hidden badge. With the
    // opacity at 0 that call fades the badge in when games are open and leaves it unseen when
    // there are none.
    openGamesBadge->setVisible(true);
    openGamesBadge->setOpacity(0);
    badgeLabel->setOpacity(0);
    updateOpenGamesLabel();
    startControlHandler();
    controlHandler->setSelection(menuButton);
}

// Runs beside the background's exit. Moves of 0.1 send the tabs and the gold bar out through the
// edges they came from, while the pot fades where it stands.
void MultiplayerEndScene::exitAnimated()
{
    const kite::KTSize w = winSize();
    if (potSprite != nullptr) {
        potSprite->runAction(kite::KTEaseSineOut::create(kite::KTFadeTo::create(0.1f, 0)));
        potLabel->runAction(kite::KTEaseSineOut::create(kite::KTFadeTo::create(0.1f, 0)));
    }
    menuButton->runAction(slide(0.1f, kite::KTPoint(-5.0f, menuButton->getPositionY())));
    lobbyButton->runAction(slide(0.1f, kite::KTPoint(w.width + 5.0f, menuButton->getPositionY())));
    if (replayButton != nullptr) {
        replayButton->runAction(slide(0.1f, kite::KTPoint(w.width + 5.0f, menuButton->getPositionY())));
    }
    if (shareButton != nullptr) {
        shareButton->runAction(slide(0.1f, kite::KTPoint(-5.0f, shareButton->getPositionY())));
    }
    // A slide or a pulse may still run on the bar and would pull against its way out.
    resourceBar->stopAllActions();
    resourceBar->runAction(
        slide(0.1f, kite::KTPoint(w.width / 2.0f, w.height + resourceBar->getContentSize().height)));
}

// Called when flying gold has faded at the bar. The gold itself was added in payRewards; only the
// number catches up here. It can gain a digit, so the bar is laid out again before it pulses.
void MultiplayerEndScene::updateGold(kite::KTNode*)
{
    if (!prizePoolClaimed) {
        resourceLabel->setValue(PlayerProfile::sharedInstance()->getGold());
    }
    updateResourceBar(true);
    resourceBar->runAction(pulse());
}

// --- Share picture ---------------------------------------------------------------------------

std::string MultiplayerEndScene::createShareFilename() const
{
    return shareFilenameAt(std::time(nullptr));
}

// The time is a parameter, so that a name can be made for a given moment and not just for now. The
// stamp is local time down to the minute, so two pictures of the same minute share a name. With a
// four-digit year it takes 13 characters and fits the buffer.
std::string MultiplayerEndScene::shareFilenameAt(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d_%H%M", &local);
    return std::string("Ashvale_") + stamp + ".jpg";
}

void MultiplayerEndScene::enableMenuButton(kite::KTNode* node)
{
    // The callback delivers a plain node; the cast makes this do nothing for a node that is not a
    // button.
    if (auto* button = dynamic_cast<MenuButton*>(node)) {
        button->setIsEnabled(true);
    }
}

void MultiplayerEndScene::onShareButtonClicked(MenuButton* button)
{
    if (!localPlayerWon()) {
        return;
    }
    if (button != nullptr) {
        // Locked for a second, so that a double tap does not save and share the picture twice.
        button->setIsEnabled(false);
        button->runAction(delayed(1.0f, kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(
                                                                            &MultiplayerEndScene::enableMenuButton))));
    }
    MultiplayerShareScene* picture =
        MultiplayerShareScene::create(match->getMatchIdentifier(), winner, loser, goldPot);
    if (picture == nullptr) {
        return;
    }
    const kite::KTSize size = picture->getContentSize();
    kite::KTRenderTexture* texture =
        kite::KTRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    // The share scene is not put on stage: visit draws it once, between begin and end, into a
    // texture of its own size.
    texture->begin();
    picture->visit();
    texture->end();
    // The answer comes on a later frame: the screen stays alive until it has.
    retain();
    qvutil::Framework::saveToGallery(texture, qvutil::Language::getString("T_APPNAME"), createShareFilename(),
                                     [this](bool success, std::string path) {
                                         // Must come before the release, which may destroy this
                                         // scene.
                                         shareGalleryPic(success, path);
                                         release();
                                     });
}

void MultiplayerEndScene::shareGalleryPic(bool success, const std::string& path)
{
    // Without a saved picture there is no path to hand on, so nothing is shared.
    if (!success) {
        return;
    }
    PauseOverlay::setIgnoreFlag(true);
    // Fills the enemy parameter of the text; it is empty when there is no opponent object.
    const std::string enemy = loser != nullptr ? loser->getName() : std::string();
    // The game has no web address of its own to send along; the picture and the text speak for it.
    const std::string text =
        qvutil::Language::getStringWithParams("T_MULTIPLAYER_SHARE_TEXT", "enemy", enemy.c_str(), nullptr);
    qvutil::Framework::share(qvutil::Language::getString("T_MULTIPLAYER_SHARE_TEXT_HEADLINE"), text, path);
}

} // namespace ashvale
