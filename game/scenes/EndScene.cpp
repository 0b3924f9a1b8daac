/*
 * Shows a finished match's result and plays its rewards as a show. init computes and saves the
 * rewards first, so the animation moves only display copies of the totals. Mission plates drop one
 * at a time and put their experience into pendingXp, updateXP carries it into xp and the bullet
 * bar, stars and ranks reached on the way add to goldToAdd, and countGold carries that into gold.
 * platesDone and xpIdle tell when animationFinished may swap the skip button for the buttons that
 * leave the screen. skip cuts the show short and goes to its end state.
 */
#include "game/scenes/EndScene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTLayerGradient.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Language.h"
#include "framework/extensions/KTActionSuicide.h"
#include "framework/services/dialog/DialogManager.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaAction.h"
#include "game/model/LevelData.h"
#include "game/model/CampaignData.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/match/GameScene.h"
#include "game/profile/Achievements.h"
#include "game/ui/FacebookLikeNode.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/Quests.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/PlatformUtils.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ClipNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/KTPhysicSprite.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

constexpr int kEventPopupShown = 94;
constexpr int kEventPopupHidden = 95;
// The smallest positive normal float: shorter than any frame as an interval, yet above zero, so
// updateXP can tell it from the -1 that stands for the end of the count.
constexpr float kEveryFrame = std::numeric_limits<float>::min();
constexpr float kSlideTime = 0.4f;
// Distance from the top of the window to the tops of the side buttons: the side containers' origin
// rests at the window's centre, so half the height less 55 is 55 below the edge.
constexpr float kButtonTop = 55.0f;
// Plate width for which the star offsets are given. A plate 314 wide gets the factor 0.5, which
// puts star 0 at x 108 and the next one 24.75 further right.
constexpr float kPlateScale = 628.0f;
// The rank frames are drawn at the size of the menus' insignia; on this screen the plate is the
// upper panel's centre piece.
constexpr float kRankPlateSize = 2.0f;
// Widest headline text, as a share of the upper panel.
constexpr float kHeadlineWidth = 0.9f;
// Between the experience's name and its number.
constexpr float kXpCaptionGap = 8.0f;

// A sprite of a frame; a missing frame is logged and drawn as nothing rather than failing the screen.
kite::KTSprite* frameSprite(const char* name)
{
    if (kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(name)) {
        return sprite;
    }
    kite::KTLog("EndScene: sprite frame %s is missing", name);
    return kite::KTSprite::create();
}

// A missing frame measures zero by zero, without a log line, so offsets computed from it collapse
// to nothing.
kite::KTSize frameSize(const char* name)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    return frame != nullptr ? frame->getOriginalSize() : kite::KTSize(0.0f, 0.0f);
}

// Falls back to an initialised sprite without a picture, so callers can tag, place and throw the
// result without a null test.
KTPhysicSprite* physicSprite(const char* name)
{
    if (KTPhysicSprite* sprite = KTPhysicSprite::spriteWithSpriteFrameName(name)) {
        return sprite;
    }
    kite::KTLog("EndScene: sprite frame %s is missing", name);
    auto* sprite = new KTPhysicSprite();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

// Adds the sprite's colour to what is behind it. Black adds nothing, which is why the rank effects
// fade by tinting to and from black.
const kite::ktBlendFunc kAdditive = {GL_ONE, GL_ONE};

// Takes the steps as a brace list of any length and gathers them in the KTArray that create
// accepts. The result is typed as a finite action, so wobbleNode has to cast it to an interval
// action.
kite::KTFiniteTimeAction* sequence(std::initializer_list<kite::KTFiniteTimeAction*> steps)
{
    kite::KTArray* list = kite::KTArray::create();
    for (kite::KTFiniteTimeAction* step : steps) {
        list->addObject(step);
    }
    return kite::KTSequence::create(list);
}

// Atlas digits drawn between pixels come out blurred: the node's lower left corner is moved onto
// the pixel grid, given where its parent's origin rests on the screen.
void keepOnPixels(kite::KTNode* node, const kite::KTPoint& parentOrigin)
{
    // Works on the lower left corner, since an anchor may fall between pixels. With a scale factor
    // of 2 and a corner at x 10.3, round(20.6) / 2 gives 10.5 and the node moves right by 0.2.
    // Neither the node's own scale nor its parent's is taken into account, so both are expected to
    // be 1.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    const kite::KTSize& size = node->getContentSize();
    const kite::KTPoint& anchor = node->getAnchorPoint();
    const float x = parentOrigin.x + node->getPositionX() - anchor.x * size.width;
    const float y = parentOrigin.y + node->getPositionY() - anchor.y * size.height;
    node->setPosition(kite::KTPoint(node->getPositionX() + std::round(x * scale) / scale - x,
                                    node->getPositionY() + std::round(y * scale) / scale - y));
}

// Where the upper container's origin rests once the frame has shut.
kite::KTPoint upperOrigin(const kite::KTSize& window)
{
    // The container is anchored at its middle, has the window's size and rests at (width, 0.85
    // height); half a window less on both axes gives this point. A changed rest position in
    // buildLayout and stopShake has to be followed here, or the digits leave the pixel grid.
    return kite::KTPoint(window.width / 2.0f, 0.35f * window.height);
}

} // namespace

EndScene::EndScene()
{
    // Holds until computeRewards copies the settings the match was started with.
    startSettings.gameMode = GAME_MODE_ONLINE;
}

EndScene::~EndScene()
{
    // Each of these nodes was retained once when it was built, apart from its parent's hold. The
    // null test covers a screen that create deletes because init failed before buildLayout.
    for (kite::KTObject* node : std::initializer_list<kite::KTObject*>{
             upperMiddle, lowerMiddle, leftSide, rightSide, numberBackground, rankPlate, goldIcon, barEdgeRight,
             barEdgeLeft, barMiddle, upperContainer, lowerContainer, leftContainer, rightContainer, resourceBar,
             xpNumber, xpCaption, goldNumber, goldToAddNumber, bulletClip, nextButton, menuButton, skipButton}) {
        if (node != nullptr) {
            node->release();
        }
    }
    // Pairs with the retain of each map entry in computeRewards.
    for (auto& entry : missions) {
        entry.second->release();
    }
    // A plate is retained once when queued and sits in one of the two lists at a time, since
    // displayNextItem and skip move it from pending to shown. Releasing both lists therefore
    // releases each plate once.
    for (MissionLog* plate : pendingPlates) {
        plate->release();
    }
    for (MissionLog* plate : shownPlates) {
        plate->release();
    }
    stopCounterSound(xpCounterSound);
    stopCounterSound(goldCounterSound);
    if (controlHandler != nullptr) {
        controlHandler->setActive(false);
        controlHandler->onStop();
        controlHandler->release();
    }
}

