#include "game/ui/BackdropCache.h"

#include <GLES2/gl2.h>

#include <string>

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Log.h"

namespace ashvale {

namespace {

bool subtreeRunsActions(kite::KTNode* node)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->numberOfRunningActions() > 0 || subtreeRunsActions(child)) {
            return true;
        }
    }
    return false;
}

} // namespace

BackdropCache* BackdropCache::create(const kite::KTSize& size)
{
    auto* cache = new BackdropCache();
    if (!cache->initWithSize(size)) {
        delete cache;
        return nullptr;
    }
    cache->autorelease();
    return cache;
}

BackdropCache::~BackdropCache()
{
    if (target != nullptr) {
        target->release();
    }
}

bool BackdropCache::initWithSize(const kite::KTSize& size)
{
    if (!kite::KTNode::init()) {
        return false;
    }
    setContentSize(size);
    return true;
}

bool BackdropCache::needsRedraw()
{
    const bool moving = subtreeRunsActions(this);
    // An action that ended in this frame's update has left its last values to be drawn.
    const bool redraw = dirty || moving || wasMoving || getChildrenCount() != drawnChildren;
    wasMoving = moving;
    return redraw;
}

bool BackdropCache::prepareTarget()
{
    const kite::KTSize pixels = kite::KTDirector::sharedDirector()->getWinSizeInPixels();
    if (target != nullptr && pixels.width == targetPixels.width && pixels.height == targetPixels.height) {
        return true;
    }
    if (target != nullptr) {
        target->release();
        target = nullptr;
    }
    const kite::KTSize size = getContentSize();
    target = kite::KTRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (target == nullptr) {
        qvutil::logError("BackdropCache: no offscreen target of " + std::to_string(static_cast<int>(size.width)) + " x " +
                         std::to_string(static_cast<int>(size.height)) + " points; the layers are drawn each frame");
        return false;
    }
    target->retain();
    target->getSprite()->setBlendFunc(kite::ktBlendFunc{GL_ONE, GL_ZERO});
    target->setPosition(kite::KTPoint(0.5f * size.width, 0.5f * size.height));
    targetPixels = pixels;
    dirty = true;
    return true;
}

void BackdropCache::redraw()
{
    // The layers are drawn in the backdrop's own space: a scene sliding in moves the texture.
    target->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    sortAllChildren();
    kite::KTArray* layers = getChildren();
    for (unsigned int i = 0; layers != nullptr && i < layers->count(); ++i) {
        static_cast<kite::KTNode*>(layers->objectAtIndex(i))->visit();
    }
    target->end();
    drawnChildren = getChildrenCount();
    dirty = false;
    ++redraws;
}

void BackdropCache::visit()
{
    if (!isVisible() || getChildrenCount() == 0) {
        return;
    }
    if (!prepareTarget()) {
        kite::KTNode::visit();
        return;
    }
    if (needsRedraw()) {
        redraw();
    }
    kmGLPushMatrix();
    transform();
    target->visit();
    kmGLPopMatrix();
}

} // namespace ashvale
