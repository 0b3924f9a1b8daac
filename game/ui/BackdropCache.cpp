/*
 * Draws a backdrop's layers into a texture and shows that texture until a layer changes, instead
 * of drawing the layers each frame. Lights are kept apart: a second texture holds the layers with
 * the first light at full strength, and the lights' current opacity decides how much of it is
 * mixed over the still picture, so a flicker redraws neither texture. visit() runs the steps in
 * order: prepare the texture, redraw it if needed, then show it in one mixed pass or, failing
 * that, as a copy and a blend. Without a texture the layers are drawn as ordinary children.
 */
#include "game/ui/BackdropCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/KTActionManager.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/ktRetained.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/ktShaders.h"
#include "framework/core/Log.h"

namespace ashvale {

namespace {

// Looks at the descendants but not at the node itself, so the caller tests the node's own actions
// too. It stops at the first one found.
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

// Where each texel of a picture lies on one pixel, the nearest texel is the one a pixel shows:
// a quad cut from the picture's then shows the same pixels as the whole quad.
void sampleNearest(kite::KTTexture2D* texture, bool nearest, bool& now)
{
    if (nearest == now) {
        return;
    }
    if (nearest) {
        texture->setAliasTexParameters();
    } else {
        texture->setAntiAliasTexParameters();
    }
    now = nearest;
}

// Returns the target with a reference that the caller must release, or null after logging. It is
// placed at the middle of the backdrop, so that a plain visit() of it covers the backdrop from its
// origin.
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
    // These match the retain in createTarget, the `new` in prepareMixProgram and the retain in
    // addLight.
    kite::ktReleaseAndNull(target);
    kite::ktReleaseAndNull(litTarget);
    kite::ktReleaseAndNull(mixProgram);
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
    // The list holds its own reference, so the pointer stays valid if the light is removed from
    // the backdrop before dropDepartedLights has taken it off the list.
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
    // A stable partition keeps the order of the remaining lights, which matters because the first
    // one is the light drawn into the lit picture.
    auto departed = std::stable_partition(lights.begin(), lights.end(),
                                          [this](kite::KTLayerColor* light) { return light->getParent() == this; });
    for (auto it = departed; it != lights.end(); ++it) {
        (*it)->release();
    }
    lights.erase(departed, lights.end());
}

// Right only while each listed light is also a child, which is why visit() drops departed lights
// first. With 5 children and 1 light there are 4 layers; if the light had left but was still
// listed, the result would be 3 and cause a needless redraw.
unsigned int BackdropCache::layerCount() const
{
    return getChildrenCount() - static_cast<unsigned int>(lights.size());
}

// Lights drawn one over another multiply what they let through. Two at 128 let through 0.498 *
// 0.498 = 0.248, which gives 192, not 256; hidden ones count for nothing. The result stands for
// all the lights together, but is shown through a picture of the first alone, so it fits lights
// that look alike.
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
        // Returns before `wasMoving` is touched, so that repeated walks of one frame do not use up
        // the last redraw after a motion.
        return dirty || layerCount() != drawnChildren;
    }
    // Only the layers count: lights flicker by their actions without touching the textures.
    bool moving = false;
    // A change that neither runs an action nor alters the number of layers is not noticed here; it
    // shows only once `dirty` is set.
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count() && !moving; ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        moving = !isLight(child) && (child->numberOfRunningActions() > 0 || subtreeRunsActions(child));
    }
    // An action that ended in this frame's update has left its last values to be drawn.
    const bool redraw = dirty || moving || wasMoving || layerCount() != drawnChildren;
    // If an action ends in the update of frame 4, that frame finds nothing moving but `wasMoving`
    // still true and redraws; frame 5 does not.
    wasMoving = moving;
    return redraw;
}

// Makes the still texture when there is none or the window's pixel size has changed. Returns false
// when it cannot be created, and visit() then draws the layers directly.
bool BackdropCache::prepareTarget()
{
    const kite::KTSize pixels = kite::KTDirector::sharedDirector()->getWinSizeInPixels();
    if (target != nullptr && pixels.width == targetPixels.width && pixels.height == targetPixels.height) {
        return true;
    }
    kite::ktReleaseAndNull(target);
    // The lit texture has to match the still one in size, so both go together; prepareLit makes
    // the new one when a light is next needed.
    kite::ktReleaseAndNull(litTarget);
    target = createTarget(getContentSize());
    if (target == nullptr) {
        return false;
    }
    // The picture replaces what lies below it, whatever alpha the layers left in the texture.
    target->getSprite()->setBlendFunc(kite::ktBlendFunc{GL_ONE, GL_ZERO});
    targetPixels = pixels;
    // The new texture is still empty, so the layers must be drawn before it is shown.
    dirty = true;
    stillBlit.drop();
    return true;
}