EndScene* EndScene::create(GameScene* gameScene, bool lost)
{
    auto* scene = new EndScene();
    if (!scene->init(gameScene, lost)) {
        // Not autoreleased yet, so a screen whose init failed is deleted outright.
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool EndScene::init(GameScene* gameScene, bool lostMatch)
{
    if (!KTScene::init() || gameScene == nullptr) {
        return false;
    }
    lost = lostMatch;
    // The rewards come first: the layout reads xp, bar, levelId, perfect and missions, which
    // computeRewards sets.
    buildLayout(computeRewards(gameScene));
    // lost is tested anew because computeRewards may have replaced the caller's verdict with that
    // of the reward rules. The unlocked ids are kept for popEndScene, which hands them to the
    // menu's loading scene.
    if (!lost) {
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        const MissionRewards::Unlocks unlocks = MissionRewards::unlockAfterWin(profile, levelId);
        unlockedCampaignId = unlocks.campaignId;
        unlockedLevelId = unlocks.levelId;
        profile->save();
    }
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_close", 0.15f);
    setupController();
    return true;
}

// Collects the match's figures, has MissionRewards judge them and stores the outcome at once.
// Returns the experience earned by the match itself, which queuePlates puts on the kill plate; the
// other results go into members.
int EndScene::computeRewards(GameScene* gameScene)
{
    MissionRewards::Input input;
    input.lost = lost;
    input.xp = gameScene->loadXp();
    input.gold = gameScene->loadGold();
    // The totals from before the reward: the screen counts up from these.
    xp = input.xp;
    gold = input.gold;
    MissionManager* manager = MissionManager::sharedInstance();
    missions = manager->getMissions();
    // The map holds bare pointers, so the screen keeps its own reference to each mission for the
    // plates it builds later.
    for (auto& entry : missions) {
        entry.second->retain();
    }
    levelId = gameScene->getLevelId();
    tutorial = gameScene->isTutorial();
    startSettings = gameScene->getStartSettings();
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    input.tutorial = tutorial;
    // Both flags must be read before recordFinishedLevel is called for this level below, since the
    // rewards depend on how it stood before this match.
    input.finishedBefore = profile->hasFinishedLevel(levelId);
    input.perfectBefore = profile->hasPerfectlyFinishedLevel(levelId);
    // A match that has ended is not to be resumed, so its savegame goes.
    if (Utility::isSavegameAvailable(levelId, 0)) {
        Utility::removeSavegame(levelId, 0);
    }
    input.matchXp = gameScene->getXp();
    input.localGold = gameScene->getLocalGold();
    input.medalXPOverride = manager->getMedalXPOverride();
    const MissionRewards::Result result = MissionRewards::compute(input, missions);
    lost = result.lost;
    perfect = result.perfect;
    medalXp = result.medalXp;
    goldToAdd = result.goldToAdd;
    // The full sum is saved here, so leaving early or skipping does not change what the player
    // gets. starGold is kept in no member, because the animation adds star gold to goldToAdd
    // itself as the stars are reached.
    gameScene->saveNewXPAndGold(result.total, gold + result.starGold + goldToAdd, true);
    PlatformUtils::updateLiveTiles();
    if (!lost) {
        MissionRewards::recordFinishedLevel(profile, levelId, perfect, input.finishedBefore);
    }
    Achievements::onFinishMap(gameScene, !lost);
    Quests::onMissionFinished(!lost, perfect, tutorial);
    kills = gameScene->getKills();
    // Taken from xp, still the old total, so that the bar starts where the player stood before the
    // match.
    bar = MissionRewards::displayBar(xp);
    return result.matchXp;
}

// Neighbours overlap, as the step is 0.675 of a bullet's width, and the row starts ten steps left
// of the container's origin. With a width of 40 the step is 27: bullet 0 stands at x -270 and
// bullet 10 at 0.
kite::KTPoint EndScene::bulletPosition(int index) const
{
    const float bw = frameSize("xpBullet").width;
    return kite::KTPoint(bw * 0.675f * static_cast<float>(index) - 10.0f * bw * 0.675f, 1.25f * static_cast<float>(unit));
}

// Builds everything at its resting place, measures and aligns it there, and only then pushes the
// containers one window away to slide back in. rankPlate has to exist before buildHeadline, which
// measures it, and the buttons and the plate queue before the delayed displayNextItem runs.
void EndScene::buildLayout(int matchXp)
{
    const kite::KTSize w = winSize();
    kite::KTNode** containers[] = {&upperContainer, &lowerContainer, &leftContainer, &rightContainer};
    // Anchored at the middle, a container at (width, height) has its origin at the window's
    // centre, and one at (width, 0.85 height) has it at (width / 2, 0.35 height). Children are
    // placed from those origins, so x 0 is the middle of the window. stopShake repeats these
    // positions and must match them.
    const kite::KTPoint rest[] = {kite::KTPoint(w.width, 0.85f * w.height),
                                  kite::KTPoint(w.width, 0.85f * w.height + 1.0f), kite::KTPoint(w.width, w.height),
                                  kite::KTPoint(w.width, w.height)};
    for (int i = 0; i < 4; ++i) {
        kite::KTNode* node = kite::KTNode::create();
        node->setContentSize(w);
        node->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        node->setPosition(rest[i]);
        node->retain();
        *containers[i] = node;
    }

    // One picture serves both sides, mirrored for the left. Each panel is anchored on the edge
    // that meets the centre piece, so scaling widens it outwards.
    leftSide = frameSprite("menuBackgroundright");
    leftSide->setFlipX(true);
    leftSide->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    rightSide = frameSprite("menuBackgroundright");
    rightSide->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    upperMiddle = frameSprite("menuBackgroundMiddleUpper");
    upperMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    lowerMiddle = frameSprite("menuBackgroundMiddleLower");
    lowerMiddle->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    const float mw = upperMiddle->getContentSize().width;
    for (kite::KTSprite* side : {leftSide, rightSide}) {
        const float sw = side->getContentSize().width;
        // Stretches a side to fill what the centre piece leaves: a window of 1000 with a centre of
        // 600 and a side of 100 gives 200 / 100 = 2. The scale does not go below 1, and a missing
        // frame of width 0 keeps 1.
        side->setScale(sw > 0.0f ? std::max((w.width - mw) / 2.0f / sw, 1.0f) : 1.0f);
    }
    for (kite::KTSprite* piece : {leftSide, rightSide, upperMiddle, lowerMiddle}) {
        piece->retain();
        // Panels at 8, shading at 9 and containers at 10: plates and buttons stay in front of
        // both.
        addChild(piece, 8);
    }

    // The menus' shading of the top and bottom, faded in over the panels.
    edgeShade = EdgeShade::add(this, w, 9);
    for (kite::KTLayerGradient* band : {edgeShade.top, edgeShade.bottom}) {
        if (band != nullptr) {
            band->setOpacity(0);
            band->runAction(kite::KTFadeTo::create(1.0f, 255));
        }
    }

    // A tenth of the window's height cut to a whole number, 76 for a height of 768. Many vertical
    // offsets are multiples of it, so it must be set before bulletPosition or placeRankSprite is
    // used.
    unit = static_cast<int>(0.1f * w.height);
    rankPlate = createRankPlate(3);
    rankPlate->retain();
    buildHeadline();

    // Empty slots lie at order 0 and filled bullets at 5, so a bullet covers its slot once earned.
    for (int k = 0; k < kBulletCount; ++k) {
        kite::KTSprite* empty = frameSprite("xpBulletEmpty");
        empty->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        empty->setPosition(bulletPosition(k));
        upperContainer->addChild(empty);
    }
    const float bh = frameSize("xpBullet").height;
    bulletClip = ClipNode::createWithSize(w);
    bulletClip->retain();
    // The lower edge sits a tenth of a bullet above the row, and updateXPBar ends its rising
    // bullets at -0.1 of their height in here. The two cancel but for the truncation, so they stop
    // level with bulletPosition.
    bulletClip->setPosition(kite::KTPoint(-w.width / 2.0f, 0.1f * std::trunc(bh) + 1.25f * static_cast<float>(unit)));
    upperContainer->addChild(bulletClip, 5);

    xpNumber = NumberLabel::create("gfx/numbers4.PNG", "");
    xpNumber->retain();
    xpNumber->setColor(kite::ktColor3B{255, 255, 255});
    xpNumber->setPosition(kite::KTPoint(0.0f, std::trunc(bh) - 0.8f * static_cast<float>(unit)));
    xpNumber->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    xpNumber->setValue(xp);
    // Follows setValue because the alignment uses the label's size, and comes before the caption
    // and the background, which are placed from the aligned number.
    keepOnPixels(xpNumber, upperOrigin(w));
    upperContainer->addChild(xpNumber, 1);
    // The number is the player's experience: named beside it.
    xpCaption = kite::KTLabelTTF::create(qvutil::Language::getString("T_ENDSCREEN_XP").c_str(),
                                         LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                         static_cast<float>(LanguageConfig::getFontSize(1)));
    xpCaption->retain();
    xpCaption->setColor(kite::ktColor3B{232, 226, 204});
    xpCaption->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    upperContainer->addChild(xpCaption, 1);
    placeXpCaption();
    numberBackground = frameSprite("numberBackground");
    numberBackground->retain();
    numberBackground->setPosition(
        kite::KTPoint(xpNumber->getPositionX(), xpNumber->getPositionY() + xpNumber->getContentSize().height / 2.0f));
    const float nbw = numberBackground->getContentSize().width;
    // 1.6 times the width of the number shown at the start, but not smaller than the picture
    // itself. It is not resized as the count goes up.
    numberBackground->setScale(nbw > 0.0f ? std::max(1.6f * xpNumber->getContentSize().width / nbw, 1.0f) : 1.0f);
    numberBackground->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    upperContainer->addChild(numberBackground);

    const int filled = MissionRewards::filledBullets(xp, bar, kBulletCount);
    // Bullets already earned appear without animation. filledBullets counts those drawn, so
    // updateXPBar goes on from there, and the tag lets resetXPBar and skip find them again.
    for (int k = filledBullets; k < filled; ++k) {
        ++filledBullets;
        KTPhysicSprite* bullet = physicSprite("xpBullet");
        bullet->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        bullet->setPosition(bulletPosition(k));
        bullet->setTag(kTagFilledBullet);
        upperContainer->addChild(bullet, 5);
    }

    queuePlates(matchXp);

    addChild(leftContainer, 10);
    addChild(rightContainer, 10);
    addChild(lowerContainer, 10);
    addChild(upperContainer, 10);

    buildButtons();
    buildResourceBar();

    // The panels shut in 0.4 s, the sides hold for 0.3 s and take 1.0 s to part, 1.7 s in all, so
    // the first plate drops when the opening is over.
    runAction(sequence({kite::KTDelayTime::create(2.0f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::displayNextItem))}));

    // Each container is put one window off its rest and moved back by the same distance, so it
    // ends where the layout placed it. The lower one's arrival starts the shake; the right one's
    // arrival calls addBackground while the sides are still closed.
    upperContainer->setPositionY(upperContainer->getPositionY() + w.height);
    lowerContainer->setPositionY(lowerContainer->getPositionY() - w.height);
    leftContainer->setPositionX(leftContainer->getPositionX() - w.width);
    rightContainer->setPositionX(rightContainer->getPositionX() + w.width);
    upperContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(0.0f, -w.height)));
    lowerContainer->runAction(
        sequence({kite::KTMoveBy::create(kSlideTime, kite::KTPoint(0.0f, w.height)),
                  kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::shakeVertical))}));
    leftContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(w.width, 0.0f)));
    rightContainer->runAction(
        sequence({kite::KTMoveBy::create(kSlideTime, kite::KTPoint(-w.width, 0.0f)),
                  kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::addBackground))}));

    // The centre pieces are children of the scene and not of the containers, so they are set to
    // the containers' origins by hand, for the first frame here and then in update.
    upperMiddle->setPosition(upperContainer->getPosition() - kite::KTPoint(w.width / 2.0f, w.height / 2.0f));
    lowerMiddle->setPosition(lowerContainer->getPosition() - kite::KTPoint(w.width / 2.0f, w.height / 2.0f));
    leftSide->setPosition(kite::KTPoint(leftContainer->getPositionX() - mw / 2.0f - w.width / 2.0f,
                                        leftContainer->getPositionY() - w.height / 2.0f));
    rightSide->setPosition(kite::KTPoint(rightContainer->getPositionX() + mw / 2.0f - w.width / 2.0f,
                                         rightContainer->getPositionY() - w.height / 2.0f));
    const float sideMove[] = {w.width, -w.width};
    kite::KTSprite* sides[] = {leftSide, rightSide};
    for (int i = 0; i < 2; ++i) {
        // The sides close together with the containers, hold while the background is put in, then
        // leave the way they came. The centre pieces stay.
        sides[i]->runAction(sequence(
            {kite::KTMoveBy::create(kSlideTime, kite::KTPoint(sideMove[i], 0.0f)), kite::KTDelayTime::create(0.3f),
             kite::KTEaseSineIn::create(kite::KTMoveBy::create(1.0f, kite::KTPoint(-sideMove[i], 0.0f)))}));
    }
    scheduleUpdate();
}

