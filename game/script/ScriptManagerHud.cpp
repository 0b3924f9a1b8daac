/*
 * Carries out what mission scripts ask of the screen: subtitles, popups, the tutorial finger or
 * its controller hint, HUD buttons, tile markers and tile filters. The manager holds its open
 * popup and its hints through retained pointers, which are released and set to null together; a
 * null pointer means that nothing is shown. Finger animations hand over to each other through
 * callbacks that return to the idle movement, and tags keep that movement apart from the repeated
 * taps. The Lua entry points further down check their arguments, then call the manager, send a
 * game event, or work on the HUD or the current map directly. registerHudFunctions publishes them.
 */
#include "game/script/ScriptManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <tolua++.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionManager.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/render/KTSprite.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/tolua_fix.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiPlayer.h"
#include "game/match/GameScene.h"
#include "game/core/IGlobalHud.h"
#include "game/core/IScriptPopup.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptAttackUnit.h"
#include "game/script/ScriptCaptureUnit.h"
#include "game/script/ScriptMission.h"
#include "game/script/ScriptMoveCamera.h"
#include "game/script/ScriptMoveUnit.h"
#include "game/script/ScriptRemoveUnit.h"
#include "game/script/ScriptSleep.h"
#include "game/script/ScriptSupplyUnit.h"
#include "game/script/Subtitle.h"
#include "game/script/ScriptTransportLoadUnit.h"
#include "game/script/ScriptTransportUnloadUnit.h"
#include "game/script/TextLengthCalculator.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/script/TutorialController.h"
#include "game/script/ScriptBindings.h"
#include "game/sound/SoundSystem.h"
#include "game/script/PopupManager.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

constexpr SubtitleType kScriptSubtitleType = 2;
// The tutorial finger: its z-orders on the tile, its height over the tile, the length of its
// steps and the tags of its idle animation and of its repeated taps.
constexpr int kFingerZOrder = 10;
// Below the finger's order, so the finger is drawn over its shadow. The rings of a tap use this
// order too and also stay beneath the finger.
constexpr int kShadowZOrder = 4;
// Added to the tile's y wherever the finger hovers; a tap brings the finger down to the tile's own
// position, without it.
constexpr float kFingerLift = 40.0f;
constexpr float kFingerStep = 0.75f;
constexpr uint8_t kShadowRestOpacity = 50;
// The two tags must differ. clickFinger stops the idle animation by tag while the loop that called
// it runs on the same sprite; with equal tags the first tap would end the loop.
constexpr int kFingerIdleTag = 5;
constexpr int kFingerLoopTag = 4;

} // namespace

void ScriptManager::displaySubtitle(const std::string& textKey)
{
    // The negative time is passed on to the HUD as it is; no duration is worked out here.
    showSubtitle(textKey, -1.0f);
}

void ScriptManager::showSubtitle(const std::string& textKey, float displayTime)
{
    // While skipping, neither the subtitle nor the message at the end is produced.
    if (skipping) {
        return;
    }
    IGlobalHud* hud = GameScene::getGlobalHud();
    Subtitle* subtitle = PopupManager::sharedInstance()->createSubtitle(textKey, kScriptSubtitleType);
    if (hud != nullptr && subtitle != nullptr) {
        hud->showSubtitle(subtitle, displayTime, 0.0f);
    }
    // Outside cutscene mode a tile touch is announced even if no subtitle could be shown. Map
    // coordinates start at 0, so (-1, -1) names no tile.
    if (Utility::getApplicationContext()->getInt("cutscene.mode") == 0) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMapTileTouched, -1, -1));
    }
}

void ScriptManager::displayPopup(const std::string& textKey, const std::string& acceptFunction,
                                 const std::string& cancelFunction)
{
    if (currentPopup != nullptr) {
        // Its buttons' functions would never run.
        kite::KTLog("ScriptManager::displayPopup: %s ignored, a script popup is open", textKey.c_str());
        return;
    }
    // The popup is given the two script function names as well as the native callbacks. closePopup
    // later reads the names back from it, so they aren't stored here.
    currentPopup = PopupManager::sharedInstance()->createPopup(
        textKey, this, static_cast<kite::SEL_CallFunc>(&ScriptManager::onPopupAccept),
        static_cast<kite::SEL_CallFunc>(&ScriptManager::onPopupCancel), acceptFunction, cancelFunction);
    // The pointer is still null at this point, so a failed attempt doesn't block the next popup.
    if (currentPopup == nullptr) {
        return;
    }
    // Held until closePopup, which still has to read the function names from the popup after a
    // button was pressed.
    currentPopup->getPopupObject()->retain();
    // A scene whose controller is active gets it back itself. Otherwise the HUD is served through
    // the two small methods below, and with neither of them the popup opens without a handover.
    if (gameScene != nullptr && gameScene->getControlerActive()) {
        currentPopup->setControllerHandover(gameScene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                            static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
    } else if (IGlobalHud* hud = GameScene::getGlobalHud(); hud != nullptr && hud->getHudObject() != nullptr) {
        // The match's display takes the controller back when the popup closes.
        currentPopup->setControllerHandover(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::resumeHudControls),
                                            static_cast<kite::SEL_CallFunc>(&ScriptManager::suspendHudControls));
    }
    // Shown last, once the popup is retained and knows whom to hand the controller to.
    currentPopup->showPopup();
}