// Draws the layers in z order and skips the lights, except `fullLight` if one is given. That one
// is drawn at its own place in the order, so layers above it still cover it in the lit picture.
void BackdropCache::drawLayers(kite::KTRenderTexture* into, kite::KTLayerColor* fullLight)
{
    // The layers are drawn in the backdrop's own space: a scene sliding in moves the texture.
    into->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    // The children are visited directly here and not through the node's own visit(), so their
    // order has to be brought up to date first.
    sortAllChildren();
    kite::KTArray* layers = getChildren();
    for (unsigned int i = 0; layers != nullptr && i < layers->count(); ++i) {
        auto* layer = static_cast<kite::KTNode*>(layers->objectAtIndex(i));
        if (!isLight(layer)) {
            layer->visit();
        } else if (layer == fullLight) {
            // The light is drawn visible and fully opaque for this picture and then gets its own
            // values back, so the picture does not depend on where in a flicker it was made.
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
    // The lit picture contains the same layers, so it is out of date too; it is redrawn only when
    // a light next shows.
    litDirty = true;
    ++redraws;
}

// Brings the lit picture up to date. It reads lights.front(), so there must be at least one light;
// visit() gets here only with an opacity above 0, which takes a visible light.
bool BackdropCache::prepareLit()
{
    if (litTarget == nullptr) {
        litTarget = createTarget(getContentSize());
        if (litTarget == nullptr) {
            return false;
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
        // Compares the two pictures, so it must come after both have been drawn.
        measureLitBox();
    }
    return true;
}

// Blends the lit picture over the still one already on the screen. At opacity 64 the share is 64 /
// 255 = 0.251, so a still value of 200 and a lit one of 40 give about 160. With no rectangles the
// light changes nothing and nothing is drawn.
void BackdropCache::showLit(int opacity)
{
    if (!prepareLit() || litRects.empty()) {
        return;
    }
    const bool onPixels = texelsOnPixels();
    // When texels and pixels do not match one to one, filtering reaches into neighbouring texels,
    // so the wider set of rectangles is used.
    const std::vector<kite::KTScreenBox>& rects = onPixels ? litRects : litRectsNear;
    kite::ktGLBlendColor(0.0f, 0.0f, 0.0f, static_cast<float>(opacity) / 255.0f);
    kite::KTSprite* sprite = litTarget->getSprite();
    kite::KTTexture2D* texture = sprite->getTexture();
    const kite::ktBlendFunc blend = sprite->getBlendFunc();
    sampleNearest(texture, onPixels, litNearest);
    // One quad per rectangle, all in one draw call; a quad's texels are the ones the whole
    // picture's quad shows at its place, so the pixels are those the whole blend leaves there.
    const kite::KTSize size = getContentSize();
    const kite::KTSize pixels = texture->getContentSizeInPixels();
    // Factors from texels to texture coordinates and to points. For 960 texels used of a 1024-wide
    // texture, maxS is 0.9375 and toS is 1 / 1024; over 480 points pointsX is 0.5, so texel 100
    // lies at 50 points.
    const float toS = texture->getMaxS() / pixels.width;
    const float toT = texture->getMaxT() / pixels.height;
    const float pointsX = size.width / pixels.width;
    const float pointsY = size.height / pixels.height;
    for (const kite::KTScreenBox& rect : rects) {
        kite::ktV3F_C4B_T2F_Quad quad{};
        auto corner = [&](kite::ktV3F_C4B_T2F& vertex, int x, int y) {
            vertex.vertices = kite::ktVertex3F{static_cast<float>(x) * pointsX, static_cast<float>(y) * pointsY, 0.0f};
            vertex.colors = kite::ktColor4B{255, 255, 255, 255};
            // Rows from the bottom, as the layers were drawn.
            vertex.texCoords = kite::ktTex2F{static_cast<float>(x) * toS, static_cast<float>(y) * toT};
        };
        corner(quad.bl, rect.x0, rect.y0);
        corner(quad.br, rect.x1, rect.y0);
        corner(quad.tl, rect.x0, rect.y1);
        corner(quad.tr, rect.x1, rect.y1);
        // A quad that the run does not take is drawn by itself under a scissor, so no rectangle is
        // left out.
        if (!kite::KTSpriteRun::append(quad, texture, sprite->getShaderProgram(), blend)) {
            drawLitRectAlone(rect);
        }
    }
}

bool BackdropCache::texelsOnPixels()
{
    int x = 0;
    int y = 0;
    return litTarget != nullptr && texelsOnPixels(litTarget, x, y);
}

// Tells whether each texel of the picture falls on exactly one window pixel: no rotation or skew,
// a scale of 1 and a whole-pixel origin. A picture of 960 texels over 480 points at a view scale
// of 2 has the scale 1, but an origin at 10.25 points lands on pixel 20.5 and fails. `x` and `y`
// receive the picture's window position only when the result is true.
bool BackdropCache::texelsOnPixels(kite::KTRenderTexture* picture, int& x, int& y)
{
    kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView();
    if (view == nullptr || picture == nullptr) {
        return false;
    }
    const kite::KTSize size = getContentSize();
    const kite::KTSize pixels = picture->getSprite()->getTexture()->getContentSizeInPixels();
    const kite::KTAffineTransform world = nodeToWorldTransform();
    const kite::KTRect& port = view->getViewPortRect();
    const float across = world.a * view->getScaleX() * size.width / pixels.width;
    const float up = world.d * view->getScaleY() * size.height / pixels.height;
    const float left = world.tx * view->getScaleX() + port.origin.x;
    const float bottom = world.ty * view->getScaleY() + port.origin.y;
    constexpr float kTolerance = 1e-3f;
    if (world.b != 0.0f || world.c != 0.0f || std::fabs(across - 1.0f) >= kTolerance ||
        std::fabs(up - 1.0f) >= kTolerance || std::fabs(left - std::round(left)) >= kTolerance ||
        std::fabs(bottom - std::round(bottom)) >= kTolerance) {
        return false;
    }
    x = static_cast<int>(std::lround(left));
    y = static_cast<int>(std::lround(bottom));
    return true;
}

void BackdropCache::drawLitRectAlone(const kite::KTScreenBox& rect)
{
    // The rectangle in window pixels, outward to whole pixels; the whole picture is drawn under
    // its scissor.
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTEGLViewProtocol* view = director->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    const kite::KTSize size = getContentSize();
    const kite::KTSize pixels = litTarget->getSprite()->getTexture()->getContentSizeInPixels();
    const float pointsX = size.width / pixels.width;
    const float pointsY = size.height / pixels.height;
    const kite::KTRect local(static_cast<float>(rect.x0) * pointsX, static_cast<float>(rect.y0) * pointsY,
                             static_cast<float>(rect.x1 - rect.x0) * pointsX,
                             static_cast<float>(rect.y1 - rect.y0) * pointsY);
    const kite::KTRect world = kite::KTRectApplyAffineTransform(local, nodeToWorldTransform());
    const kite::KTRect& port = view->getViewPortRect();
    // Lower edges are rounded down and upper ones up, so 10.3 to 20.6 becomes 10 to 21 and no
    // partly covered pixel is lost.
    const kite::KTScreenBox box{
        static_cast<int>(std::floor(world.getMinX() * view->getScaleX() + port.origin.x)),
        static_cast<int>(std::floor(world.getMinY() * view->getScaleY() + port.origin.y)),
        static_cast<int>(std::ceil(world.getMaxX() * view->getScaleX() + port.origin.x)),
        static_cast<int>(std::ceil(world.getMaxY() * view->getScaleY() + port.origin.y))};
    kite::KTClippedDrawing clip;
    clip.begin(box);
    litTarget->visit();
    clip.end();
}

// Turns a grid of marked cells into rectangles that do not overlap, so no pixel is blended twice.
// With cells of 16, two rows marked 1 1 0 and a third marked 1 0 0 give one rectangle from (0, 0)
// to (32, 32) and one from (0, 32) to (16, 48).
void BackdropCache::rectsOfCells(const std::vector<uint8_t>& cells, int columns, int bands, int cell, int wide,
                                 int high, std::vector<kite::KTScreenBox>& rects)
{
    // Runs of marked cells in each row of cells; a run with the same ends as one in the row below
    // lengthens its rectangle.
    rects.clear();
    // Indices into `rects` of the rectangles that reach up to the current row and can still grow.
    // Indices stay valid when push_back moves the elements; pointers would not.
    std::vector<size_t> open;
    std::vector<size_t> nowOpen;
    for (int band = 0; band < bands; ++band) {
        const int y0 = band * cell;
        const int y1 = std::min(y0 + cell, high);
        const uint8_t* row = &cells[static_cast<size_t>(band) * static_cast<size_t>(columns)];
        nowOpen.clear();
        for (int column = 0; column < columns;) {
            if (row[column] == 0) {
                ++column;
                continue;
            }
            int end = column;
            while (end < columns && row[end] != 0) {
                ++end;
            }
            const int x0 = column * cell;
            // The last column and row may be cut short: in a picture 40 wide, the third cell of 16
            // ends at 40, not at 48.
            const int x1 = std::min(end * cell, wide);
            auto below = std::find_if(open.begin(), open.end(),
                                      [&](size_t i) { return rects[i].x0 == x0 && rects[i].x1 == x1; });
            if (below != open.end()) {
                rects[*below].y1 = y1;
                nowOpen.push_back(*below);
            } else {
                rects.push_back(kite::KTScreenBox{x0, y0, x1, y1});
                nowOpen.push_back(rects.size() - 1);
            }
            column = end;
        }
        // A rectangle that found no matching run in this row is no longer in the list, so it
        // cannot grow again across a gap.
        open.swap(nowOpen);
    }
}

// Finds where the light changes the picture, by comparing the two textures texel by texel, so that
// later frames need to mix only those places. Reading textures back is slow, so this runs only
// when the lit picture has been redrawn.
void BackdropCache::measureLitBox()
{
    const kite::KTSize size = getContentSize();
    litBox = kite::KTRect(0.0f, 0.0f, size.width, size.height);
    const kite::KTSize pixels = target->getSprite()->getTexture()->getContentSizeInPixels();
    const int wide = static_cast<int>(pixels.width);
    const int high = static_cast<int>(pixels.height);
    // The whole picture is entered first, so each early return below leaves a result that is
    // complete, only slower to draw.
    litRects.assign(1, kite::KTScreenBox{0, 0, std::max(wide, 0), std::max(high, 0)});
    litRectsNear = litRects;
    if (wide <= 0 || high <= 0 || !litTarget->getSprite()->getTexture()->getContentSizeInPixels().equals(pixels)) {
        return;
    }
    // Rows from the bottom, as the layers were drawn in the backdrop's space.
    std::vector<uint32_t> still;
    std::vector<uint32_t> lit;
    if (!target->readPixels(still) || !litTarget->readPixels(lit)) {
        qvutil::logError("BackdropCache: the pictures could not be read back; a light is blended over all of them");
        return;
    }
    // The grid's cells where the pictures differ, row of cells by row of cells; a cell is about
    // kLitCell window pixels on a side. Where the texels do not fall on the window's pixels one
    // to one, a pixel's filtering reads the texels next to it too: there the cells next to a
    // differing texel count as well.
    kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView();
    const float pixelsPerPoint = view != nullptr && view->getScaleX() > 0.0f ? view->getScaleX() : 1.0f;
    // Converts the cell size from window pixels to texels: a picture with half as many texels as
    // the window has pixels across the same width gets cells of half kLitCell. It is at least 1,
    // as it is used as a divisor.
    const int cell = std::max(1, static_cast<int>(std::lround(static_cast<float>(kLitCell) * pixels.width /
                                                              (size.width * pixelsPerPoint))));
    // Rounded up, so that a cut-off cell at the edge counts: 100 texels in cells of 16 need 7
    // columns.
    const int columns = (wide + cell - 1) / cell;
    const int bands = (high + cell - 1) / cell;
    std::vector<uint8_t> changed(static_cast<size_t>(columns) * static_cast<size_t>(bands), 0);
    std::vector<uint8_t> near(changed.size(), 0);
    auto mark = [&](std::vector<uint8_t>& cells, int column, int band) {
        // Neighbours of a texel at the edge of the picture can lie outside the grid and are
        // ignored.
        if (column >= 0 && band >= 0 && column < columns && band < bands) {
            cells[static_cast<size_t>(band) * static_cast<size_t>(columns) + static_cast<size_t>(column)] = 1;
        }
    };
    for (int y = 0; y < high; ++y) {
        const uint32_t* a = &still[static_cast<size_t>(y) * static_cast<size_t>(wide)];
        const uint32_t* b = &lit[static_cast<size_t>(y) * static_cast<size_t>(wide)];
        const int band = y / cell;
        for (int x = 0; x < wide; ++x) {
            if (a[x] == b[x]) {
                continue;
            }
            mark(changed, x / cell, band);
            mark(near, x / cell, band);
            const int inX = x % cell;
            const int inY = y % cell;
            // Only a texel on the border of its cell has neighbours in another cell. With cells of
            // 16, texel 15 marks cell 1 as well through texel 16, while texel 8 marks only its
            // own.
            if (inX != 0 && inX != cell - 1 && inY != 0 && inY != cell - 1) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    mark(near, (x + dx) / cell, (y + dy) / cell);
                }
            }
        }
    }
    rectsOfCells(changed, columns, bands, cell, wide, high, litRects);
    rectsOfCells(near, columns, bands, cell, wide, high, litRectsNear);
    // The light leaves no visible trace, for example when layers above cover it; the empty list
    // keeps both ways of drawing from mixing anything.
    if (litRects.empty()) {
        litBox = kite::KTRect();
        return;
    }
    // The box around all the changed rectangles, turned from texels into points below.
    kite::KTScreenBox around = litRects.front();
    for (const kite::KTScreenBox& rect : litRects) {
        around.x0 = std::min(around.x0, rect.x0);
        around.y0 = std::min(around.y0, rect.y0);
        around.x1 = std::max(around.x1, rect.x1);
        around.y1 = std::max(around.y1, rect.y1);
    }
    const float pointsX = size.width / pixels.width;
    const float pointsY = size.height / pixels.height;
    litBox = kite::KTRect(static_cast<float>(around.x0) * pointsX, static_cast<float>(around.y0) * pointsY,
                          static_cast<float>(around.x1 - around.x0) * pointsX,
                          static_cast<float>(around.y1 - around.y0) * pointsY);
}

// The negative height turns the picture over: it starts at the top edge and runs down, because the
// rows of a texture that was drawn into begin at the bottom.
kite::KTRect BackdropCache::stillRect() const
{
    const kite::KTSize size = getContentSize();
    return kite::KTRect(0.0f, size.height, size.width, -size.height);
}

// Shows the still picture in the cheapest way that works: a blit, then quads for the changed parts
// of the frame, then the whole picture. Each way reports failure, so that the next one can take
// over.
void BackdropCache::drawStill()
{
    // The still picture replaces what lies under it, so it is drawn with the plain texture
    // program (no colour to multiply, no blending), which a software renderer copies far faster
    // than a sprite's quad; upside down, as a framebuffer's rows are.
    kite::KTSpriteRun::flush();
    // Set after the flush, which draws the sprites still waiting; they belong below the backdrop
    // and need their own blending.
    kite::ktGLBlendFunc(GL_ONE, GL_ZERO);
    kite::KTTexture2D* texture = target->getSprite()->getTexture();
    int x = 0;
    int y = 0;
    const bool onPixels = texelsOnPixels(target, x, y);
    // Sampled as the quad samples it, for the copy the blits read as well.
    sampleNearest(texture, onPixels, stillNearest);
    kite::KTScreenBox filled;
    if (copiesByBlit && drawsOnScreen() && stillBlit.place(target, stillRect(), filled)) {
        // Without areas layParts does not use x and y, so this also holds when the texels are off
        // the pixels and both are still 0.
        layParts(filled, x, y, nullptr, false);
        if (blitParts()) {
            ++kite::g_uNumberOfDraws;
            return;
        }
    }
    // The quads are computed in whole window pixels, so they need the one-to-one placement;
    // otherwise the whole picture is drawn.
    if (!(onPixels && drawStillInFrameRects(texture, x, y))) {
        texture->drawInRect(stillRect());
    }
    ++kite::g_uNumberOfDraws;
}

// The window pixels covered by a picture whose texels lie one to one on them, with x and y from
// texelsOnPixels.
kite::KTScreenBox BackdropCache::texelBox(kite::KTTexture2D* texture, int x, int y)
{
    const kite::KTSize pixels = texture->getContentSizeInPixels();
    return kite::KTScreenBox{x, y, x + static_cast<int>(pixels.width), y + static_cast<int>(pixels.height)};
}

namespace {

// The parts of `box` outside every one of `areas` (which do not overlap), band by band.
void subtract(const kite::KTScreenBox& box, const std::vector<kite::KTScreenBox>& areas,
              std::vector<kite::KTScreenBox>& parts)
{
    // The box is cut into bands at the upper and lower edges of the areas. For a box from 0 to 10
    // both ways and an area with x 3 to 6 and y 2 to 5, the bands are 0-2, 2-5 and 5-10; the
    // middle one leaves x 0-3 and 6-10, the others stay whole.
    std::vector<int> edges{box.y0, box.y1};
    for (const kite::KTScreenBox& area : areas) {
        if (!area.cutTo(box).isEmpty()) {
            edges.push_back(std::max(area.y0, box.y0));
            edges.push_back(std::min(area.y1, box.y1));
        }
    }
    std::sort(edges.begin(), edges.end());
    // Areas often share an edge, and a doubled edge would make a band of no height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int, int>> spans;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i];
        const int y1 = edges[i + 1];
        spans.clear();
        for (const kite::KTScreenBox& area : areas) {
            // Since the edges of the areas are band limits, an area covers a band completely or
            // not at all.
            if (area.y0 <= y0 && area.y1 >= y1 && area.x0 < box.x1 && area.x1 > box.x0) {
                spans.emplace_back(std::max(area.x0, box.x0), std::min(area.x1, box.x1));
            }
        }
        std::sort(spans.begin(), spans.end());
        // `x` is the end of what has been dealt with so far; a gap before the next span becomes a
        // part, and so does what is left after the last one.
        int x = box.x0;
        for (const auto& span : spans) {
            if (span.first > x) {
                parts.push_back(kite::KTScreenBox{x, y0, span.first, y1});
            }
            x = std::max(x, span.second);
        }
        if (x < box.x1) {
            parts.push_back(kite::KTScreenBox{x, y0, box.x1, y1});
        }
    }
}

// Two pictures mixed by an amount: what blending the second over the first by a constant
// alpha leaves, in one pass.
const char* const kMixFragmentShader = R"(
precision lowp float;

varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;
uniform sampler2D u_lit;
uniform float u_amount;

void main()
{
    gl_FragColor = mix(texture2D(KT_Texture0, v_texCoord), texture2D(u_lit, v_texCoord), u_amount);
}
)";

} // namespace