// Shared by the rank plate and the sprites of the rank-up effect, so that they lie over one
// another. With a height of 768 and a unit of 76 the top edge is at 460.8 - 19 = 441.8; a frame
// 100 high, drawn at double size, gets its centre at 341.8.
void EndScene::placeRankSprite(kite::KTSprite* sprite) const
{
    const kite::KTSize w = winSize();
    sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    sprite->setScale(kRankPlateSize);
    // The plate's top edge stays where the layout puts it, below the resource bar.
    sprite->setPosition(kite::KTPoint(0.0f, 0.6f * w.height - 0.25f * static_cast<float>(unit) -
                                                kRankPlateSize * sprite->getContentSize().height / 2.0f));
}

// Runs after createRankPlate, whose plate sets the upper limit of the room. An unknown level
// yields an empty name; its label is still made, but hidden and given no height.
void EndScene::buildHeadline()
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const std::string name = level != nullptr ? qvutil::Language::getString(level->getNameMacro()) : std::string();
    const std::string outcome =
        qvutil::Language::getString(lost ? "T_MULTIPLAYER_ENDSCREEN_LOST" : "T_MULTIPLAYER_ENDSCREEN_WON");
    const float room = kHeadlineWidth * upperMiddle->getContentSize().width;
    auto line = [this, room](const std::string& text, int size, const kite::ktColor3B& colour) {
        kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                          static_cast<float>(LanguageConfig::getFontSize(size)));
        label->setColor(colour);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        // Long texts are shrunk to the room and short ones left alone: 600 wide in a room of 450
        // gives 0.75. A panel without a picture makes the room 0, and then the text keeps its
        // size.
        const float width = label->getContentSize().width;
        if (width > room && room > 0.0f) {
            label->setScale(room / width);
        }
        upperContainer->addChild(label, 2);
        return label;
    };
    // Between the top of the experience bar and the foot of the rank plate, the mission name below
    // the outcome, with equal room around both lines whatever the language's font makes their height.
    const float barTop = bulletPosition(0).y + frameSize("xpBullet").height;
    const float plateFoot = rankPlate->getPositionY() - kRankPlateSize * rankPlate->getContentSize().height / 2.0f;
    outcomeLabel = line(outcome, 15, lost ? kite::ktColor3B{235, 110, 90} : kite::ktColor3B{255, 214, 90});
    missionNameLabel = line(name, 13, kite::ktColor3B{235, 230, 215});
    missionNameLabel->setVisible(!name.empty());
    // boundingBox, unlike getContentSize, includes the scale given to a long line.
    const float outcomeHeight = outcomeLabel->boundingBox().size.height;
    const float nameHeight = name.empty() ? 0.0f : missionNameLabel->boundingBox().size.height;
    // Two lines leave three gaps, one line leaves two. With 100 between bar and plate, an outcome
    // 40 high and a name 30 high, the gap is 10: the name is centred 25 above the bar and the
    // outcome 70, which leaves 10 under the plate. Lines that do not fit get no gap instead of a
    // negative one.
    const float gap = std::max(0.0f, (plateFoot - barTop - outcomeHeight - nameHeight) / (name.empty() ? 2.0f : 3.0f));
    const float nameCentre = barTop + gap + nameHeight / 2.0f;
    missionNameLabel->setPosition(kite::KTPoint(0.0f, nameCentre));
    outcomeLabel->setPosition(kite::KTPoint(0.0f, nameCentre + nameHeight / 2.0f + (name.empty() ? 0.0f : gap) +
                                                      outcomeHeight / 2.0f));
}

// The plate belongs to upperContainer. A caller that stores it in rankPlate must retain it as
// well, because a later swap removes it from its parent and then releases it.
kite::KTSprite* EndScene::createRankPlate(int z)
{
    kite::KTSprite* plate = frameSprite(PLAYER_RANK_IDENTIFIERS[std::clamp(bar.rank, 0, 6)]);
    placeRankSprite(plate);
    upperContainer->addChild(plate, z);
    // The stars are the plate's children: they take its scale, so they are placed unscaled.
    const float s = plate->getContentSize().width / kPlateScale;
    const std::string starFrame = Utility::getStarSpriteNameForRank(bar.rank);
    // stars counts from zero: 0 draws one star and 4 draws five, the last at 216 + 4 * 49.5 = 414
    // on a plate 628 wide.
    for (int k = 0; k <= bar.stars; ++k) {
        kite::KTSprite* star = frameSprite(starFrame.c_str());
        star->setPosition(kite::KTPoint((216.0f + 49.5f * static_cast<float>(k)) * s, 101.0f * s));
        plate->addChild(star, 1);
    }
    return plate;
}

// displayNextItem takes plates from the back, so they are queued in reverse: the kill plate,
// queued last, drops first, and the box of a perfect match, queued first, drops last.
void EndScene::queuePlates(int matchXp)
{
    const float u = static_cast<float>(unit);
    // A plate that could not be made is left out. The experience stored on a plate is what
    // showItemAnimation adds once it has landed.
    auto queue = [this, u](MissionLog* plate, int plateXp) {
        if (plate == nullptr) {
            return;
        }
        plate->retain();
        plate->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
        plate->setPosition(kite::KTPoint(0.0f, -u));
        plate->setXp(plateXp);
        pendingPlates.push_back(plate);
    };
    if (perfect) {
        queue(MissionLog::createSingleMissionBox(Utility::getLanguageString("T_TUTORIAL_ENDSCREEN_2"), true, true,
                                                 missions),
              medalXp);
    }
    for (int id : MissionRewards::plateOrder(missions, lost)) {
        ScriptMission* mission = missions[id];
        MissionLog* plate = MissionLog::createSingleMissionBox(mission, missions);
        // The status stays hidden until the plate lands and showItemAnimation reveals it.
        if (plate != nullptr) {
            plate->hideMissionStatus();
        }
        // A mission that was not accomplished still gets its plate, worth nothing.
        queue(plate, mission->getStatus() == SCRIPT_MISSION_ACCOMPLISHED ? mission->getXp() : 0);
    }
    const std::string killText =
        qvutil::Language::getStringWithParams(std::string("T_ENDSCREEN_KILLS"), {{"NR", std::to_string(kills)}});
    queue(MissionLog::createSingleMissionBox(killText, false, false, missions), matchXp);
}

void EndScene::buildButtons()
{
    const kite::KTSize w = winSize();
    const float border = PlayerProfile::sharedInstance()->getButtonBorderLR();
    struct Icon {
        const char* normal;
        const char* pressed;
        float dx;
        float scale;
    };
    // Builds an edge tab hung by its outer top corner, so its x is where the tab meets the
    // window's side. The icon is scaled and shifted on its own. The reference taken here is
    // released by the destructor.
    auto make = [this](bool right, const Icon& icon, const char* hint, SEL_MenuButton handler) {
        MenuButtonSprite* button =
            right ? MenuButtonSprite::createWithFrame("ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", this,
                                                      handler)
                  : MenuButtonSprite::createWithFrame("ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", this,
                                                      handler);
        SpriteFrameComponent* component =
            SpriteFrameComponent::createFromSpriteFrameName(button, 0, icon.normal, icon.pressed, icon.normal);
        if (kite::KTSprite* sprite = component->getSprite()) {
            sprite->setScale(icon.scale);
            sprite->setPositionX(sprite->getPositionX() + icon.dx);
        }
        button->addButtonComponent(component);
        button->setHintKey(hint);
        button->setIgnoresBlockedUI(true);
        button->setAnchorPoint(kite::KTPoint(right ? 1.0f : 0.0f, 1.0f));
        button->retain();
        return button;
    };
    skipButton = make(true, {"IconSkip", "IconSkipPressed", kEdgeTabIconShift, 1.0f}, "T_HINT_SKIP_COUNT",
                      static_cast<SEL_MenuButton>(&EndScene::onSkipClicked));
    skipButton->setPosition(kite::KTPoint(w.width / 2.0f - border, w.height / 2.0f - kButtonTop));
    rightContainer->addChild(skipButton);
    // After a defeat the same slot holds a restart button, so the animation, focus and controller
    // code treats both cases alike.
    nextButton = lost ? make(true, {"IconRestart", "IconRestartPressed", kEdgeTabIconShift, 0.8f},
                             "T_HINT_RESTART_LEVEL", static_cast<SEL_MenuButton>(&EndScene::onRestartLevelClicked))
                      : make(true, {"IconEndturn", "IconEndturnPressed", kEdgeTabIconShift, 1.0f},
                             "T_HINT_NEXT_LEVEL", static_cast<SEL_MenuButton>(&EndScene::onNextLevelClicked));
    // Starts a whole width beyond the window's edge, and disabled. With a width of 90 and a border
    // of 10, animationFinished moves it left by 100, to 10 inside the edge, where the skip button
    // stood. The menu button mirrors this on the left.
    nextButton->setPosition(
        kite::KTPoint(w.width / 2.0f + nextButton->getContentSize().width, w.height / 2.0f - kButtonTop));
    nextButton->setIsEnabled(false);
    rightContainer->addChild(nextButton);
    menuButton = make(false, {"IconMenu", "IconMenuPressed", -kEdgeTabIconShift, 1.0f}, "T_HINT_BACK_TO_LEVELS",
                      static_cast<SEL_MenuButton>(&EndScene::onBackToMainMenuClicked));
    menuButton->setPosition(
        kite::KTPoint(-w.width / 2.0f - menuButton->getContentSize().width, w.height / 2.0f - kButtonTop));
    menuButton->setIsEnabled(false);
    leftContainer->addChild(menuButton);
    if (tutorial) {
        wobbleNode(nextButton);
    }
    // Focus runs between skip and menu for now; animationFinished links next and menu instead.
    skipButton->setNextFocusLeft(menuButton);
    menuButton->setNextFocusRight(skipButton);
    focusedButton = skipButton;
}

