/*
 * Clips a subtree with the GL scissor rectangle during visit. The node's screen rectangle is
 * widened on the chosen sides, cut to the enclosing scissor node's rectangle and pushed on a
 * shared static stack, so that nested nodes find it on top while the children draw. After the
 * children the entry is popped again; pushes and pops must stay paired, since every scissor node
 * uses the same stack.
 */
#include "game/ui/ScissorNode.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/render/KTSpriteRun.h"
#include "game/ui/ScreenClip.h"

namespace ostrevia {

std::vector<kite::KTRect> ScissorNode::scissorStack;

namespace {

// Rectangles that do not overlap give a size of 0, not a negative one: spans 0 to 100 and 60 to
// 160 give left 60 and width 40, spans 0 to 50 and 60 to 160 give width 0.
kite::KTRect intersection(const kite::KTRect& a, const kite::KTRect& b)
{
    const float left = std::max(a.getMinX(), b.getMinX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    return kite::KTRect(left, bottom, left < right ? right - left : 0.0f, bottom < top ? top - bottom : 0.0f);
}

void setScissor(const kite::KTRect& rect)
{
    if (kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView()) {
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    }
}

} // namespace

ScissorNode* ScissorNode::create(const kite::KTSize& size)
{
    auto* node = new ScissorNode();
    if (!node->init(size)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ScissorNode::init(const kite::KTSize& size)
{
    if (!kite::KTNodeRGBA::init()) {
        return false;
    }
    setContentSize(size);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void ScissorNode::visit()
{
    if (!isVisible()) {
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTRect rect = ashvale::screenRect(this, false);
    const kite::KTSize frame =
        director->getOpenGLView() != nullptr ? director->getOpenGLView()->getFrameSize() : kite::KTSize();
    // The origin moves and the size grows by the same amount, so the opposite edge stays: x 100
    // and width 200 with a frame of 1000 become -900 and 1200, still ending at 300.
    if (scissorException & ExtendLeft) {
        rect.origin.x -= frame.width;
        rect.size.width += frame.width;
    }
    if (scissorException & ExtendRight) {
        rect.size.width += frame.width;
    }
    if (scissorException & ExtendUp) {
        rect.size.height += frame.height;
    }
    if (scissorException & ExtendDown) {
        rect.origin.y -= frame.height;
        rect.size.height += frame.height;
    }
    // Cut after the widening, so an extended side still stops at the outer node's edge.
    if (!scissorStack.empty()) {
        rect = intersection(rect, scissorStack.back());
    }
    scissorStack.push_back(rect);
    kite::KTSpriteRun::flush();
    glEnable(GL_SCISSOR_TEST);
    setScissor(rect);
    kite::KTNodeRGBA::visit();
    scissorStack.pop_back();
    if (!scissorStack.empty()) {
        setScissor(scissorStack.back());
    } else {
        ashvale::endScreenClip();
    }
}

} // namespace ostrevia