// Fills `partBoxes` with the window rectangles to draw: the whole picture when `areas` is null,
// otherwise what lies inside the areas or, with `outside`, around them. The list is shared by
// blitParts and drawParts and is emptied by the next call, so it has to be drawn before that.
void BackdropCache::layParts(const kite::KTScreenBox& picture, int x, int y,
                             const std::vector<kite::KTScreenBox>* areas, bool outside)
{
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    const kite::KTScreenBox* clip = damage.getClip();
    partBoxes.clear();
    auto addPart = [&](const kite::KTScreenBox& part) {
        if (!part.isEmpty()) {
            partBoxes.push_back(part);
        }
    };
    // The areas in window pixels.
    std::vector<kite::KTScreenBox> placed;
    if (areas != nullptr) {
        for (const kite::KTScreenBox& area : *areas) {
            // Areas are in texels from the picture's corner: one from (0, 0) to (16, 16) in a
            // picture at (20, 5) lies at (20, 5) to (36, 21).
            placed.push_back(kite::KTScreenBox{area.x0 + x, area.y0 + y, area.x1 + x, area.y1 + y});
        }
    }
    const std::vector<kite::KTScreenBox>& rects = damage.getFrameRects();
    std::vector<kite::KTScreenBox> outsideParts;
    // A frame without changed rectangles still takes one round, with the whole picture in place of
    // a rectangle.
    for (size_t i = 0; i < std::max<size_t>(rects.size(), 1); ++i) {
        kite::KTScreenBox within = rects.empty() ? picture : rects[i].cutTo(picture);
        if (clip != nullptr) {
            within = within.cutTo(*clip);
        }
        if (within.isEmpty()) {
            continue;
        }
        if (areas == nullptr) {
            addPart(within);
        } else if (outside) {
            outsideParts.clear();
            subtract(within, placed, outsideParts);
            for (const kite::KTScreenBox& part : outsideParts) {
                addPart(part);
            }
        } else {
            for (const kite::KTScreenBox& area : placed) {
                addPart(within.cutTo(area));
            }
        }
    }
}