void EndScene::buildResourceBar()
{
    const kite::KTSize w = winSize();
    barMiddle = frameSprite("CurrencyInfoGermanMiddle");
    barMiddle->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    barEdgeLeft = frameSprite("CurrencyInfoGermanEdge");
    barEdgeLeft->setFlipX(true);
    barEdgeLeft->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    barEdgeRight = frameSprite("CurrencyInfoGermanEdge");
    barEdgeRight->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
    resourceBar = kite::KTNode::create();
    resourceBar->retain();
    resourceBar->setContentSize(barMiddle->getContentSize());
    resourceBar->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    resourceBar->setPosition(
        kite::KTPoint(0.0f, 0.65f * w.height - 5.0f - PlayerProfile::sharedInstance()->getButtonBorderUD()));
    upperContainer->addChild(resourceBar);
    goldNumber = NumberLabel::create("gfx/numbers.PNG", "");
    goldToAddNumber = NumberLabel::create("gfx/numbers.PNG", " :");
    for (NumberLabel* label : {goldNumber, goldToAddNumber}) {
        label->retain();
        label->setAnchorPoint(kite::KTPoint(1.0f, 0.05f));
    }
    goldIcon = frameSprite("GoldIcon");
    goldIcon->setScale(0.65f);
    goldIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    for (kite::KTSprite* sprite : {barMiddle, barEdgeLeft, barEdgeRight, goldIcon}) {
        sprite->retain();
        resourceBar->addChild(sprite);
    }
    resourceBar->addChild(goldNumber);
    resourceBar->addChild(goldToAddNumber);
    // Comes last because it lays out the bar through updateResourceBar, which reads the icon, both
    // numbers and the three bar pieces.
    showGoldNumbers(true);
}

// Runs after buildButtons, whose skip button is the first selection. The highlight needs a
// connected controller, while the handler is made in either case.
void EndScene::setupController()
{
    if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
        if (controllers->connected) {
            focusedButton->highlightStart();
        }
    }
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    controlHandler->registerButton(skipButton);
    controlHandler->setSelection(skipButton);
    skipButton->addButtonComponent(new ControllerButtonComponent(skipButton, 'a', false, 0.0f, 0.0f, false, 1.0f));
    // Leads to the same decision as the device's back key, by way of onControllerBackClicked.
    controlHandler->addOnPressCallback(static_cast<qvutil::InputTypes::KeyCodes>(8), this,
                                       static_cast<kite::SEL_CallFunc>(&EndScene::onControllerBackClicked), false);
    controlHandler->setActive(true);
    controlHandler->onStart();
}

// The slide and the shake move the containers alone; copying their origins each frame keeps the
// centre pieces behind the content that belongs on them.
void EndScene::update(float)
{
    const kite::KTSize w = winSize();
    upperMiddle->setPosition(upperContainer->getPosition() - kite::KTPoint(w.width / 2.0f, w.height / 2.0f));
    lowerMiddle->setPosition(lowerContainer->getPosition() - kite::KTPoint(w.width / 2.0f, w.height / 2.0f));
}

void EndScene::onEnter()
{
    // resume and pause make the calls to KTScene::onEnter and onExit, guarded by isRunning, so
    // leaving the scene while a popup has it paused does not run the base exit twice.
    resume();
    qvutil::DialogManager::sharedInstance()->addDelegate(this, "");
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    // Registered here and not in resume: a paused screen must still receive the hidden event that
    // wakes it.
    dispatcher->registerEventReceiver(this, kEventPopupShown, 0);
    dispatcher->registerEventReceiver(this, kEventPopupHidden, 0);
}

void EndScene::onExit()
{
    pause();
    qvutil::DialogManager::sharedInstance()->removeDelegate(this, "");
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void EndScene::pause()
{
    // A second popup event finds the screen stopped already and changes nothing.
    if (!isRunning()) {
        return;
    }
    stopControlHandler();
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    // The counters' looping sounds hold with the frozen screen.
    for (qvutil::AudioPlayer* player : {xpCounterSound, goldCounterSound}) {
        // Only a playing sound is held, and resume wakes only a paused one, so a sound that has
        // not begun is left as it is.
        if (player != nullptr && player->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING) {
            player->pause();
        }
    }
    frozen = true;
    // The base exit serves as a freeze while the scene stays in place. Afterwards isRunning is
    // false, which resume relies on.
    KTScene::onExit();
}

void EndScene::resume()
{
    if (isRunning()) {
        return;
    }
    KTScene::onEnter();
    frozen = false;
    startControlHandler();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    director->getTouchDispatcher()->setIsMultiTouchEnabled(false);
    for (qvutil::AudioPlayer* player : {xpCounterSound, goldCounterSound}) {
        if (player != nullptr && player->getCurrentState() == qvutil::AudioPlayer::STATE_PAUSED) {
            player->resume();
        }
    }
}

void EndScene::startControlHandler()
{
    // Also given to the like popup as a callback, as is stopControlHandler, so both have to stay
    // without arguments.
    if (controlHandler != nullptr) {
        controlHandler->setActive(true);
        controlHandler->onStart();
    }
}

void EndScene::stopControlHandler()
{
    if (controlHandler != nullptr) {
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
}

void EndScene::handleEvent(const Message& message)
{
    if (message.getEventID() == kEventPopupShown) {
        pause();
    } else if (message.getEventID() == kEventPopupHidden) {
        resume();
    }
}

void EndScene::keyBackClicked()
{
    // An open popup gets the key first. While the show runs the skip button is the enabled one,
    // later the menu button; after disableAllButtons neither is, and the key does nothing.
    if (NotificationManager::sharedInstance()->handleBackKey()) {
        return;
    }
    if (skipButton != nullptr && skipButton->getIsEnabled()) {
        onSkipClicked(skipButton);
    } else if (menuButton != nullptr && menuButton->getIsEnabled()) {
        onBackToMainMenuClicked(menuButton);
    }
}

void EndScene::onControllerBackClicked() { keyBackClicked(); }

// Gives back the controller block that requestDialog took when the dialog was accepted.
void EndScene::onDialogButtonClicked(const std::string&, int) { Utility::decrementControllerBlockCount(); }

void EndScene::disableAllButtons()
{
    // Called first by the three ways out, so that a second press or the back key cannot start
    // another scene change.
    for (MenuButton* button : {nextButton, menuButton, skipButton}) {
        if (button != nullptr) {
            button->setIsEnabled(false);
        }
    }
}

void EndScene::wobbleNode(kite::KTNode* node)
{
    // One breath lasts 1.5 s: down to 0.88 of the size and half opacity, then back. The cast is
    // needed because the helper returns a finite action and KTRepeatForever takes an interval
    // action, which a sequence is.
    node->runAction(kite::KTRepeatForever::create(static_cast<kite::KTActionInterval*>(sequence(
        {kite::KTEaseSineIn::create(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.75f, 0.88f),
                                                                        kite::KTFadeTo::create(0.75f, 128))),
         kite::KTEaseSineOut::create(kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.75f, 1.0f),
                                                                         kite::KTFadeTo::create(0.75f, 255)))}))));
}

void EndScene::onNextLevelClicked(MenuButton*)
{
    disableAllButtons();
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    // With levelIds 4, 5, 6 a finished 5 leads to 6. The last level, a level missing from the list
    // and an unknown level or campaign leave -1, which sends the player back to the menu.
    int next = -1;
    if (campaign != nullptr) {
        const std::vector<int32_t>& ids = campaign->levelIds;
        auto at = std::find(ids.begin(), ids.end(), levelId);
        if (at != ids.end() && at + 1 != ids.end()) {
            next = *(at + 1);
        }
    }
    if (next < 0) {
        onBackToMainMenuClicked(nullptr);
        return;
    }
    // Only mode and faction carry over to the next level; a restart passes startSettings whole.
    StartSettings settings;
    settings.gameMode = startSettings.gameMode;
    settings.faction = startSettings.faction;
    kite::KTScene* loading = SceneLinks::loadingGame ? SceneLinks::loadingGame(next, settings, false) : nullptr;
    if (loading != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(
            kite::KTTransitionFade::create(1.0f, loading, kite::ktColor3B{0, 0, 0}));
    }
}

void EndScene::onRestartLevelClicked(MenuButton*)
{
    disableAllButtons();
    SoundSystem* sound = SoundSystem::sharedInstance();
    // Only the result music is faded here; another loop is left playing.
    if (sound->isBackgroundLoopPlaying("music_game_won") || sound->isBackgroundLoopPlaying("music_game_lost")) {
        sound->fadeOutBackgroundLoop(1.3f);
    }
    kite::KTScene* loading = SceneLinks::loadingGame ? SceneLinks::loadingGame(levelId, startSettings, false) : nullptr;
    if (loading != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(
            kite::KTTransitionFade::create(1.0f, loading, kite::ktColor3B{0, 0, 0}));
    }
}

