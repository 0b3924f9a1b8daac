/*
 * Computes a node's rectangle on screen and switches the GL scissor test on and off around
 * drawing. A caller gets a rectangle from screenClipRect, draws between beginScreenClip and
 * endScreenClip, and can leave the drawing out when the former returns false. Rectangles are in
 * points times the content scale factor.
 */
#include "game/ui/ScreenClip.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTSpriteRun.h"

namespace ashvale {

kite::KTRect screenRect(kite::KTNode* node, bool wholePoints)
{
    const float s = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    kite::KTPoint origin = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Scales multiply up the parent chain: 0.5 inside a parent of 2 leaves a width of 80 at 80.
    // Rotation does not enter the size.
    for (kite::KTNode* n = node; n != nullptr; n = n->getParent()) {
        scaleX *= n->getScaleX();
        scaleY *= n->getScaleY();
    }
    float width = scaleX * node->getContentSize().width;
    float height = scaleY * node->getContentSize().height;
    if (wholePoints) {
        // Cut towards zero before the scale factor is applied, so the result is whole points times
        // s.
        origin = kite::KTPoint(std::trunc(origin.x), std::trunc(origin.y));
        width = std::trunc(width);
        height = std::trunc(height);
    }
    return kite::KTRect(s * origin.x, s * origin.y, s * width, s * height);
}

bool screenClipRect(kite::KTNode* node, bool wholePoints, kite::KTRect& rect)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const kite::KTSize window = director->getWinSize();
    const float s = director->getContentScaleFactor();
    const kite::KTRect full = screenRect(node, wholePoints);
    const float x = full.origin.x;
    const float y = full.origin.y;
    // A negative origin is moved to 0 and the part outside comes off the size: x = -30 with width
    // 100 gives 0 and 70. The far edges are not cut to the window.
    const float w = std::min(x, 0.0f) + full.size.width;
    const float h = std::min(y, 0.0f) + full.size.height;
    if (w <= 0.0f || h <= 0.0f || std::max(x, 0.0f) > s * window.width || std::max(y, 0.0f) > s * window.height) {
        // Nothing of the node is on screen; rect keeps its old value.
        return false;
    }
    rect = kite::KTRect(std::max(x, 0.0f), std::max(y, 0.0f), w, h);
    return true;
}

void beginScreenClip(const kite::KTRect& rect)
{
    // Sprites queued before the clip draw unclipped, those queued inside draw clipped.
    kite::KTSpriteRun::flush();
    glEnable(GL_SCISSOR_TEST);
    if (kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView()) {
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    }
}

void endScreenClip()
{
    // Drawn while the scissor is still on, otherwise sprites queued inside the clip would come out
    // unclipped.
    kite::KTSpriteRun::flush();
    if (kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView()) {
        view->endScissor();
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace ashvale