void ScriptManager::resumeHudControls()
{
    // The HUD is looked up when the popup calls back, not when it opened, since it may have
    // changed or gone in the meantime.
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->startControlHandler();
    }
}

void ScriptManager::suspendHudControls()
{
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->stopControlHandler();
    }
}

void ScriptManager::onPopupAccept()
{
    closePopup(true);
}

void ScriptManager::onPopupCancel()
{
    closePopup(false);
}

void ScriptManager::closePopup(bool accepted)
{
    // Ends a second callback for the same popup, whose pointer was cleared by the first.
    if (currentPopup == nullptr) {
        return;
    }
    // The name is copied before the release below, which may destroy the popup that holds it.
    const std::string function =
        accepted ? currentPopup->getScriptAcceptFuncname() : currentPopup->getScriptCancelFuncname();
    currentPopup->getPopupObject()->release();
    // Cleared before the script function runs, so that this function can open the next popup.
    // Otherwise displayPopup would find one still open and ignore the request.
    currentPopup = nullptr;
    // A button without a function name just closes the popup.
    if (!function.empty()) {
        scriptEngine->executeFunction(function);
    }
}

void ScriptManager::preparePopupText()
{
    PopupManager::sharedInstance()->preparePopupText();
}

void ScriptManager::addPopupTextParameter(const std::string& key, const std::string& value)
{
    // displayPopup has no argument for text values; they reach the same PopupManager through this
    // method.
    PopupManager::sharedInstance()->addTextParameter(key, value);
}

HexTile* ScriptManager::tileAt(int x, int y) const
{
    // A tile in return also proves that the map is set. showFingerAtTile and
    // showControllerButtonAtTile rely on this when they use the map after checking only the tile.
    return map != nullptr ? map->getTile(x, y) : nullptr;
}

// For a unit inside a transport the transport is returned, so that a hint points at something the
// player can see. Only one step is taken: the transport isn't checked for a carrier of its own.
Unit* ScriptManager::visibleUnit(int unitId)
{
    Unit* unit = Unit::getUnitByID(unitId);
    if (unit != nullptr && unit->getTransportingUnit() != nullptr) {
        return unit->getTransportingUnit();
    }
    return unit;
}

// Takes the hints away at once, without the fading copies that hideFinger makes. The lambda is
// generic because the controller hint is of another type than the two sprites.
void ScriptManager::dropHints()
{
    const auto drop = [](auto*& hint) {
        if (hint != nullptr) {
            // The parent lets go first, while the manager's own reference still keeps the object
            // alive; then that reference is given up and the pointer cleared.
            hint->removeFromParentAndCleanup(true);
            hint->release();
            hint = nullptr;
        }
    };
    drop(finger);
    drop(fingerShadow);
    drop(controllerHint);
}

void ScriptManager::hideHints()
{
    hideFinger();
    hideControllerButton();
}

void ScriptManager::showFingerAtTile(int x, int y, float delay)
{
    // The old pair has to go before the pointers are overwritten, or its references would be lost.
    // This also happens if a controller hint is shown instead.
    if (finger != nullptr || fingerShadow != nullptr) {
        hideFinger();
    }
    ControllerManager* controllers = ControllerManager::sharedInstance();
    // With a controller the A button is shown in place of the finger. Both finger pointers then
    // stay null, which makes clickFinger and loopFingerClicks return without doing anything.
    if (controllers != nullptr && controllers->connected) {
        showControllerButtonAtTile(qvutil::InputTypes::KEY_BUTTON_A, x, y, delay);
        return;
    }
    if (tileAt(x, y) == nullptr) {
        return;
    }
    finger = kite::KTSprite::createWithSpriteFrameName("Finger");
    fingerShadow = kite::KTSprite::createWithSpriteFrameName("fingerShadow");
    // The other finger methods expect the pair to be complete, so one missing frame gives up both.
    // Nothing has been retained yet, so clearing the pointers is enough.
    if (finger == nullptr || fingerShadow == nullptr) {
        kite::KTLog("Error: ScriptManager: the finger hint's frames are missing");
        finger = nullptr;
        fingerShadow = nullptr;
        return;
    }
    finger->retain();
    fingerShadow->retain();
    // The anchor is the point of the frame that sits on the sprite's position: 23% across and 6%
    // up for the finger, 14% up for its shadow.
    finger->setAnchorPoint(kite::KTPoint(0.23f, 0.06f));
    fingerShadow->setAnchorPoint(kite::KTPoint(0.23f, 0.14f));
    fingerShadow->setScale(0.7f);
    map->addOnTile(x, y, finger, kFingerZOrder);
    map->addOnTile(x, y, fingerShadow, kShadowZOrder);
    // Invisible from the start, so that nothing shows while the delay runs.
    finger->setOpacity(0);
    // The lift is added to the position the sprite has once it is on the tile, so this must follow
    // addOnTile.
    finger->setPosition(finger->getPosition() + kite::KTPoint(0.0f, kFingerLift));
    // After the delay the fade and the callback start together, so the finger already bobs while
    // it appears. The argument lists of these create calls must end with nullptr.
    finger->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(delay),
        kite::KTSpawn::create(kite::KTFadeIn::create(kFingerStep),
                              kite::KTCallFunc::create(
                                  this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
                              nullptr),
        nullptr));
    // The idle animation fades the shadow in.
    fingerShadow->setOpacity(0);
}

