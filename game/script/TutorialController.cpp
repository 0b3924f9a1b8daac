/*
 * Builds and animates a controller picture from a base sprite, four part sprites and a magnifier
 * sprite that carries the button sprites. create() gives an autoreleased object or null.
 * initController() must have succeeded before showWithButton() or hideAndRemoveFromParent() runs,
 * as both use magnifier without a null test. Showing rebuilds the buttons and starts the fades,
 * and hiding fades out and ends in removeFromParent() through a callback action. The object keeps
 * its own reference to magnifier and highlight, which the destructor gives back.
 */
#include "game/script/TutorialController.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"

namespace ashvale {

namespace {

// Also part of the magnifier's delay, so a longer fade makes the magnifier start later.
constexpr float kFadeDuration = 0.1f;
constexpr float kMagnifierGrowDuration = 0.2f;
constexpr float kPulseStepDuration = 0.5f;
constexpr float kPulseScale = 1.1f;

// Makes a new action per call, so every sprite runs its own. Callers set the opacity to 0 first,
// which keeps the sprite hidden during the delay.
kite::KTFiniteTimeAction* delayedFadeIn(float delay, float duration)
{
    return kite::KTSequence::create(kite::KTDelayTime::create(delay), kite::KTFadeIn::create(duration), nullptr);
}

} // namespace

TutorialController::TutorialController() : magnifier(nullptr), highlight(nullptr)
{
}

TutorialController::~TutorialController()
{
    // Still null when initController() stopped early; highlight is null until a highlighted button
    // was made.
    if (magnifier != nullptr) {
        magnifier->release();
    }
    if (highlight != nullptr) {
        highlight->release();
    }
}

TutorialController* TutorialController::create()
{
    auto* controller = new TutorialController();
    // A failed object is deleted directly, as it was not yet handed to the autorelease pool.
    if (!controller->initController()) {
        delete controller;
        return nullptr;
    }
    controller->autorelease();
    return controller;
}

bool TutorialController::initController()
{
    if (!initWithSpriteFrameName("ControllerTutorial2") || !createController()) {
        return false;
    }
    magnifier = kite::KTSprite::createWithSpriteFrameName("ControllerMagnify");
    if (magnifier == nullptr) {
        return false;
    }
    // Matched by the release in the destructor, so the pointer does not depend on the child list.
    magnifier->retain();
    magnifier->setAnchorPoint(kite::KTPoint(0.6f, 0.6f));
    magnifier->setPosition(kite::KTPoint(82.0f, 55.0f));
    addChild(magnifier);
    return true;
}

bool TutorialController::createController()
{
    kite::KTSprite* bottom = kite::KTSprite::createWithSpriteFrameName("ControllerTutorialPartBottom");
    kite::KTSprite* left = kite::KTSprite::createWithSpriteFrameName("ControllerTutorialPartLeft");
    kite::KTSprite* right = kite::KTSprite::createWithSpriteFrameName("ControllerTutorialPartRight");
    kite::KTSprite* top = kite::KTSprite::createWithSpriteFrameName("ControllerTutorialPartTop");
    // Tested before the first addChild(), so that a missing frame leaves no partly built picture.
    if (bottom == nullptr || left == nullptr || right == nullptr || top == nullptr) {
        return false;
    }
    const std::pair<kite::KTSprite*, kite::KTPoint> parts[] = {{bottom, kite::KTPoint(1.0f, 0.0f)},
                                                               {left, kite::KTPoint(1.0f, 0.0f)},
                                                               {right, kite::KTPoint(-1.0f, 0.0f)},
                                                               {top, kite::KTPoint(0.0f, -1.0f)}};
    for (const auto& part : parts) {
        part.first->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    }
    for (const auto& part : parts) {
        addChild(part.first);
        part.first->setPosition(part.second);
    }
    return true;
}

// With a delay of 1.0 the picture fades in from 1.0 to 1.1 and the magnifier grows from 1.1 to
// 1.3. A code that is none of the four leaves every button plain and highlight null.
void TutorialController::showWithButton(qvutil::InputTypes::KeyCodes code, float delay)
{
    magnifier->removeAllChildrenWithCleanup(true);
    if (highlight != nullptr) {
        highlight->release();
        highlight = nullptr;
    }
    // Runs in step with places: the button of order[i] goes to places[i].
    const qvutil::InputTypes::KeyCodes order[] = {qvutil::InputTypes::KEY_BUTTON_Y, qvutil::InputTypes::KEY_BUTTON_A,
                                                  qvutil::InputTypes::KEY_BUTTON_X, qvutil::InputTypes::KEY_BUTTON_B};
    const kite::KTSize size = magnifier->getContentSize();
    const kite::KTPoint places[] = {kite::KTPoint(size.width * 0.5f, size.height * 0.72f),
                                    kite::KTPoint(size.width * 0.5f, size.height * 0.28f),
                                    kite::KTPoint(size.width * 0.28f, size.height * 0.5f),
                                    kite::KTPoint(size.width * 0.72f, size.height * 0.5f)};
    for (int i = 0; i < 4; ++i) {
        const bool chosen = order[i] == code;
        kite::KTSprite* button =
            kite::KTSprite::createWithSpriteFrameName(chosen ? "ControllerButtonHighlight" : "ControllerButton");
        // Only this button is left out; if it was the chosen one, highlight stays null and the
        // pulse is skipped.
        if (button == nullptr) {
            continue;
        }
        if (chosen) {
            highlight = button;
            highlight->retain();
        }
        button->setPosition(places[i]);
        magnifier->addChild(button);
    }

    setOpacity(0);
    // Also cancels a hide still under way, whose last step would take the picture off its parent.
    stopAllActions();
    runAction(delayedFadeIn(delay, kFadeDuration));
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* part = dynamic_cast<kite::KTSprite*>(children->objectAtIndex(i));
        // The magnifier is left out because it gets a later animation of its own below.
        if (part == nullptr || part == magnifier) {
            continue;
        }
        part->setOpacity(0);
        part->stopAllActions();
        part->runAction(delayedFadeIn(delay, kFadeDuration));
    }
    magnifier->stopAllActions();
    magnifier->setScale(0.0f);
    magnifier->setOpacity(0);
    magnifier->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(delay + kFadeDuration),
        kite::KTSpawn::create(kite::KTFadeIn::create(kMagnifierGrowDuration),
                              kite::KTScaleTo::create(kMagnifierGrowDuration, 1.0f), nullptr),
        nullptr));
    // One pulse takes two steps of 0.5, up to 1.1 and back to 1.0, and repeats until the actions
    // are stopped.
    if (highlight != nullptr) {
        highlight->stopAllActions();
        highlight->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(kPulseStepDuration, kPulseScale)),
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(kPulseStepDuration, 1.0f)), nullptr)));
    }
}

void TutorialController::hideAndRemoveFromParent()
{
    magnifier->stopAllActions();
    magnifier->runAction(kite::KTFadeTo::create(kFadeDuration, 0));
    kite::KTArray* buttons = magnifier->getChildren();
    for (unsigned int i = 0; buttons != nullptr && i < buttons->count(); ++i) {
        if (auto* button = dynamic_cast<kite::KTSprite*>(buttons->objectAtIndex(i))) {
            // Ends the endless pulse of the highlighted button, which would otherwise run on
            // beside the fade.
            button->stopAllActions();
            button->runAction(kite::KTFadeTo::create(kFadeDuration, 0));
        }
    }
    stopAllActions();
    // The removal is the last step of the sequence, so it waits for the fade to end.
    runAction(kite::KTSequence::create(kite::KTFadeTo::create(kFadeDuration, 0),
                                       kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                                                          &TutorialController::removeFromParent)),
                                       nullptr));
}

void TutorialController::removeFromParent()
{
    // The picture may have been taken off its parent already by the time the callback runs.
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
}

} // namespace ashvale