// Draws `partBoxes` from a picture whose corner is at window pixel (x, y), with one texel to a
// pixel. Positions are given in points, because the backdrop's transform is already in place when
// this runs.
void BackdropCache::drawParts(kite::KTGLProgram* program, kite::KTTexture2D* texture, int x, int y)
{
    if (partBoxes.empty()) {
        return;
    }
    const kite::KTSize size = getContentSize();
    const kite::KTSize pixels = texture->getContentSizeInPixels();
    const float toS = texture->getMaxS() / pixels.width;
    const float toT = texture->getMaxT() / pixels.height;
    const float pointsX = size.width / pixels.width;
    const float pointsY = size.height / pixels.height;
    partVertices.clear();
    for (const kite::KTScreenBox& part : partBoxes) {
        // Position (points) and texture coordinates of a corner, in the picture's texels.
        auto corner = [&](int px, int py) {
            // Window pixel 120 in a picture at x = 20 is texel 100.
            const float tx = static_cast<float>(px - x);
            const float ty = static_cast<float>(py - y);
            partVertices.insert(partVertices.end(), {tx * pointsX, ty * pointsY, tx * toS, ty * toT});
        };
        // Two triangles for each part, with the corners on the shared diagonal given twice.
        corner(part.x0, part.y0);
        corner(part.x1, part.y0);
        corner(part.x0, part.y1);
        corner(part.x1, part.y0);
        corner(part.x1, part.y1);
        corner(part.x0, part.y1);
    }
    kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_Position | kite::kKTVertexAttribFlag_TexCoords);
    program->use();
    program->setUniformsForBuiltins();
    kite::ktGLBindTexture2D(texture->getName());
    constexpr GLsizei kStride = 4 * sizeof(float);
    // The pointers lead straight into `partVertices`, so it must not change before the draw call,
    // and no array buffer may be bound, or they would be taken as offsets into it.
    glVertexAttribPointer(kite::kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride, partVertices.data());
    glVertexAttribPointer(kite::kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride, partVertices.data() + 2);
    // Four floats make a vertex: one part has 24 floats and so 6 vertices.
    kite::ktDrawArraysInFrameRects(GL_TRIANGLES, 0, static_cast<int>(partVertices.size() / 4));
}