void ScriptManager::showFingerAtUnit(int unitId, float delay)
{
    if (Unit* unit = visibleUnit(unitId)) {
        showFingerAtTile(unit->getMapPositionX(), unit->getMapPositionY(), delay);
    }
}

void ScriptManager::startFingerAnimation()
{
    // The idle animation of both sprites. Callers see to it that no earlier one is still running,
    // as two relative movements on one sprite would add up.
    if (finger != nullptr) {
        // Ten points down and ten up cancel out, so the finger doesn't drift however often the 1.5
        // second cycle repeats.
        kite::KTAction* bob = kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTMoveBy::create(kFingerStep, kite::KTPoint(0.0f, -10.0f))),
            kite::KTEaseSineInOut::create(kite::KTMoveBy::create(kFingerStep, kite::KTPoint(0.0f, 10.0f))), nullptr));
        bob->setTag(kFingerIdleTag);
        finger->runAction(bob);
    }
    if (fingerShadow != nullptr) {
        // Uses the same step length as the finger: the shadow reaches 100 as the finger is lowest
        // and falls back to 50 as it rises.
        kite::KTAction* pulse = kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, 100)),
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, kShadowRestOpacity)), nullptr));
        pulse->setTag(kFingerIdleTag);
        fingerShadow->runAction(pulse);
    }
}

void ScriptManager::moveFingerToTile(int x, int y)
{
    // Without a finger one is created on the target tile, and the code below still runs for it.
    // Its delayed fade-in is stopped there, and the fade to 255 makes it visible instead.
    if (finger == nullptr || fingerShadow == nullptr) {
        showFingerAtTile(x, y, 0.0f);
    }
    HexTile* tile = tileAt(x, y);
    // With a controller connected the hint took the finger's place.
    if (finger == nullptr || fingerShadow == nullptr || tile == nullptr) {
        return;
    }
    // This also ends a tap loop, so a script that wants taps on the new tile has to call
    // loopFingerClicks again.
    finger->stopAllActions();
    fingerShadow->stopAllActions();
    const kite::KTPoint target = tile->getPosition();
    // The target is absolute, so any offset left by a bob stopped halfway disappears. The idle
    // animation resumes on arrival.
    finger->runAction(kite::KTSequence::create(
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(kFingerStep, target + kite::KTPoint(0.0f, kFingerLift))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
        nullptr));
    // A finger moved before its fade-in was over would otherwise stay half transparent, since that
    // fade was stopped above.
    if (finger->getOpacity() != 255) {
        finger->runAction(kite::KTFadeTo::create(kFingerStep, 255));
    }
    // The shadow goes to the tile itself, without the lift, and ends at the opacity from which its
    // pulse starts.
    fingerShadow->runAction(
        kite::KTSpawn::create(kite::KTEaseSineInOut::create(kite::KTMoveTo::create(kFingerStep, target)),
                              kite::KTEaseSineInOut::create(kite::KTFadeTo::create(kFingerStep, kShadowRestOpacity)),
                              nullptr));
}

void ScriptManager::moveFingerToUnit(int unitId)
{
    if (finger == nullptr || fingerShadow == nullptr) {
        showFingerAtUnit(unitId, 0.0f);
    }
    Unit* unit = visibleUnit(unitId);
    // For an unknown unit the finger stays where it is. A carried unit is followed to its
    // transport.
    if (unit != nullptr) {
        moveFingerToTile(unit->getMapPositionX(), unit->getMapPositionY());
    }
}

