/*
 * Builds a sprite from a named frame and starts an endless rotation on it during initialisation,
 * so the spinner needs no further call to turn.
 */
#include "framework/extensions/KTSpinner.h"

#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"

namespace qvutil {

KTSpinner::KTSpinner() : rotation(nullptr) {}

KTSpinner::~KTSpinner()
{
    if (rotation != nullptr) {
        rotation->release();
    }
}

KTSpinner* KTSpinner::create(const char* frameName, float secondsPerTurn)
{
    KTSpinner* spinner = new KTSpinner();
    // Not yet autoreleased here, so a failed init is undone by a plain delete.
    if (!spinner->initWithImageAndSpeed(frameName, secondsPerTurn)) {
        delete spinner;
        return nullptr;
    }
    spinner->autorelease();
    return spinner;
}

bool KTSpinner::initWithImageAndSpeed(const char* frameName, float secondsPerTurn)
{
    if (!initWithSpriteFrameName(frameName)) {
        return false;
    }
    rotation = kite::KTRepeatForever::create(kite::KTRotateBy::create(secondsPerTurn, 360.0f));
    // The spinner's own reference, given back in the destructor; it stays null when the frame
    // could not be set.
    rotation->retain();
    runAction(rotation);
    return true;
}

} // namespace qvutil
