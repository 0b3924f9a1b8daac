/*
 * Freezes the running scene and the sound behind a dimmed screen and sets them going again when it
 * is closed. initOverlay builds the backdrop and two hidden labels, show hands the overlay to the
 * notification layer and reveals them, and hide, also reached through onClicked, undoes the steps
 * of show. Calls of show and hide must come in pairs, because the sound pauses are counted. The
 * static isShown_ tells other code, such as Popup::handleBackKey, that the overlay is up.
 */
#include "game/ui/PauseOverlay.h"

#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/ui/MenuBackdrop.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"

namespace ashvale {

bool PauseOverlay::ignore_ = false;
bool PauseOverlay::isShown_ = false;

namespace {

// The label starts invisible; show reveals it.
kite::KTLabelTTF* centredLabel(const char* key, FontSize size, const kite::KTPoint& position)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString(key).c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(size)));
    label->setPosition(position);
    label->setVisible(false);
    return label;
}

} // namespace

PauseOverlay* PauseOverlay::create()
{
    PauseOverlay* overlay = new PauseOverlay();
    if (!overlay->initOverlay()) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool PauseOverlay::initOverlay()
{
    // Black at 164 of 255, about 64 percent, with a tap bound to onClicked.
    if (!initOverlayWithColor(kite::ktColor4B{0, 0, 0, 164}, this,
                              static_cast<kite::SEL_CallFunc>(&PauseOverlay::onClicked), nullptr, nullptr)) {
        return false;
    }
    const kite::KTSize& size = getContentSize();
    // The menu's painted battlefield shows dimmed through the overlay's own black.
    kite::KTNode* backdrop = kite::KTNode::create();
    backdrop->setContentSize(size);
    MenuBackdrop::paint(backdrop, true, PlayerProfile::sharedInstance()->hasAds() ? 2 : 1, true, true);
    // The negative order puts the painting behind the labels, which are added at order 0.
    addChild(backdrop, -1);
    titleLabel = centredLabel("T_GAME_PAUSE_MENU", 17, kite::KTPoint(size.width * 0.5f, size.height * 0.45f));
    addChild(titleLabel);
    // The wording is chosen once, here: a gamepad connected later does not change the text of an
    // overlay already built.
    ControllerManager* controllers = ControllerManager::sharedInstance();
    const bool pad = controllers != nullptr && controllers->connected;
    continueLabel = centredLabel(pad ? "T_GAME_CONTINUE_CONTROLLER" : "T_GAME_CONTINUE_TOUCH", 18,
                                 kite::KTPoint(size.width * 0.5f, size.height * 0.3f));
    addChild(continueLabel);
    return true;
}

void PauseOverlay::show()
{
    sendGameEvent(94);
    Utility::incrementSoundPauseCount();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    // Pauses the scene node's own scheduler and actions; hide resumes them on the scene that is
    // running by then. Without a running scene the overlay is still shown.
    if (director->getRunningScene() != nullptr) {
        director->getRunningScene()->pauseSchedulerAndActions();
    }
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->setPauseOverlayNode(this);
    }
    // Drawn once now so that the screen shows it before the display link stops.
    director->drawScene();
    titleLabel->setVisible(true);
    continueLabel->setVisible(true);
    // Touches may be switched off while a scene transition runs, and the overlay could then not be
    // tapped away. hide switches them off again if the transition is still the running scene.
    director->getTouchDispatcher()->setDispatchEvents(true);
    setTouchEnabled(true);
    isShown_ = true;
}

void PauseOverlay::hide()
{
    // The notification layer holds the last reference.
    retain();
    autorelease();
    isShown_ = false;
    setTouchEnabled(false);
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->removePauseOverlayNode();
    }
    sendGameEvent(95);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTScene* scene = director->getRunningScene();
    if (scene != nullptr) {
        scene->resumeSchedulerAndActions();
        if (dynamic_cast<kite::KTTransitionScene*>(scene) != nullptr) {
            director->getTouchDispatcher()->setDispatchEvents(false);
        }
    }
    // Starts the director's frame loop again, after the scene has been resumed.
    director->startAnimation();
    Utility::decrementSoundPauseCount();
    sendGameEvent(86);
}

void PauseOverlay::onClicked()
{
    hide();
}

} // namespace ashvale