// False while the damage tracker is noting or measuring, or while drawing goes to a texture. The
// blit and the mixed pass are used only when this holds.
bool BackdropCache::drawsOnScreen()
{
    const kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    return !damage.isNoting() && !damage.isMeasuring() && !damage.isOffscreen();
}

// When this returns false, `partBoxes` is still the list to draw, and drawStillLit passes it on to
// drawParts.
bool BackdropCache::blitParts()
{
    if (!stillBlit.copy(partBoxes)) {
        return false;
    }
    ++blitFrames;
    return true;
}

// Returns false before drawing anything if the frame is not drawn by rectangles or the program is
// missing, so the caller can draw the whole picture instead.
bool BackdropCache::drawStillInFrameRects(kite::KTTexture2D* texture, int x, int y)
{
    if (!kite::KTDirector::sharedDirector()->getScreenDamage().drawsByFrameRects()) {
        return false;
    }
    kite::KTGLProgram* program =
        kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTexture);
    if (program == nullptr) {
        return false;
    }
    // A frame drawn by its changed rectangles: the picture's part in each, cut to the clip, as
    // one quad of one draw call, instead of the whole quad drawn once under each rectangle's
    // scissor.
    layParts(texelBox(texture, x, y), x, y, nullptr, false);
    drawParts(program, texture, x, y);
    return true;
}