void ScriptManager::clickFinger()
{
    if (finger == nullptr || fingerShadow == nullptr || map == nullptr) {
        return;
    }
    // The tile is worked out from the shadow, because the shadow lies on the tile while the finger
    // hovers above it and bobs.
    const kite::KTPoint at = map->getTileCoordinates(fingerShadow->getPositionX(), fingerShadow->getPositionY());
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    HexTile* tile = tileAt(x, y);
    if (tile == nullptr) {
        return;
    }
    // Stopped by tag and not altogether, since the loop from loopFingerClicks may be running on
    // this sprite and has to survive its own tap.
    finger->stopActionByTag(kFingerIdleTag);
    fingerShadow->stopActionByTag(kFingerIdleTag);
    const kite::KTPoint target = tile->getPosition();
    // A tap takes 0.3 s down, 0.2 s resting and 0.6 s up, 1.1 s in all; then the callback restarts
    // the idle animation.
    finger->runAction(kite::KTSequence::create(
        kite::KTEaseSineIn::create(kite::KTMoveTo::create(0.3f, target)), kite::KTDelayTime::create(0.2f),
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(0.6f, target + kite::KTPoint(0.0f, kFingerLift))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::startFingerAnimation)),
        nullptr));
    // Follows the finger's timing, darkest as it touches the tile. It needs no callback, because
    // the one on the finger restarts both sprites.
    fingerShadow->runAction(kite::KTSequence::create(
        kite::KTEaseSineIn::create(kite::KTFadeTo::create(0.3f, 200)), kite::KTDelayTime::create(0.2f),
        kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.6f, kShadowRestOpacity)), nullptr));
    for (int i = 1; i <= 3; ++i) {
        kite::KTSprite* ring = kite::KTSprite::createWithSpriteFrameName(("ring" + std::to_string(i)).c_str());
        // A missing frame costs only that one ring; the rest of the tap goes on.
        if (ring == nullptr) {
            continue;
        }
        ring->setRotation(-10.0f);
        map->addOnTile(x, y, ring, kShadowZOrder);
        ring->setScale(0.75f);
        ring->setVisible(false);
        // The rings appear after 0.30, 0.38 and 0.46 s, the first just as the finger lands. Each
        // grows for 0.08 s and removes itself as the next one appears, so no member has to keep
        // track of them.
        ring->runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.22f + 0.08f * static_cast<float>(i)),
                                                 kite::KTShow::create(), kite::KTScaleTo::create(0.08f, 1.0f),
                                                 kite::KTRemoveSelf::create(), nullptr));
    }
}

void ScriptManager::loopFingerClicks(float interval)
{
    if (finger == nullptr || fingerShadow == nullptr) {
        return;
    }
    // A second call replaces the running loop, so taps never come from two loops and the new
    // interval counts.
    finger->stopActionByTag(kFingerLoopTag);
    kite::KTAction* loop = kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTDelayTime::create(interval + 1.2f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&ScriptManager::clickFinger)), nullptr));
    loop->setTag(kFingerLoopTag);
    finger->runAction(loop);
}

void ScriptManager::stopFingerClicks()
{
    for (kite::KTSprite* sprite : {finger, fingerShadow}) {
        if (sprite != nullptr) {
            // Ends the loop, a tap in progress and the idle animation alike, so the last one is
            // started again below. Rings already on the map are sprites of their own and play to
            // their end.
            sprite->stopAllActions();
        }
    }
    startFingerAnimation();
}

void ScriptManager::hideFinger()
{
    // A copy fades out in the old one's place, so that a new finger can be shown at once.
    const std::pair<kite::KTSprite**, const char*> sprites[] = {{&finger, "Finger"}, {&fingerShadow, "fingerShadow"}};
    // Each entry holds the address of a member, not its value, so that the loop can clear the
    // member itself.
    for (const auto& entry : sprites) {
        kite::KTSprite* old = *entry.first;
        if (old == nullptr) {
            continue;
        }
        old->stopAllActions();
        kite::KTNode* parent = old->getParent();
        kite::KTSprite* copy = kite::KTSprite::createWithSpriteFrameName(entry.second);
        // If the sprite has no parent or its frame is missing, it disappears at once instead of
        // fading.
        if (parent != nullptr && copy != nullptr) {
            copy->setAnchorPoint(old->getAnchorPoint());
            copy->setPosition(old->getPosition());
            // Taking over the opacity lets a half-visible finger fade on from where it is, without
            // a flash.
            copy->setOpacity(old->getOpacity());
            copy->setScale(old->getScale());
            parent->addChild(copy, old->getZOrder());
            // No member refers to the copy; the parent holds it until it removes itself after 0.75
            // s.
            copy->runAction(kite::KTSequence::create(kite::KTFadeTo::create(kFingerStep, 0),
                                                     kite::KTRemoveSelf::create(), nullptr));
        }
        // Taken off its parent before the manager's reference is released, so the object is still
        // alive during this call.
        old->removeFromParentAndCleanup(true);
        old->release();
        *entry.first = nullptr;
    }
}