void EndScene::onBackToMainMenuClicked(MenuButton*)
{
    disableAllButtons();
    const kite::KTSize w = winSize();
    // The slide out takes 0.4 s, so the scene changes 0.1 s after the panels have gone. The button
    // argument is not used, which lets onNextLevelClicked pass null.
    runAction(sequence({kite::KTDelayTime::create(0.5f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::popEndScene))}));
    upperContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(0.0f, w.height)));
    lowerContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(0.0f, -w.height)));
    leftContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(-w.width, 0.0f)));
    rightContainer->runAction(kite::KTMoveBy::create(kSlideTime, kite::KTPoint(w.width, 0.0f)));
    SoundSystem::sharedInstance()->playSound("sfx_popup_switch");
}

void EndScene::popEndScene()
{
    if (!SceneLinks::loadingMenu) {
        return;
    }
    // The ids found by unlockAfterWin travel on to the menu; after a defeat they still have their
    // initial values.
    kite::KTScene* next = SceneLinks::loadingMenu(GAME_MODE_CAMPAIGN, PlayerProfile::sharedInstance()->getLastPlayedFraction(),
                                                  unlockedCampaignId, unlockedLevelId);
    if (next != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(next);
    }
}

void EndScene::addBackground()
{
    // Called when the side panels have met, so the background comes in while they are closed and
    // is uncovered as they part.
    if (SceneLinks::menuBackground) {
        SceneLinks::menuBackground(this, true, 0, false, false);
    }
}

void EndScene::requestDialog()
{
    // A tutorial or a defeat brings no dialog, and one accepted request is enough for a screen.
    if (dialogRequested || tutorial || lost) {
        return;
    }
    // An accepted dialog blocks the controller until onDialogButtonClicked. When none is to be
    // had, the like popup may take its place, provided the profile asks for it and no popup is up.
    if (qvutil::DialogManager::sharedInstance()->requestDialog(qvutil::DialogRequestType(0), "DialogPool")) {
        dialogRequested = true;
        Utility::incrementControllerBlockCount();
        return;
    }
    if (!PlayerProfile::sharedInstance()->showFacebookLikePopup() ||
        NotificationManager::sharedInstance()->hasActivePopups()) {
        return;
    }
    // The block must be lifted once on each way out: here when the popup cannot be made, otherwise
    // in onFacebookLikeFinished, to which the like node, the cancel button and the back key lead.
    Utility::incrementBlockCount();
    FacebookLikeNode* like =
        FacebookLikeNode::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::onFacebookLikeFinished));
    Popup* popup = Popup::createWithNodeLarge(like);
    if (popup == nullptr) {
        Utility::decrementBlockCount();
        return;
    }
    MenuButtonSprite* cancel =
        popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&EndScene::onFacebookLikeFinished));
    // Lets the popup stop this screen's handler and start it again, so that one set of buttons has
    // the controller at a time.
    popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&EndScene::startControlHandler),
                                  static_cast<kite::SEL_CallFunc>(&EndScene::stopControlHandler));
    popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&EndScene::onFacebookLikeFinished), this);
    const std::vector<MenuButton*> buttons = like != nullptr ? like->getButtons() : std::vector<MenuButton*>();
    if (!buttons.empty() && cancel != nullptr) {
        // The two buttons form a ring: left or right from either one reaches the other.
        buttons.front()->setNextFocusLeft(cancel);
        buttons.front()->setNextFocusRight(cancel);
        cancel->setNextFocusLeft(buttons.front());
        cancel->setNextFocusRight(buttons.front());
        popup->getControlHandler()->setSelection(buttons.front());
    }
    popup->show(true);
}

void EndScene::onFacebookLikeFinished()
{
    Utility::decrementBlockCount();
    PlayerProfile::sharedInstance()->updateLastFacebookLike();
}

void EndScene::removeSprite(kite::KTObject* node)
{
    // Last step of the one-shot effects. The cast is to KTNode, so labels are removed as well as
    // sprites; resetXPBar relies on that for its NumberLabel.
    if (auto* sprite = dynamic_cast<kite::KTNode*>(node)) {
        sprite->removeFromParentAndCleanup(true);
    }
}

void EndScene::stopCounterSound(qvutil::AudioPlayer*& player)
{
    // The pointer comes by reference so that the member itself is cleared: updateXP and countGold
    // make a new player when they find null, and would otherwise go on using a released one.
    if (player != nullptr) {
        player->stop();
        player->release();
        player = nullptr;
    }
}

// ---- the sequence

void EndScene::displayNextItem()
{
    // With no plates left the show ends here if the count is idle; otherwise updateXP calls
    // animationFinished when it has counted the rest.
    if (pendingPlates.empty()) {
        platesDone = true;
        if (xpIdle) {
            animationFinished();
        }
        return;
    }
    MissionLog* plate = pendingPlates.back();
    pendingPlates.pop_back();
    // The plate falls from ten times its size in 0.4 s. Later plates first wait another 0.4 s,
    // which gives the older ones time to move away.
    plate->setOpacity(0);
    plate->setScale(10.0f);
    plate->runAction(sequence(
        {kite::KTDelayTime::create(shownPlates.empty() ? 0.0f : 0.4f),
         kite::KTSpawn::createWithTwoActions(kite::KTEaseSineIn::create(kite::KTScaleTo::create(0.4f, 1.0f)),
                                             kite::KTFadeIn::create(0.4f)),
         kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::showItemAnimation), plate)}));
    lowerContainer->addChild(plate);
    // Called before the new plate joins shownPlates, so only the older ones move. A plate 100 high
    // with a unit of 76 pushes them down by 119.
    moveItemsDown(static_cast<int>(plate->getContentSize().height + 0.25f * static_cast<float>(unit)));
    shownPlates.push_back(plate);
    plate->primaryBoxShine();
    plate->secondaryBoxShine();
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_endscreen_mission_plate", 0.25f);
}

void EndScene::moveItemsDown(int dy)
{
    if (shownPlates.empty()) {
        return;
    }
    SoundSystem::sharedInstance()->playSound("sfx_endscreen_plate_move");
    for (MissionLog* plate : shownPlates) {
        // Opacity doubles as state. 255 marks a plate not yet told to go: it is set to 254, so
        // that another call does not start its fade again, and is gone after 1.5 + 0.5 s. At 0 it
        // is out of sight and no longer moved.
        if (plate->getOpacity() == 255) {
            plate->setOpacity(254);
            plate->runAction(sequence({kite::KTDelayTime::create(1.5f),
                                       kite::KTEaseSineInOut::create(kite::KTFadeOut::create(0.5f))}));
        }
        if (plate->getOpacity() != 0) {
            plate->runAction(kite::KTEaseSineInOut::create(kite::KTMoveTo::create(
                0.5f, kite::KTPoint(plate->getPositionX(), plate->getPositionY() - static_cast<float>(dy)))));
        }
    }
}

void EndScene::showItemAnimation(kite::KTObject* object)
{
    auto* plate = dynamic_cast<MissionLog*>(object);
    if (plate == nullptr) {
        return;
    }
    if (plate->isMission()) {
        plate->showMissionStatusAnimation();
    }
    // Brings the bar up to date before the plate's experience joins what is waiting.
    updateXPBar();
    pendingXp += plate->getXp();
    // A running count picks up the larger pendingXp by itself; an idle one has to be started.
    if (xpIdle) {
        schedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::updateXP), kEveryFrame);
    }
    shake();
    runAction(sequence({kite::KTDelayTime::create(0.1f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::stopShake))}));
    if (!pendingPlates.empty()) {
        runAction(sequence({kite::KTDelayTime::create(1.3f),
                            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::displayNextItem))}));
        return;
    }
    lastPlateShown = true;
    platesDone = true;
    // xpIdle is still true when the count was scheduled just above, so the buttons come in while
    // the last experience is being counted. animationFinished then leaves the gold alone because
    // pendingXp is not 0, and updateXP calls it again at the end.
    if (xpIdle) {
        animationFinished();
    }
}

void EndScene::animationFinished()
{
    // May be called more than once: the first call brings in the buttons, a later one starts the
    // gold count that had to wait for the experience.
    if (buttonsShown) {
        // A count already running is not started twice.
        if (goldToAdd >= 1 && !goldCounting) {
            countGold();
        }
        return;
    }
    buttonsShown = true;
    const float border = PlayerProfile::sharedInstance()->getButtonBorderLR();
    // Skip and next change places, and their enabled flags with them, which also tells
    // keyBackClicked which button to act for.
    skipButton->setIsEnabled(false);
    skipButton->runAction(kite::KTEaseSineIn::create(kite::KTMoveTo::create(
        0.5f, kite::KTPoint(skipButton->getPositionX() + skipButton->getContentSize().width + border,
                            skipButton->getPositionY()))));
    if (nextButton != nullptr) {
        nextButton->setIsEnabled(true);
        nextButton->runAction(kite::KTEaseSineOut::create(kite::KTMoveTo::create(
            0.5f, kite::KTPoint(nextButton->getPositionX() - nextButton->getContentSize().width - border,
                                nextButton->getPositionY()))));
    }
    menuButton->setIsEnabled(true);
    menuButton->runAction(kite::KTEaseSineOut::create(kite::KTMoveTo::create(
        0.5f, kite::KTPoint(menuButton->getPositionX() + menuButton->getContentSize().width + border,
                            menuButton->getPositionY()))));
    if (perfect) {
        runAction(sequence({kite::KTDelayTime::create(0.5f),
                            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::showMedal))}));
    }
    // While experience is still waiting, further stars may add gold, so the gold count starts only
    // once pendingXp is used up.
    if (goldToAdd >= 1 && pendingXp == 0) {
        countGold();
    }
    SoundSystem::sharedInstance()->playSound("sfx_popup_switch");
    for (MenuButton* button : {nextButton, menuButton}) {
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
    nextButton->setNextFocusLeft(menuButton);
    menuButton->setNextFocusRight(nextButton);
    // Until now the handler knew only the skip button. The new ones are registered as they come on
    // screen, and next becomes the selection.
    controlHandler->registerButton(nextButton);
    controlHandler->registerButton(menuButton);
    controlHandler->setSelection(nextButton);
    focusedButton = nextButton;
    if (ControllerManager* controllers = ControllerManager::sharedInstance()) {
        if (controllers->connected) {
            focusedButton->highlightStart();
        }
    }
}