// Builds the mixing program on first use and keeps it. After a failure nothing is kept, and the
// next call tries again.
bool BackdropCache::prepareMixProgram()
{
    if (mixProgram != nullptr) {
        return true;
    }
    auto* made = new kite::KTGLProgram();
    if (!made->initWithVertexShaderByteArray(kite::ktPositionTexture_vert, kMixFragmentShader)) {
        made->release();
        return false;
    }
    // Attribute locations take effect when a program is linked, so they are given before link().
    made->addAttribute(kite::kKTAttributeNamePosition, kite::kKTVertexAttrib_Position);
    made->addAttribute(kite::kKTAttributeNameTexCoord, kite::kKTVertexAttrib_TexCoords);
    if (!made->link()) {
        made->release();
        return false;
    }
    made->updateUniforms();
    // Uniforms are set on the program in use. The lit picture is read from texture unit 1 and
    // stays assigned to it; only the amount changes from frame to frame.
    made->use();
    made->setUniformLocationWith1i(made->getUniformLocationForName("u_lit"), 1);
    mixAmount = made->getUniformLocationForName("u_amount");
    mixProgram = made;
    return true;
}

// Draws the still and lit pictures together in one pass. False means that nothing has been put on
// the screen, and visit() then draws the copy and the blend; a lit picture prepared here is reused
// for that.
bool BackdropCache::drawStillLit(int opacity)
{
    kite::KTGLProgram* plain =
        kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTexture);
    // A frame being listed notes the copy and the blend as they are drawn otherwise; drawn into a
    // texture (a transition's picture of the screen), the backdrop is drawn whole the usual way.
    if (!drawsOnScreen() || plain == nullptr || !prepareLit() ||
        !prepareMixProgram()) {
        return false;
    }
    kite::KTTexture2D* still = target->getSprite()->getTexture();
    kite::KTTexture2D* lit = litTarget->getSprite()->getTexture();
    int x = 0;
    int y = 0;
    const kite::KTSize pixels = still->getContentSizeInPixels();
    const kite::KTSize litPixels = lit->getContentSizeInPixels();
    // The shader reads both textures at the same coordinate, so their sizes and used shares must
    // be equal.
    if (!texelsOnPixels(target, x, y) || pixels.width != litPixels.width || pixels.height != litPixels.height ||
        still->getMaxS() != lit->getMaxS() || still->getMaxT() != lit->getMaxT()) {
        return false;
    }
    sampleNearest(still, true, stillNearest);
    sampleNearest(lit, true, litNearest);
    // The still picture where the light changes nothing, the two mixed by the light's opacity
    // where it does: each pixel filled once, without blending, instead of the copy and then the
    // blend over the lit cells.
    kite::KTSpriteRun::flush();
    kite::ktGLBlendFunc(GL_ONE, GL_ZERO);
    kite::KTScreenBox filled;
    const bool placed = copiesByBlit && stillBlit.place(target, stillRect(), filled);
    layParts(texelBox(still, x, y), x, y, &litRects, true);
    // If the blit cannot be placed or fails, the same parts are drawn as quads.
    if (!(placed && blitParts())) {
        drawParts(plain, still, x, y);
    }
    // Replaces the list by the parts inside the lit rectangles. Together with the parts drawn
    // before, they cover the visible picture without overlap, which is needed because blending is
    // off.
    layParts(texelBox(still, x, y), x, y, &litRects, false);
    if (!partBoxes.empty()) {
        // The lit picture on the second unit while the mix draws; the first stays the active one.
        kite::ktGLBindTexture2DN(1, lit->getName());
        glActiveTexture(GL_TEXTURE0);
        mixProgram->use();
        // Opacity 64 gives 0.251, the same share that showLit uses, so a frame looks alike
        // whichever way it is drawn.
        mixProgram->setUniformLocationWith1f(mixAmount, static_cast<float>(opacity) / 255.0f);
        drawParts(mixProgram, still, x, y);
        kite::ktGLBindTexture2DN(1, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    ++kite::g_uNumberOfDraws;
    return true;
}

// Keeps both textures up to date and draws the result. A hidden or empty backdrop returns at once
// and leaves its textures as they are.
void BackdropCache::visit()
{
    if (!isVisible() || getChildrenCount() == 0) {
        return;
    }
    if (!prepareTarget()) {
        kite::KTNode::visit();
        return;
    }
    // Comes before needsRedraw, which counts the layers by taking the lights off the number of
    // children.
    dropDepartedLights();
    if (needsRedraw()) {
        redraw();
    }
    // The layers above were drawn into the texture in the backdrop's own space; the node's
    // transform applies only to showing the pictures.
    kmGLPushMatrix();
    transform();
    const int opacity = lightOpacity();
    // Without visible light the still picture alone is enough, and the lit one is neither made nor
    // updated.
    if (opacity <= 0 || !drawStillLit(opacity)) {
        drawStill();
        if (opacity > 0) {
            showLit(opacity);
        }
    }
    kmGLPopMatrix();
}

} // namespace ashvale