void ScriptManager::showControllerButtonAtTile(int button, int x, int y, float delay)
{
    // The old hint goes before the arguments are checked, so a call with a bad button or tile
    // still hides it.
    if (controllerHint != nullptr) {
        hideControllerButton();
    }
    // The number comes straight from a script and is cast to the enumeration at the end, so it is
    // limited to the range from KEY_BUTTON_Y to KEY_BUTTON_B. The check depends on the order of
    // those enumerators.
    if (button < qvutil::InputTypes::KEY_BUTTON_Y || button > qvutil::InputTypes::KEY_BUTTON_B ||
        tileAt(x, y) == nullptr) {
        return;
    }
    controllerHint = TutorialController::create();
    if (controllerHint == nullptr) {
        kite::KTLog("Error: ScriptManager: the controller hint's frames are missing");
        return;
    }
    controllerHint->retain();
    controllerHint->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    controllerHint->setRotation(-10.0f);
    map->addOnTile(x, y, controllerHint, kFingerZOrder);
    const kite::KTSize size = controllerHint->getContentSize();
    // Moves the hint to the side of the tile, by its full width and 0.3 of its height. A hint of
    // 60 by 50 points goes 60 to the right and 15 up from where addOnTile put it.
    controllerHint->setPosition(controllerHint->getPosition() + kite::KTPoint(size.width, size.height * 0.3f));
    controllerHint->showWithButton(static_cast<qvutil::InputTypes::KeyCodes>(button), delay);
}

void ScriptManager::showControllerButtonAtUnit(int button, int unitId, float delay)
{
    if (Unit* unit = visibleUnit(unitId)) {
        showControllerButtonAtTile(button, unit->getMapPositionX(), unit->getMapPositionY(), delay);
    }
}

void ScriptManager::hideControllerButton()
{
    if (controllerHint == nullptr) {
        return;
    }
    // The hint takes itself off its parent; the release after it gives up only the manager's own
    // reference.
    controllerHint->hideAndRemoveFromParent();
    controllerHint->release();
    controllerHint = nullptr;
}

void ScriptManager::setControllerCursorEnabled(bool enabled)
{
    if (gameScene != nullptr) {
        gameScene->setControllerCursorEnabled(enabled);
    }
}

void ScriptManager::setControllerCursorPosition(int x, int y)
{
    if (gameScene != nullptr) {
        gameScene->setControllerCursorPosition(x, y);
    }
}

namespace {

using namespace scriptbindings;

// Popups and subtitles.

int tolua_ScriptManager_preparePopupText(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.preparePopupText'.");
    if (manager() != nullptr) {
        manager()->preparePopupText();
    }
    return 1;
}

int tolua_ScriptManager_addPopupTextParameter(lua_State* L)
{
    checkManager(L, "ss", "#ferror in function 'ScriptManager.addPopupTextParameter'.");
    if (manager() != nullptr) {
        manager()->addPopupTextParameter(toString(L, 2), toString(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_displayPopup(lua_State* L)
{
    checkManager(L, "sss", "#ferror in function 'ScriptManager.displayPopup'.");
    if (manager() != nullptr) {
        manager()->displayPopup(toString(L, 2), toString(L, 3), toString(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_displaySubtitle(lua_State* L)
{
    // A dash stands for an argument that scripts may pass but that isn't read here; only the text
    // key at index 2 is used.
    checkManager(L, "s--", "#ferror in function 'ScriptManager.displaySubtitle'.");
    if (manager() != nullptr) {
        manager()->displaySubtitle(toString(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_dismissSubtitle(lua_State* L)
{
    checkManager(L, "---", "#ferror in function 'ScriptManager.dismissSubtitle'.");
    // Goes straight to the HUD, so it works without a manager.
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->dismissSubtitle();
    }
    return 1;
}

int tolua_ScriptManager_displaySubtitleAutoWithCallback(lua_State* L)
{
    checkManager(L, "ss", "#ferror in function 'ScriptManager.displaySubtitleAutoWithCallback'.");
    if (manager() != nullptr) {
        // Scripts choose only the text key and the function name; the remaining arguments are
        // fixed.
        manager()->displaySubtitleAutoWithCallback(toString(L, 2), toString(L, 3), 0, nullptr, false);
    }
    return 1;
}

// HUD buttons: each sends its game event at once.

int sendHudEvent(lua_State* L, const char* kinds, const char* message, GameEvent event)
{
    checkManager(L, kinds, message);
    // Only a kinds string that starts with n brings a button number; in the other cases the
    // message carries 0.
    const int button = kinds[0] == 'n' ? toInt(L, 2) : 0;
    GameEventDispatcher::sharedInstance()->sendMessage(Message(event, button, 0));
    return 1;
}

int tolua_ScriptManager_enableEndTurnButton(lua_State* L)
{
    // For the end turn, skip cutscene and skip replay buttons, enabling and disabling send events
    // that show and hide the button. The interaction buttons have separate enable and disable
    // events.
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableEndTurnButton'.",
                        kGameEventShowEndTurnButton);
}

int tolua_ScriptManager_disableEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableEndTurnButton'.",
                        kGameEventHideEndTurnButton);
}

int tolua_ScriptManager_enableSkipCutsceneButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableSkipCutsceneButton'.",
                        kGameEventShowSkipCutsceneButton);
}

int tolua_ScriptManager_disableSkipCutsceneButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableSkipCutsceneButton'.",
                        kGameEventHideSkipCutsceneButton);
}

int tolua_ScriptManager_enableSkipReplayButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableSkipReplayButton'.",
                        kGameEventShowSkipReplayButton);
}

int tolua_ScriptManager_disableSkipReplayButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableSkipReplayButton'.",
                        kGameEventHideSkipReplayButton);
}

int tolua_ScriptManager_enableInteractionButton(lua_State* L)
{
    // The n makes sendHudEvent read the button number and send it as the message's first value,
    // which tells the receivers which button is meant.
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.enableInteractionButton'.",
                        kGameEventEnableInteractionButton);
}