void EndScene::showMedal()
{
    // The flag is spent, so the medal falls once.
    perfect = false;
    const float u = static_cast<float>(unit);
    kite::KTSprite* medal = frameSprite("Medal");
    const kite::KTSize ms = medal->getContentSize();
    medal->setPosition(kite::KTPoint(upperMiddle->getContentSize().width / 2.0f - std::trunc(u / 8.0f) - 0.8f * ms.width,
                                     -u - 0.4f * ms.height));
    medal->setOpacity(0);
    medal->setScale(10.0f);
    lowerContainer->addChild(medal, 50);
    medal->runAction(kite::KTSpawn::createWithTwoActions(kite::KTEaseSineIn::create(kite::KTScaleTo::create(0.3f, 0.8f)),
                                                         kite::KTEaseSineIn::create(kite::KTFadeIn::create(0.15f))));
    // The shake starts after 0.3 s, when the medal's fall ends.
    runAction(sequence({kite::KTDelayTime::create(0.3f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::shake)),
                        kite::KTDelayTime::create(0.2f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::stopShake))}));
    SoundSystem::sharedInstance()->playSound("sfx_endscreen_medal");
}

void EndScene::onSkipClicked(MenuButton*)
{
    const kite::KTSize w = winSize();
    kite::KTLayerColor* flash = kite::KTLayerColor::create(kite::ktColor4B{255, 255, 255, 255}, w.width, w.height);
    flash->setPosition(kite::KTPoint(0.0f, 0.0f));
    flash->setOpacity(0);
    addChild(flash, 1000);
    // The steps run on the flash and not on the scene, because skip stops the scene's own actions
    // and would cut off the fade out. skip runs when the white is at its fullest, which hides the
    // jump; the layer then removes itself.
    flash->runAction(sequence({kite::KTFadeIn::create(0.2f),
                               kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::skip)),
                               kite::KTFadeOut::create(0.2f), qvutil::KTActionSuicide<kite::KTLayerColor>::create()}));
    skipButton->setIsEnabled(false);
}

void EndScene::catchUpStars(bool showGoldToAdd)
{
    // One turn per star reached. With a bar from 100 to 200 and next bounds of 200 to 300 and 300
    // to 400, an xp of 350 takes two turns. Each adds the gold of the star just reached, as
    // starStep has moved bar on by then. The loop also ends when starStep returns false.
    while (xp >= bar.upper && MissionRewards::starStep(bar)) {
        goldToAdd += Utility::getGoldForStars(bar.stars, bar.rank);
        showGoldNumbers(showGoldToAdd);
    }
}

void EndScene::showGoldNumbers(bool showGoldToAdd)
{
    // The bar is laid out anew each time, as the widths of the numbers change with their values.
    // Gold still to be added is hidden at 0.
    goldNumber->setValue(gold);
    goldToAddNumber->setValue(goldToAdd >= 1 ? goldToAdd : 0);
    goldToAddNumber->setVisible(showGoldToAdd && goldToAdd >= 1);
    updateResourceBar();
}

// Brings the screen to its end state. Timers, sounds and actions stop first, so nothing counts on
// while the rest is added up. Then come the experience, the plates, the rank plate and the bar,
// and animationFinished last, as it starts the gold count from the final goldToAdd.
void EndScene::skip()
{
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::updateXP));
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::countGold));
    goldCounting = false;
    stopCounterSound(xpCounterSound);
    stopCounterSound(goldCounterSound);
    platesDone = true;
    xpIdle = true;

    // This also drops a waiting displayNextItem and the delayed stopShake, so stopShake is called
    // by hand to bring the containers back to rest.
    stopAllActions();
    stopShake();
    for (MissionLog* plate : pendingPlates) {
        plate->stopAllActions();
    }
    for (MissionLog* plate : shownPlates) {
        plate->stopAllActions();
        plate->setScale(1.0f);
        plate->setOpacity(255);
    }

    // Experience handed over by landed plates and not yet counted; the loop below adds that of the
    // plates still queued.
    xp += pendingXp;
    pendingXp = 0;
    catchUpStars(true);

    // Each queued plate replaces the one before it, so the plate queued first is the one left
    // standing, its status shown without animation. The replaced ones are released here, and
    // shownPlates is cleared so that the destructor does not release them again.
    while (!pendingPlates.empty()) {
        MissionLog* plate = pendingPlates.back();
        pendingPlates.pop_back();
        lowerContainer->addChild(plate);
        for (MissionLog* shown : shownPlates) {
            shown->stopAllActions();
            shown->removeFromParentAndCleanup(true);
            shown->release();
        }
        shownPlates.clear();
        plate->setScale(1.0f);
        plate->setOpacity(255);
        plate->showMissionStatus();
        shownPlates.push_back(plate);
        xp += plate->getXp();
        catchUpStars(false);
    }
    lastPlateShown = true;

    // Worked out from the final total alone, whatever bounds catchUpStars ended on.
    bar = MissionRewards::barFor(Utility::getRank(xp), Utility::getStars(xp));
    // The old plate gives up both its references, the parent's and the member's, before the new
    // one takes its place.
    rankPlate->removeFromParentAndCleanup(true);
    rankPlate->release();
    rankPlate = createRankPlate(0);
    rankPlate->retain();

    // The bar is drawn anew for the end bounds: bullets of a star passed on the way would stay.
    bulletClip->removeAllChildrenWithCleanup(true);
    while (kite::KTNode* bullet = upperContainer->getChildByTag(kTagFilledBullet)) {
        bullet->removeFromParentAndCleanup(true);
    }
    // Starting again from zero lets updateXPBar draw the whole row.
    filledBullets = 0;
    updateXPBar();
    animationFinished();
}

void EndScene::shake()
{
    // While a shake runs a further call is ignored, so the timer is scheduled once, and it is
    // stopped after 0.15 s. The cast in schedule picks the overload with a float, which does the
    // moving.
    if (shaking) {
        return;
    }
    shaking = true;
    schedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::shake), kEveryFrame);
    runAction(sequence({kite::KTDelayTime::create(0.15f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::stopShake))}));
}

void EndScene::shake(float)
{
    if (!shaking) {
        return;
    }
    // One draw serves all four containers, so they move as a block. The last offset is taken off
    // before the new one is added: going from 0.5 to -1.5 moves them by -2, and they stay around
    // their rest instead of drifting away.
    const float dx = horizontalShake ? static_cast<float>(Utility::visualDraw(3)) - 1.5f : 0.0f;
    const float dy = verticalShake ? static_cast<float>(Utility::visualDraw(3)) - 1.5f : 0.0f;
    for (kite::KTNode* node : {upperContainer, lowerContainer, leftContainer, rightContainer}) {
        node->setPosition(kite::KTPoint(node->getPositionX() - shakeOffsetX + dx, node->getPositionY() - shakeOffsetY + dy));
    }
    shakeOffsetX = dx;
    shakeOffsetY = dy;
}

void EndScene::shakeVertical()
{
    // Set before shake starts the timer, and put back to both axes by stopShake.
    verticalShake = true;
    horizontalShake = false;
    shake();
}

void EndScene::shakeHorizontal()
{
    verticalShake = false;
    horizontalShake = true;
    shake();
}

void EndScene::stopShake()
{
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::shake));
    const kite::KTSize w = winSize();
    // Absolute positions instead of taking off the last offset, so small errors cannot add up;
    // they are the rest positions of buildLayout.
    upperContainer->setPosition(kite::KTPoint(w.width, 0.85f * w.height));
    lowerContainer->setPosition(kite::KTPoint(w.width, 0.85f * w.height + 1.0f));
    leftContainer->setPosition(kite::KTPoint(w.width, w.height));
    rightContainer->setPosition(kite::KTPoint(w.width, w.height));
    shakeOffsetX = 0.0f;
    shakeOffsetY = 0.0f;
    shaking = false;
    verticalShake = true;
    horizontalShake = true;
}

// ---- experience bar, rank plate and gold

