#include "game/ui/BackdropCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/ktRetained.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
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

kite::KTRenderTexture* createTarget(const kite::KTSize& size)
{
    kite::KTRenderTexture* target = kite::KTRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (target == nullptr) {
        qvutil::logError("BackdropCache: no offscreen target of " + std::to_string(static_cast<int>(size.width)) + " x " +
                         std::to_string(static_cast<int>(size.height)) + " points; the layers are drawn each frame");
        return nullptr;
    }
    target->retain();
    target->setPosition(kite::KTPoint(0.5f * size.width, 0.5f * size.height));
    return target;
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
    kite::ktReleaseAndNull(target);
    kite::ktReleaseAndNull(litTarget);
    for (kite::KTLayerColor* light : lights) {
        light->release();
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

void BackdropCache::addLight(kite::KTLayerColor* light, int z)
{
    if (light == nullptr) {
        return;
    }
    light->retain();
    lights.push_back(light);
    addChild(light, z);
}

bool BackdropCache::isLight(const kite::KTNode* node) const
{
    return std::find(lights.begin(), lights.end(), node) != lights.end();
}

void BackdropCache::dropDepartedLights()
{
    auto departed = std::stable_partition(lights.begin(), lights.end(),
                                          [this](kite::KTLayerColor* light) { return light->getParent() == this; });
    for (auto it = departed; it != lights.end(); ++it) {
        (*it)->release();
    }
    lights.erase(departed, lights.end());
}

unsigned int BackdropCache::layerCount() const
{
    return getChildrenCount() - static_cast<unsigned int>(lights.size());
}

int BackdropCache::lightOpacity() const
{
    float dark = 1.0f;
    for (kite::KTLayerColor* light : lights) {
        if (light->isVisible()) {
            dark *= 1.0f - light->getOpacity() / 255.0f;
        }
    }
    return static_cast<int>(std::lround(255.0f * (1.0f - dark)));
}

bool BackdropCache::needsRedraw()
{
    // A frame walking the scene again judges the layers' motion on its first walk, which redraws
    // them; the next walks only see a new layer.
    if (kite::KTDirector::sharedDirector()->getScreenDamage().isWalkingAgain()) {
        return dirty || layerCount() != drawnChildren;
    }
    // Only the layers count: lights flicker by their actions without touching the textures.
    bool moving = false;
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count() && !moving; ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        moving = !isLight(child) && (child->numberOfRunningActions() > 0 || subtreeRunsActions(child));
    }
    // An action that ended in this frame's update has left its last values to be drawn.
    const bool redraw = dirty || moving || wasMoving || layerCount() != drawnChildren;
    wasMoving = moving;
    return redraw;
}

bool BackdropCache::prepareTarget()
{
    const kite::KTSize pixels = kite::KTDirector::sharedDirector()->getWinSizeInPixels();
    if (target != nullptr && pixels.width == targetPixels.width && pixels.height == targetPixels.height) {
        return true;
    }
    kite::ktReleaseAndNull(target);
    kite::ktReleaseAndNull(litTarget);
    target = createTarget(getContentSize());
    if (target == nullptr) {
        return false;
    }
    target->getSprite()->setBlendFunc(kite::ktBlendFunc{GL_ONE, GL_ZERO});
    targetPixels = pixels;
    dirty = true;
    return true;
}

void BackdropCache::drawLayers(kite::KTRenderTexture* into, kite::KTLayerColor* fullLight)
{
    // The layers are drawn in the backdrop's own space: a scene sliding in moves the texture.
    into->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    sortAllChildren();
    kite::KTArray* layers = getChildren();
    for (unsigned int i = 0; layers != nullptr && i < layers->count(); ++i) {
        auto* layer = static_cast<kite::KTNode*>(layers->objectAtIndex(i));
        if (!isLight(layer)) {
            layer->visit();
        } else if (layer == fullLight) {
            const GLubyte opacity = fullLight->getOpacity();
            const bool visible = fullLight->isVisible();
            fullLight->setOpacity(255);
            fullLight->setVisible(true);
            fullLight->visit();
            fullLight->setOpacity(opacity);
            fullLight->setVisible(visible);
        }
    }
    into->end();
}

void BackdropCache::redraw()
{
    drawLayers(target, nullptr);
    drawnChildren = layerCount();
    dirty = false;
    litDirty = true;
    ++redraws;
}

void BackdropCache::showLit(int opacity)
{
    if (litTarget == nullptr) {
        litTarget = createTarget(getContentSize());
        if (litTarget == nullptr) {
            return;
        }
        // Blends the lit picture over the still one by the lights' opacity, whatever alpha the
        // layers left in the texture.
        litTarget->getSprite()->setBlendFunc(kite::ktBlendFunc{GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA});
        litDirty = true;
    }
    if (litDirty) {
        drawLayers(litTarget, lights.front());
        litDirty = false;
        ++redraws;
        measureLitBox();
    }
    if (litBox.size.width <= 0.0f || litBox.size.height <= 0.0f) {
        return;
    }
    // The box in window pixels, outward to whole pixels.
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTEGLViewProtocol* view = director->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    const kite::KTRect world = kite::KTRectApplyAffineTransform(litBox, nodeToWorldTransform());
    const kite::KTRect& port = view->getViewPortRect();
    const kite::KTScreenBox box{
        static_cast<int>(std::floor(world.getMinX() * view->getScaleX() + port.origin.x)),
        static_cast<int>(std::floor(world.getMinY() * view->getScaleY() + port.origin.y)),
        static_cast<int>(std::ceil(world.getMaxX() * view->getScaleX() + port.origin.x)),
        static_cast<int>(std::ceil(world.getMaxY() * view->getScaleY() + port.origin.y))};
    kite::ktGLBlendColor(0.0f, 0.0f, 0.0f, static_cast<float>(opacity) / 255.0f);
    kite::KTClippedDrawing clip;
    clip.begin(box);
    litTarget->visit();
    clip.end();
}

void BackdropCache::measureLitBox()
{
    const kite::KTSize size = getContentSize();
    litBox = kite::KTRect(0.0f, 0.0f, size.width, size.height);
    const kite::KTSize pixels = target->getSprite()->getTexture()->getContentSizeInPixels();
    const int wide = static_cast<int>(pixels.width);
    const int high = static_cast<int>(pixels.height);
    if (wide <= 0 || high <= 0 || !litTarget->getSprite()->getTexture()->getContentSizeInPixels().equals(pixels)) {
        return;
    }
    // Rows from the bottom, as the layers were drawn in the backdrop's space.
    auto read = [wide, high](kite::KTRenderTexture* from, std::vector<uint32_t>& into) {
        into.assign(static_cast<size_t>(wide) * static_cast<size_t>(high), 0u);
        from->begin();
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, wide, high, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
        from->end();
        return glGetError() == GL_NO_ERROR;
    };
    std::vector<uint32_t> still;
    std::vector<uint32_t> lit;
    if (!read(target, still) || !read(litTarget, lit)) {
        qvutil::logError("BackdropCache: the pictures could not be read back; a light is blended over all of them");
        return;
    }
    int left = wide;
    int right = -1;
    int bottom = high;
    int top = -1;
    for (int y = 0; y < high; ++y) {
        const uint32_t* a = &still[static_cast<size_t>(y) * static_cast<size_t>(wide)];
        const uint32_t* b = &lit[static_cast<size_t>(y) * static_cast<size_t>(wide)];
        for (int x = 0; x < wide; ++x) {
            if (a[x] != b[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    }
    if (right < 0) {
        litBox = kite::KTRect();
        return;
    }
    // A pixel more on each side for the filtering of the copy.
    const float pointsX = size.width / pixels.width;
    const float pointsY = size.height / pixels.height;
    const float x0 = static_cast<float>(std::max(left - 1, 0)) * pointsX;
    const float y0 = static_cast<float>(std::max(bottom - 1, 0)) * pointsY;
    const float x1 = static_cast<float>(std::min(right + 2, wide)) * pointsX;
    const float y1 = static_cast<float>(std::min(top + 2, high)) * pointsY;
    litBox = kite::KTRect(x0, y0, x1 - x0, y1 - y0);
}

void BackdropCache::drawStill()
{
    // The still picture replaces what lies under it, so it is drawn with the plain texture
    // program (no colour to multiply, no blending), which a software renderer copies far faster
    // than a sprite's quad; upside down, as a framebuffer's rows are.
    kite::KTSpriteRun::flush();
    kite::ktGLBlendFunc(GL_ONE, GL_ZERO);
    const kite::KTSize size = getContentSize();
    target->getSprite()->getTexture()->drawInRect(kite::KTRect(0.0f, size.height, size.width, -size.height));
    ++kite::g_uNumberOfDraws;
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
    dropDepartedLights();
    if (needsRedraw()) {
        redraw();
    }
    kmGLPushMatrix();
    transform();
    drawStill();
    const int opacity = lightOpacity();
    if (opacity > 0) {
        showLit(opacity);
    }
    kmGLPopMatrix();
}

} // namespace ashvale
