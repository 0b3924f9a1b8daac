/*
 * Runs the remove-ad button in its two states: the idle picture, where a released touch fires the
 * remove-ad callback through AdManager, and the turning spinner, where touches are off.
 * mIsAnimating tells the states apart and makes repeated starts or stops harmless.
 */
#include "framework/services/ad/platform/RemoveAdButton.h"

#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "framework/services/ad/platform/AdManager.h"

namespace qvplatform {

namespace {
// Without its pictures the button is a plain square of this size, in points.
const kite::KTSize kFallbackSize(32.0f, 32.0f);
}  // namespace

RemoveAdButton* RemoveAdButton::createWithIdentifier(const std::string& moduleIdentifier)
{
    auto* button = new RemoveAdButton();
    if (!button->initWithIdentifier(moduleIdentifier)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool RemoveAdButton::initWithIdentifier(const std::string& moduleIdentifier)
{
    if (!initWithColorAndPriority(kite::ktColor4B{200, 40, 40, 255}, kFallbackSize, kControlTouchPriority)) {
        return false;
    }
    mModuleIdentifier = moduleIdentifier;
    showPicture(kButtonImage, kFallbackSize);
    // Turns about its centre.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    return true;
}

void RemoveAdButton::startSpinnerAnimation()
{
    // A second start would add another endless rotation on top of the first.
    if (mIsAnimating) {
        return;
    }
    mIsAnimating = true;
    // The present size is the fallback, so the button keeps its size if the spinner picture is
    // missing.
    showPicture(kSpinnerImage, getContentSize());
    setTouchEnabled(false);
    kite::KTAction* rotation = kite::KTRepeatForever::create(kite::KTRotateBy::create(kTurnSeconds, 360.0f));
    rotation->setTag(kRotationTag);
    runAction(rotation);
}

void RemoveAdButton::stopSpinnerAnimation(bool reenable)
{
    // Stopping an idle button changes nothing, so even `reenable` false does not hide it then.
    if (!mIsAnimating) {
        return;
    }
    mIsAnimating = false;
    setTouchEnabled(true);
    showPicture(kButtonImage, getContentSize());
    stopAllActions();
    // Stopping the action leaves the button at whatever angle it had reached, so it is turned
    // upright again.
    setRotation(0.0f);
    if (!reenable) {
        setVisible(false);
    }
}

void RemoveAdButton::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    // The release must also be inside: sliding the finger off the button before lifting it cancels
    // the press.
    if (containsTouch(touch)) {
        AdManager::fireOnPressRemoveAdButton(mModuleIdentifier);
    }
}

}  // namespace qvplatform