void EndScene::updateXP(float)
{
    // Runs as a chain of single shots: each pass takes itself off the schedule and sets the next
    // with the delay it needs, one frame while counting or a pause after a star. xpIdle turns true
    // when a pass sets no successor.
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::updateXP));
    if (bar.rank >= 6 && bar.stars >= 4) {
        // The top of the scale has no further star: what is left is counted at once and the
        // sequence finishes.
        xp += pendingXp;
        pendingXp = 0;
        updateXPBar();
        if (xpCounterSound != nullptr) {
            stopCounterSound(xpCounterSound);
            SoundSystem::sharedInstance()->playSound("sfx_xp_counter_end");
        }
        xpIdle = true;
        if (platesDone) {
            animationFinished();
        }
        return;
    }
    xpStep = pendingXp;
    // A pass counts at most 2% of the star's span: with a span of 1000 the step is 20 while 300
    // wait, and 15 when 15 are left. With nothing waiting it becomes 1, which leads into the first
    // branch below and ends the count.
    const float limit = static_cast<float>(bar.upper - bar.lower) * 0.02f;
    if (limit < static_cast<float>(pendingXp)) {
        xpStep = static_cast<int>(limit);
    } else if (pendingXp <= 0) {
        xpStep = 1;
    }
    // Rank 7 is one above the last rank, 6, so the shown total stops short of it and what is
    // waiting is dropped from the display. platesDone is set right here, so lastPlateShown has to
    // tell whether the last plate has landed.
    if (xp + xpStep >= Utility::getXpForRank(7)) {
        pendingXp = 0;
        xpStep = 0;
        updateXPBar();
        stopCounterSound(xpCounterSound);
        platesDone = true;
        xpIdle = true;
        if (lastPlateShown) {
            animationFinished();
        }
        return;
    }
    float nextDelay;
    // Nothing more to count: the -1 sets no further pass as long as the total lies below the
    // star's bound.
    if (pendingXp < xpStep) {
        xp += pendingXp;
        pendingXp = 0;
        nextDelay = -1.0f;
    } else if (xp + xpStep > bar.upper && xp != bar.upper) {
        // Stops exactly on the bound and keeps the rest for the next star: xp 990, a bound of
        // 1000, 50 waiting and a step of 20 leave xp at 1000 and 40 waiting.
        pendingXp = xp + pendingXp - bar.upper;
        xp = bar.upper;
        nextDelay = kEveryFrame;
    } else {
        xp += xpStep;
        pendingXp -= xpStep;
        // The looping player is made with the first step and dropped at each pause, so the next
        // stretch makes a new one.
        if (xpCounterSound == nullptr) {
            xpCounterSound = SoundSystem::sharedInstance()->createPlayer("sfx_xp_counter");
            if (xpCounterSound != nullptr) {
                xpCounterSound->retain();
                xpCounterSound->setIsLooping(true);
                xpCounterSound->play();
            }
        } else if (xpCounterSound->getCurrentState() == qvutil::AudioPlayer::STATE_PAUSED) {
            xpCounterSound->resume();
        }
        nextDelay = kEveryFrame;
    }
    if (xp < bar.upper) {
        updateXPBar();
        xpIdle = true;
        if (nextDelay > 0.0f) {
            xpIdle = false;
            schedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::updateXP), nextDelay);
        } else if (platesDone) {
            animationFinished();
        }
    } else {
        // The bound is reached. The old rank is compared first, then bar changes, because
        // updateStars, updateRank and later resetXPBar read the new star or rank from it.
        const int newRank = Utility::getRank(xp);
        const bool rankUp = newRank != bar.rank;
        bar = MissionRewards::barFor(newRank, Utility::getStars(xp));
        if (!rankUp) {
            updateStars();
            // Half a second lets the star settle before the full row is thrown off. The next pass
            // waits 1.3 s, or 1.75 s after the longer rank-up effect.
            runAction(sequence({kite::KTDelayTime::create(0.5f),
                                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::resetXPBar))}));
            nextDelay = 1.3f;
        } else {
            updateRank();
            runAction(sequence({kite::KTDelayTime::create(0.5f),
                                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::resetXPBar)),
                                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::shake)),
                                kite::KTDelayTime::create(0.1f),
                                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::stopShake))}));
            nextDelay = 1.75f;
        }
        updateXPBar();
        xpIdle = false;
        schedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::updateXP), nextDelay);
    }
    // Testing for equality works since nextDelay is given this very constant; another value means
    // a pause or the end, and the counting sound stops.
    if (nextDelay != kEveryFrame && xpCounterSound != nullptr) {
        stopCounterSound(xpCounterSound);
        SoundSystem::sharedInstance()->playSound("sfx_xp_counter_end");
    }
}

void EndScene::updateXPBar()
{
    const int target = MissionRewards::filledBullets(xp, bar, kBulletCount);
    const float bh = frameSize("xpBullet").height;
    // filledBullets only rises here; resetXPBar and skip set it back to 0 for a new row. Each
    // bullet is drawn twice: one rises into place in 0.1 s, the lasting one fades in over it until
    // 0.3 s, and the rising one goes at 0.31 s, when it is covered.
    for (int k = filledBullets; k < target; ++k) {
        kite::KTSprite* rising = frameSprite("xpBullet");
        rising->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        // The clip node starts half a window left of the container's origin, so its x is
        // subtracted to meet the slot. At minus one bullet height the sprite begins below the
        // clip's lower edge.
        rising->setPosition(kite::KTPoint(bulletPosition(k).x - bulletClip->getPositionX(), -bh));
        bulletClip->addChild(rising);
        rising->runAction(sequence(
            {kite::KTMoveTo::create(0.1f, kite::KTPoint(rising->getPositionX(), -0.1f * bh)),
             kite::KTDelayTime::create(0.21f),
             kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), rising)}));
        ++filledBullets;
        KTPhysicSprite* bullet = physicSprite("xpBullet");
        bullet->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        bullet->setPosition(bulletPosition(k));
        bullet->setOpacity(0);
        bullet->setTag(kTagFilledBullet);
        upperContainer->addChild(bullet, 5);
        bullet->runAction(sequence({kite::KTDelayTime::create(0.1f), kite::KTFadeIn::create(0.2f)}));
    }
    xpNumber->setValue(xp);
    // More digits change the width, and with it the corner and the caption's place.
    keepOnPixels(xpNumber, upperOrigin(winSize()));
    placeXpCaption();
}

void EndScene::placeXpCaption()
{
    if (xpCaption == nullptr) {
        return;
    }
    // The number is anchored at the middle of its foot: at x 0 and 60 wide its left edge is at
    // -30, and the caption, anchored at its right end, stops at -38.
    const kite::KTSize& number = xpNumber->getContentSize();
    xpCaption->setPosition(kite::KTPoint(xpNumber->getPositionX() - number.width / 2.0f - kXpCaptionGap,
                                         xpNumber->getPositionY() + number.height / 2.0f));
}

void EndScene::resetXPBar()
{
    const kite::KTSize w = winSize();
    bulletClip->removeAllChildrenWithCleanup(true);
    // Clearing the tag is what lets the loop end: a thrown bullet stays a child until its 1.5 s
    // are over, but is no longer found as a filled one.
    while (auto* bullet = dynamic_cast<KTPhysicSprite*>(upperContainer->getChildByTag(kTagFilledBullet))) {
        bullet->stopAllActions();
        bullet->setOpacity(255);
        bullet->setTag(0);
        // At least 1, so that visualDraw gets a positive range even on a tiny window or with a
        // missing frame.
        const int width = std::max(1, static_cast<int>(0.4f * w.width));
        const int height = std::max(1, static_cast<int>(bullet->getContentSize().height));
        bullet->setStartMovment(static_cast<float>(Utility::visualDraw(width)) - 0.2f * w.width,
                                7.0f * static_cast<float>(Utility::visualDraw(height)), 1000.0f, false);
        bullet->startJump();
        bullet->runAction(sequence(
            {kite::KTRotateBy::create(1.5f, static_cast<float>(Utility::visualDraw(540) - 270)),
             kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), bullet)}));
    }
    const float u = static_cast<float>(unit);
    kite::KTSprite* icon = frameSprite("GoldIcon");
    icon->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", ":");
    // bar already holds the star just reached, so this is the amount updateGold adds below.
    label->setValue(Utility::getGoldForStars(bar.stars, bar.rank));
    label->setColor(kite::ktColor3B{255, 255, 255});
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    label->setPosition(kite::KTPoint(-icon->getContentSize().width * icon->getScale() * 0.5f, u));
    icon->setPosition(kite::KTPoint(label->getPositionX() + label->getContentSize().width * 0.6f, u));
    const float targetY =
        resourceBar->getPositionY() - resourceBar->getContentSize().height - label->getContentSize().height;
    for (kite::KTNode* node : {static_cast<kite::KTNode*>(icon), static_cast<kite::KTNode*>(label)}) {
        upperContainer->addChild(node, 4);
        node->runAction(sequence(
            {kite::KTEaseSineOut::create(kite::KTMoveTo::create(1.5f, kite::KTPoint(node->getPositionX(), targetY))),
             kite::KTFadeOut::create(0.3f),
             kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), node)}));
    }
    SoundSystem::sharedInstance()->playSound("sfx_endscreen_ammo_throw");
    // The row is empty now, so the next updateXPBar fills it from the first slot.
    filledBullets = 0;
    updateGold();
}

void EndScene::updateGold()
{
    // Goes to goldToAdd and not to gold: countGold moves it over once the experience is done.
    goldToAdd += Utility::getGoldForStars(bar.stars, bar.rank);
    showGoldNumbers(true);
}

void EndScene::updateStars()
{
    // Same offsets as in createRankPlate, and as a child of the plate the star takes its scale.
    // bar.stars is zero-based and already new, so it names the slot just earned.
    const float s = rankPlate->getContentSize().width / kPlateScale;
    kite::KTSprite* star = frameSprite(Utility::getStarSpriteNameForRank(bar.rank).c_str());
    const kite::KTPoint at((216.0f + 49.5f * static_cast<float>(bar.stars)) * s, 101.0f * s);
    star->setPosition(at);
    star->setOpacity(0);
    star->setScale(10.0f);
    // Starting at -270 and turning by 270 leaves the star upright when it lands after 0.5 s, which
    // is when the shake begins.
    star->setRotation(-270.0f);
    rankPlate->addChild(star, 1);
    kite::KTArray* parts = kite::KTArray::create();
    parts->addObject(kite::KTEaseSineInOut::create(kite::KTRotateBy::create(0.5f, 270.0f)));
    parts->addObject(kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.5f, 1.0f)));
    parts->addObject(kite::KTEaseSineInOut::create(kite::KTFadeIn::create(0.15f)));
    star->runAction(kite::KTSpawn::create(parts));
    runAction(sequence({kite::KTDelayTime::create(0.5f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::shake)),
                        kite::KTDelayTime::create(0.2f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::stopShake))}));
    SoundSystem::sharedInstance()->playSound("sfx_endscreen_star_gained_1");
    spawnParticles(50, at);
}

