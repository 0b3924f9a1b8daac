#ifndef ASHVALE_UI_SCREENCLIP_H
#define ASHVALE_UI_SCREENCLIP_H

#include "engine/base/KTGeometry.h"

namespace kite {
class KTNode;
}

namespace ashvale {

// The node's content rectangle on screen in points times the content scale factor, as the GL
// view's scissor takes it. With `wholePoints` the origin and extent are truncated to whole points
// first.
kite::KTRect screenRect(kite::KTNode* node, bool wholePoints);

// The same rectangle cut at the left and bottom screen edges; false when nothing of it lies on
// screen.
bool screenClipRect(kite::KTNode* node, bool wholePoints, kite::KTRect& rect);

// Switches the scissor test on with the given rectangle (same unit as above).
void beginScreenClip(const kite::KTRect& rect);

// Switches the scissor test off and opens the scissor to the whole window again.
void endScreenClip();

} // namespace ashvale

#endif
