#ifndef ASHVALE_UI_SCENEHELPERS_H
#define ASHVALE_UI_SCENEHELPERS_H

// Small helpers the screens, the match display and the shop share.

#include "engine/base/KTDirector.h"
#include "engine/base/KTGeometry.h"

namespace ashvale {

class MenuButton;

inline kite::KTSize winSize()
{
    return kite::KTDirector::sharedDirector()->getWinSize();
}

// Shows the controller's A glyph on a button; a null button is skipped.
void addControllerGlyph(MenuButton* button);

// Releases every key and centres every axis of each connected controller.
void resetConnectedDevices();

} // namespace ashvale

#endif