int tolua_ScriptManager_disableInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.disableInteractionButton'.",
                        kGameEventDisableInteractionButton);
}

int tolua_ScriptManager_enableAllInteractionButtons(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.enableAllInteractionButtons'.",
                        kGameEventEnableAllInteractionButtons);
}

int tolua_ScriptManager_disableAllInteractionButtons(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.disableAllInteractionButtons'.",
                        kGameEventDisableAllInteractionButtons);
}

int tolua_ScriptManager_startHighlightingInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.startHighlightingInteractionButton'.",
                        kGameEventStartHighlightInteractionButton);
}

int tolua_ScriptManager_stopHighlightingInteractionButton(lua_State* L)
{
    return sendHudEvent(L, "n", "#ferror in function 'ScriptManager.stopHighlightingInteractionButton'.",
                        kGameEventStopHighlightInteractionButton);
}

int tolua_ScriptManager_startHighlightingEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.startHighlightingEndTurnButton'.",
                        kGameEventStartHighlightEndTurnButton);
}

int tolua_ScriptManager_stopHighlightingEndTurnButton(lua_State* L)
{
    return sendHudEvent(L, "", "#ferror in function 'ScriptManager.stopHighlightingEndTurnButton'.",
                        kGameEventStopHighlightEndTurnButton);
}

// Tile markers.

int tolua_ScriptManager_showMarkerAt(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.showMarkerAt'.");
    HexTile* tile = currentTile(toInt(L, 2), toInt(L, 3));
    // A position without a tile is ignored, and so is the unit check that follows.
    if (tile == nullptr) {
        return 1;
    }
    tile->showHighlightMarker();
    // A marked unit must be seen.
    auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
    // Only the tile's first unit is looked at. Its camouflage is ended through a scheduled task,
    // not by a direct change here.
    if (unit != nullptr && unit->getIsCamouflaged()) {
        unit->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
    }
    return 1;
}

int tolua_ScriptManager_hideMarkerAt(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.hideMarkerAt'.");
    // Only the marker goes; a unit that showMarkerAt made visible doesn't get its camouflage back.
    if (HexTile* tile = currentTile(toInt(L, 2), toInt(L, 3))) {
        tile->hideHighlightMarker();
    }
    return 1;
}

int tolua_ScriptManager_removeAllMarkers(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.removeAllMarkers'.");
    HexMap* map = HexMap::currentMap;
    // There is no list of marked tiles, so the whole map is walked and hiding is asked of each
    // tile, marked or not. The map is tested in the outer condition, so without one nothing
    // happens.
    for (int x = 0; map != nullptr && x < map->getMapWidth(); ++x) {
        for (int y = 0; y < map->getMapHeight(); ++y) {
            if (HexTile* tile = map->getTile(x, y)) {
                tile->hideHighlightMarker();
            }
        }
    }
    return 1;
}

// Tutorial finger and controller hints.