void EndScene::spawnParticles(int count, kite::KTPoint at)
{
    for (int i = 0; i < count; ++i) {
        const std::string name = "Spark" + std::to_string(Utility::visualDraw(3) + 1);
        KTPhysicSprite* spark = physicSprite(name.c_str());
        // Not below 1, since a missing frame has no width and the draw needs a range. Taking off
        // half the range spreads the sparks to both sides.
        const int r = std::max(1, static_cast<int>(spark->getContentSize().width * 17.5f));
        spark->setPosition(at);
        // Seconds a spark takes to shrink away: a draw of 15 gives 0.4.
        const float c = static_cast<float>(Utility::visualDraw(40) + 25) * 0.01f;
        spark->setVisible(false);
        spark->setBlendFunc(kAdditive);
        spark->setStartMovment(static_cast<float>(Utility::visualDraw(r) - r / 2),
                               static_cast<float>(Utility::visualDraw(r) - r / 2), 120.0f, true);
        rankPlate->addChild(spark);
        // The lambda keeps a bare pointer to the spark, which works because the action runs on the
        // spark itself and ends with it.
        spark->runAction(sequence(
            {kite::KTDelayTime::create(0.3f), kite::KTShow::create(),
             ostrevia::LambdaAction::create([spark] { spark->startJump(); }), kite::KTDelayTime::create(0.5f),
             kite::KTScaleTo::create(c, 0.0f),
             kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), spark)}));
    }
}

void EndScene::updateRank()
{
    // bar.rank is the new rank already. For 0.5 s the new plate grows in additively while the old
    // one brightens from black; updateRank2 then fades a new plate in below, and updateRank3 puts
    // the lasting one in place after 1 s.
    kite::KTSprite* flash = frameSprite(PLAYER_RANK_IDENTIFIERS[std::clamp(bar.rank, 0, 6)]);
    placeRankSprite(flash);
    flash->setColor(kite::ktColor3B{255, 255, 255});
    // Replaces the scale from placeRankSprite; the position still fits, because the anchor is the
    // centre.
    flash->setScale(0.0f);
    flash->setBlendFunc(kAdditive);
    upperContainer->addChild(flash, 1);
    flash->runAction(sequence(
        {kite::KTEaseSineOut::create(kite::KTScaleTo::create(0.5f, kRankPlateSize)),
         kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::updateRank2)),
         kite::KTDelayTime::create(0.5f), kite::KTEaseSineOut::create(kite::KTTintTo::create(0.5f, 0, 0, 0)),
         kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), flash)}));
    // The rank left behind is taken to be one lower; at rank 0 the 6 keeps the index within the
    // table.
    const int previous = bar.rank == 0 ? 6 : bar.rank - 1;
    kite::KTSprite* old = frameSprite(PLAYER_RANK_IDENTIFIERS[std::clamp(previous, 0, 6)]);
    placeRankSprite(old);
    old->setColor(kite::ktColor3B{0, 0, 0});
    old->setBlendFunc(kAdditive);
    upperContainer->addChild(old, 100);
    old->runAction(sequence(
        {kite::KTEaseSineOut::create(kite::KTTintTo::create(0.5f, 255, 255, 255)),
         kite::KTEaseSineIn::create(kite::KTTintTo::create(0.5f, 0, 0, 0)),
         kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), old)}));
    SoundSystem::sharedInstance()->playSound("sfx_endscreen_rank_up");
}

void EndScene::updateRank2()
{
    // This sprite lies at order 0, under the old plate, which fades away over it. At the end
    // updateRank3 adds the lasting plate before this one is removed, so the rank does not blink
    // out.
    kite::KTSprite* fresh = frameSprite(PLAYER_RANK_IDENTIFIERS[std::clamp(bar.rank, 0, 6)]);
    placeRankSprite(fresh);
    fresh->setOpacity(0);
    upperContainer->addChild(fresh, 0);
    fresh->runAction(sequence(
        {kite::KTEaseSineIn::create(kite::KTFadeIn::create(0.5f)),
         kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::updateRank3)),
         kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), fresh)}));
    rankPlate->runAction(kite::KTEaseSineOut::create(kite::KTFadeOut::create(0.5f)));
}

void EndScene::updateRank3()
{
    rankPlate->removeFromParentAndCleanup(true);
    rankPlate->release();
    const int stars = bar.stars;
    // createRankPlate draws bar.stars + 1 stars, so with 0 the new rank starts with a single one.
    // The real count is put back at once for the gold and the bar, which depend on it.
    bar.stars = 0;
    rankPlate = createRankPlate(3);
    bar.stars = stars;
    rankPlate->retain();
    // A third of the plate's drawn width: a frame 300 wide at double size gives 200, and the glow
    // sweeps from -66 to 66 in 0.6 s while its fade in and out lasts 0.8 s.
    const float g = std::trunc(kRankPlateSize * rankPlate->getContentSize().width / 3.0f);
    kite::KTSprite* glow = frameSprite("GlowEffect");
    glow->setAnchorPoint(kite::KTPoint(0.5f, 0.41f));
    glow->setPosition(kite::KTPoint(-std::trunc(g / 3.0f), rankPlate->getPositionY()));
    glow->setOpacity(0);
    glow->setBlendFunc(kAdditive);
    upperContainer->addChild(glow, 100);
    glow->runAction(kite::KTSpawn::createWithTwoActions(
        sequence({kite::KTEaseSineOut::create(kite::KTFadeIn::create(0.2f)), kite::KTDelayTime::create(0.4f),
                  kite::KTEaseSineOut::create(kite::KTFadeOut::create(0.2f)),
                  kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&EndScene::removeSprite), glow)}),
        kite::KTEaseSineInOut::create(
            kite::KTMoveTo::create(0.6f, kite::KTPoint(std::trunc(g / 3.0f), glow->getPositionY())))));
}

void EndScene::countGold(float)
{
    // A scheduled call repeats until it is taken off, so that is done first and countGold()
    // decides whether another step follows.
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::countGold));
    countGold();
}

void EndScene::countGold()
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    if (goldCounterSound == nullptr && goldToAdd >= 1) {
        goldCounterSound = sound->createPlayer("sfx_endscreen_gold_counter");
        if (goldCounterSound != nullptr) {
            goldCounterSound->retain();
            goldCounterSound->setIsLooping(true);
            goldCounterSound->setVolume(0.4f);
            sound->playSoundWithDelay(goldCounterSound, 0.2f);
        }
    }
    // A quarter of what is left, held between 1 and 50: 300 moves 50, 100 moves 25, and 3 gives
    // 0.75, which is cut to 0 and raised to 1. The sum of gold and goldToAdd stays the same
    // throughout.
    const int step = std::clamp(static_cast<int>(static_cast<float>(goldToAdd) * 0.25f), 1, 50);
    if (goldToAdd > step) {
        gold += step;
        goldToAdd -= step;
        // Tells animationFinished that a count is under way.
        goldCounting = true;
        schedule(static_cast<kite::SEL_SCHEDULE>(&EndScene::countGold), kEveryFrame);
        showGoldNumbers(true);
        return;
    }
    gold += goldToAdd;
    goldToAdd = 0;
    goldCounting = false;
    showGoldNumbers(true);
    // A short count can end before the 0.2 s delay of its sound is over, so the delayed start has
    // to be cancelled too, or the loop would begin after the count.
    if (goldCounterSound != nullptr) {
        stopCounterSound(goldCounterSound);
        sound->cancelDelayedSounds();
    }
    sound->playSound("sfx_endscreen_counter_end");
    // requestDialog is called from here alone, so a screen with no gold to add does not get to it.
    runAction(sequence({kite::KTDelayTime::create(1.0f),
                        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndScene::requestDialog))}));
}

void EndScene::updateResourceBar()
{
    const float iw = goldIcon->getContentSize().width * goldIcon->getScale();
    const float ih = goldIcon->getContentSize().height * goldIcon->getScale();
    // The number still to be added takes up its width even while it is hidden.
    const float lw = goldNumber->getContentSize().width * goldNumber->getScale() +
                     goldToAddNumber->getContentSize().width * goldToAddNumber->getScale();
    const float gh = goldNumber->getContentSize().height * goldNumber->getScale();
    const float width = std::max(iw + lw + 16.0f, 80.0f);
    // The names are crossed: the edge called right ends at x 0 and closes the left end, and the
    // one called left begins at the full width and closes the right end.
    barEdgeRight->setPositionX(0.0f);
    barEdgeLeft->setPositionX(width);
    barMiddle->setPositionX(width / 2.0f);
    const float mw = barMiddle->getContentSize().width;
    barMiddle->setScaleX(mw > 0.0f ? width / mw : 1.0f);
    // Placed from right to left, each by its right edge, with the group roughly centred in the
    // bar. With an icon 20 wide, gold 30 wide, 20 for the number to add and a bar of 86, the icon
    // ends at 80.5, the number to add at 58.5 and the gold at 38.5.
    goldIcon->setPosition(kite::KTPoint((iw + lw + width) / 2.0f + 2.5f, -2.5f - ih));
    goldNumber->setPosition(
        kite::KTPoint(goldIcon->getPositionX() - iw - goldToAddNumber->getContentSize().width - 2.0f, -5.1f - gh));
    goldToAddNumber->setPosition(kite::KTPoint(goldIcon->getPositionX() - iw - 2.0f, -5.1f - gh));
    resourceBar->setContentSize(kite::KTSize(width, barMiddle->getContentSize().height));
}

} // namespace ashvale