int tolua_ScriptManager_showFingerAtTile(lua_State* L)
{
    checkManager(L, "nnn", "#ferror in function 'ScriptManager.showFingerAtTile'.");
    if (manager() != nullptr) {
        manager()->showFingerAtTile(toInt(L, 2), toInt(L, 3), toFloat(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_showFingerAtUnit(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.showFingerAtUnit'.");
    if (manager() != nullptr) {
        // The unit id comes first and the delay second, one index earlier than in
        // showFingerAtTile, which takes two coordinates.
        manager()->showFingerAtUnit(toInt(L, 2), toFloat(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_moveFingerToTile(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.moveFingerToTile'.");
    if (manager() != nullptr) {
        manager()->moveFingerToTile(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_moveFingerToUnit(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.moveFingerToUnit'.");
    if (manager() != nullptr) {
        manager()->moveFingerToUnit(toInt(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_clickFinger(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.clickFinger'.");
    if (manager() != nullptr) {
        manager()->clickFinger();
    }
    return 1;
}

int tolua_ScriptManager_loopFingerClicks(lua_State* L)
{
    checkManager(L, "n", "#ferror in function 'ScriptManager.loopFingerClicks'.");
    if (manager() != nullptr) {
        manager()->loopFingerClicks(toFloat(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_stopFingerClicks(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.stopFingerClicks'.");
    if (manager() != nullptr) {
        manager()->stopFingerClicks();
    }
    return 1;
}

int tolua_ScriptManager_hideFinger(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.hideFinger'.");
    if (manager() != nullptr) {
        manager()->hideFinger();
    }
    return 1;
}

int tolua_ScriptManager_isControllerConnected(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.isControllerConnected'!");
    ControllerManager* controllers = ControllerManager::sharedInstance();
    // The same test by which showFingerAtTile chooses between finger and button, so a script can
    // fit its text to the hint that will appear.
    lua_pushboolean(L, controllers != nullptr && controllers->connected);
    return 1;
}

int tolua_ScriptManager_setControllerCursorEnabled(lua_State* L)
{
    // The b asks for a boolean, where n asks for a number and s for a string.
    checkManager(L, "b", "#ferror in function 'ScriptManager.setControllerCursorEnabled'!");
    if (manager() != nullptr) {
        manager()->setControllerCursorEnabled(toBool(L, 2));
    }
    return 1;
}

int tolua_ScriptManager_setControllerCursorPosition(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.setControllerCursorPosition'!");
    if (manager() != nullptr) {
        manager()->setControllerCursorPosition(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_showControllerButtonAtTile(lua_State* L)
{
    checkManager(L, "nnnn", "#ferror in function 'ScriptManager.showControllerButtonAtTile'!");
    if (manager() != nullptr) {
        // The button comes before the coordinates: a call with (button, 4, 7, 0.5) shows it on
        // tile (4, 7) after half a second.
        manager()->showControllerButtonAtTile(toInt(L, 2), toInt(L, 3), toInt(L, 4), toFloat(L, 5));
    }
    return 1;
}

int tolua_ScriptManager_showControllerButtonAtUnit(lua_State* L)
{
    // Scripts pass a fifth value that means nothing here.
    checkManager(L, "nnn-", "#ferror in function 'ScriptManager.showControllerButtonAtUnit'!");
    if (manager() != nullptr) {
        manager()->showControllerButtonAtUnit(toInt(L, 2), toInt(L, 3), toFloat(L, 4));
    }
    return 1;
}

int tolua_ScriptManager_hideControllerButton(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.hideControllerButton'!");
    if (manager() != nullptr) {
        manager()->hideControllerButton();
    }
    return 1;
}

// Tile filters: tasks to the current map, whose control component keeps the lists.

int sendTileTask(lua_State* L, const char* kinds, const char* message, std::initializer_list<TaskIdentifier> tasks)
{
    checkManager(L, kinds, message);
    // Coordinates are read only if the kinds string starts with n; both stay 0 for the tasks that
    // concern the whole map.
    const int x = kinds[0] == 'n' ? toInt(L, 2) : 0;
    const int y = kinds[0] == 'n' ? toInt(L, 3) : 0;
    // Without a current map the tasks are dropped, though the arguments have been checked by then.
    if (HexMap* map = HexMap::currentMap) {
        for (TaskIdentifier task : tasks) {
            // The two tasks for all tiles get 0, 0 even when the call has coordinates.
            // disableAllTilesExcept(4, 7) thus schedules kTaskEnableAllTiles with 0, 0 and then
            // kTaskEnableTile with 4, 7.
            map->scheduleTask(task == kTaskEnableAllTiles || task == kTaskUnblockAllTiles ? TaskData(task, 0, 0)
                                                                                           : TaskData(task, x, y));
        }
    }
    return 1;
}

int tolua_ScriptManager_disableAllTilesExcept(lua_State* L)
{
    // The order matters: the general task clears the way and the tile's own task follows. Swapped,
    // the general one would have the last word.
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.disableAllTilesExcept'.",
                        {kTaskEnableAllTiles, kTaskEnableTile});
}

int tolua_ScriptManager_enableAdditionalTile(lua_State* L)
{
    // Sends the tile's task alone, without the general one first, so tiles named by earlier calls
    // aren't touched.
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.enableAdditionalTile'.", {kTaskEnableTile});
}

int tolua_ScriptManager_enableAllTiles(lua_State* L)
{
    return sendTileTask(L, "", "#ferror in function 'ScriptManager.enableAllTiles'.", {kTaskEnableAllTiles});
}

int tolua_ScriptManager_blockTile(lua_State* L)
{
    // Blocking has its own tasks, apart from those for enabling, so it is undone with unblockTile
    // or unblockAllTiles.
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.blockTile'.", {kTaskBlockTile});
}

int tolua_ScriptManager_unblockTile(lua_State* L)
{
    return sendTileTask(L, "nn", "#ferror in function 'ScriptManager.unblockTile'.", {kTaskUnblockTile});
}

int tolua_ScriptManager_unblockAllTiles(lua_State* L)
{
    return sendTileTask(L, "", "#ferror in function 'ScriptManager.unblockAllTiles'.", {kTaskUnblockAllTiles});
}

// The entry points are local to this unit, so one without a line here stays out of reach for
// scripts. The names are part of what missions are written against.
const luaL_Reg kHudFunctions[] = {
    {"preparePopupText", tolua_ScriptManager_preparePopupText},
    {"addPopupTextParameter", tolua_ScriptManager_addPopupTextParameter},
    {"displayPopup", tolua_ScriptManager_displayPopup},
    {"displaySubtitle", tolua_ScriptManager_displaySubtitle},
    {"dismissSubtitle", tolua_ScriptManager_dismissSubtitle},
    {"displaySubtitleAutoWithCallback", tolua_ScriptManager_displaySubtitleAutoWithCallback},
    {"enableEndTurnButton", tolua_ScriptManager_enableEndTurnButton},
    {"disableEndTurnButton", tolua_ScriptManager_disableEndTurnButton},
    {"enableSkipCutsceneButton", tolua_ScriptManager_enableSkipCutsceneButton},
    {"disableSkipCutsceneButton", tolua_ScriptManager_disableSkipCutsceneButton},
    {"enableSkipReplayButton", tolua_ScriptManager_enableSkipReplayButton},
    {"disableSkipReplayButton", tolua_ScriptManager_disableSkipReplayButton},
    {"enableInteractionButton", tolua_ScriptManager_enableInteractionButton},
    {"disableInteractionButton", tolua_ScriptManager_disableInteractionButton},
    {"enableAllInteractionButtons", tolua_ScriptManager_enableAllInteractionButtons},
    {"disableAllInteractionButtons", tolua_ScriptManager_disableAllInteractionButtons},
    {"startHighlightingInteractionButton", tolua_ScriptManager_startHighlightingInteractionButton},
    {"stopHighlightingInteractionButton", tolua_ScriptManager_stopHighlightingInteractionButton},
    {"startHighlightingEndTurnButton", tolua_ScriptManager_startHighlightingEndTurnButton},
    {"stopHighlightingEndTurnButton", tolua_ScriptManager_stopHighlightingEndTurnButton},
    {"showMarkerAt", tolua_ScriptManager_showMarkerAt},
    {"hideMarkerAt", tolua_ScriptManager_hideMarkerAt},
    {"removeAllMarkers", tolua_ScriptManager_removeAllMarkers},
    {"showFingerAtTile", tolua_ScriptManager_showFingerAtTile},
    {"showFingerAtUnit", tolua_ScriptManager_showFingerAtUnit},
    {"moveFingerToTile", tolua_ScriptManager_moveFingerToTile},
    {"moveFingerToUnit", tolua_ScriptManager_moveFingerToUnit},
    {"clickFinger", tolua_ScriptManager_clickFinger},
    {"loopFingerClicks", tolua_ScriptManager_loopFingerClicks},
    {"stopFingerClicks", tolua_ScriptManager_stopFingerClicks},
    {"hideFinger", tolua_ScriptManager_hideFinger},
    {"isControllerConnected", tolua_ScriptManager_isControllerConnected},
    {"setControllerCursorEnabled", tolua_ScriptManager_setControllerCursorEnabled},
    {"setControllerCursorPosition", tolua_ScriptManager_setControllerCursorPosition},
    {"showControllerButtonAtTile", tolua_ScriptManager_showControllerButtonAtTile},
    {"showControllerButtonAtUnit", tolua_ScriptManager_showControllerButtonAtUnit},
    {"hideControllerButton", tolua_ScriptManager_hideControllerButton},
    {"disableAllTilesExcept", tolua_ScriptManager_disableAllTilesExcept},
    {"enableAdditionalTile", tolua_ScriptManager_enableAdditionalTile},
    {"enableAllTiles", tolua_ScriptManager_enableAllTiles},
    {"blockTile", tolua_ScriptManager_blockTile},
    {"unblockTile", tolua_ScriptManager_unblockTile},
    {"unblockAllTiles", tolua_ScriptManager_unblockAllTiles},
};

} // namespace

void scriptbindings::registerHudFunctions(lua_State* L)
{
    // The count comes from the array itself, so new entries are picked up without further changes
    // and no end marker belongs in the table.
    registerFunctions(L, kHudFunctions, std::size(kHudFunctions));
}

} // namespace ashvale
