#include "game/map/CachedTerrain.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTPendingDraws.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/ktCArray.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace ashvale {

namespace {

// The texture's largest side and size: a ground beyond them is held around the viewport only.
constexpr int32_t kMaxRegionSide = 4096;
constexpr int64_t kMaxRegionPixels = 4096 * 2048;

} // namespace

bool CachedTerrain::View::isShiftedBy(const View& other, int32_t shift[2]) const
{
    if (std::memcmp(projection.mat, other.projection.mat, sizeof(projection.mat)) != 0 ||
        std::memcmp(viewport, other.viewport, sizeof(viewport)) != 0 || framebuffer != other.framebuffer) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        if (i != 12 && i != 13 && modelView.mat[i] != other.modelView.mat[i]) {
            return false;
        }
    }
    // Only a projection without depth moves every pixel alike.
    const float* p = projection.mat;
    if (p[3] != 0.0f || p[7] != 0.0f || p[11] != 0.0f || p[15] != 1.0f) {
        return false;
    }
    const float dx = other.modelView.mat[12] - modelView.mat[12];
    const float dy = other.modelView.mat[13] - modelView.mat[13];
    const float pixels[2] = {(p[0] * dx + p[4] * dy) * static_cast<float>(viewport[2]) / 2.0f,
                             (p[1] * dx + p[5] * dy) * static_cast<float>(viewport[3]) / 2.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float whole = std::round(pixels[axis]);
        if (std::fabs(pixels[axis] - whole) > 1.0e-3f || std::fabs(whole) > 1.0e6f) {
            return false;
        }
        shift[axis] = static_cast<int32_t>(whole);
    }
    return true;
}

bool CachedTerrain::View::operator==(const View& other) const
{
    return std::memcmp(modelView.mat, other.modelView.mat, sizeof(modelView.mat)) == 0 &&
           std::memcmp(projection.mat, other.projection.mat, sizeof(projection.mat)) == 0 &&
           std::memcmp(viewport, other.viewport, sizeof(viewport)) == 0 && framebuffer == other.framebuffer;
}

CachedTerrain::CachedTerrain()
    : texture(nullptr), lastView(), filledOver{}, haveLastView(false), cacheValid(false), caching(true),
      overClearedScreen(false), lastFrameCached(false)
{
}

CachedTerrain::~CachedTerrain()
{
    if (texture != nullptr) {
        texture->release();
    }
    if (baked != nullptr) {
        baked->release();
    }
}

CachedTerrain* CachedTerrain::create()
{
    auto* terrain = new CachedTerrain();
    if (!terrain->init()) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

void CachedTerrain::setCaching(bool value)
{
    caching = value;
    cacheValid = false;
    bakedValid = false;
    haveLastView = false;
    lastFrameMoved = false;
}

void CachedTerrain::setOverClearedScreen(bool value)
{
    overClearedScreen = value;
}

void CachedTerrain::setOverlay(Overlay* value)
{
    if (overlay != nullptr && overlay != value) {
        overlay->setDrawnOnlyIn(nullptr);
    }
    overlay = value;
}

void CachedTerrain::drawPieces()
{
    kite::KTArray* pieces = getChildren();
    if (pieces == nullptr) {
        return;
    }
    sortAllChildren();
    for (unsigned i = 0; i < pieces->count(); ++i) {
        if (auto* piece = static_cast<kite::KTNode*>(pieces->objectAtIndex(i))) {
            piece->visit();
        }
    }
}

void CachedTerrain::chooseRegion(const View& view, int32_t region[4])
{
    const int32_t wide = view.viewport[2];
    const int32_t high = view.viewport[3];
    // The ground's extent in this node's space: every piece's sprites.
    bool any = false;
    kite::KTRect extent;
    if (kite::KTArray* pieces = getChildren()) {
        for (unsigned i = 0; i < pieces->count(); ++i) {
            auto* piece = static_cast<kite::KTNode*>(pieces->objectAtIndex(i));
            kite::KTArray* sprites = piece != nullptr ? piece->getChildren() : nullptr;
            if (sprites == nullptr) {
                continue;
            }
            const kite::KTAffineTransform toHere = piece->nodeToParentTransform();
            for (unsigned j = 0; j < sprites->count(); ++j) {
                const kite::KTRect box = kite::KTRectApplyAffineTransform(
                    static_cast<kite::KTNode*>(sprites->objectAtIndex(j))->boundingBox(), toHere);
                if (!any) {
                    extent = box;
                    any = true;
                    continue;
                }
                const float left = std::min(extent.getMinX(), box.getMinX());
                const float bottom = std::min(extent.getMinY(), box.getMinY());
                const float right = std::max(extent.getMaxX(), box.getMaxX());
                const float top = std::max(extent.getMaxY(), box.getMaxY());
                extent = kite::KTRect(left, bottom, right - left, top - bottom);
            }
        }
    }
    // The viewport itself, and the ground's corners in the viewport's pixels around it.
    float left = 0.0f;
    float bottom = 0.0f;
    float right = static_cast<float>(wide);
    float top = static_cast<float>(high);
    if (any) {
        kmMat4 toClip;
        kmMat4Multiply(&toClip, &view.projection, &view.modelView);
        const float* m = toClip.mat;
        for (const kite::KTPoint& corner :
             {kite::KTPoint(extent.getMinX(), extent.getMinY()), kite::KTPoint(extent.getMaxX(), extent.getMinY()),
              kite::KTPoint(extent.getMinX(), extent.getMaxY()), kite::KTPoint(extent.getMaxX(), extent.getMaxY())}) {
            const float w = m[3] * corner.x + m[7] * corner.y + m[15];
            if (w <= 0.0f) {
                any = false;
                break;
            }
            const float x = ((m[0] * corner.x + m[4] * corner.y + m[12]) / w + 1.0f) * static_cast<float>(wide) / 2.0f;
            const float y = ((m[1] * corner.x + m[5] * corner.y + m[13]) / w + 1.0f) * static_cast<float>(high) / 2.0f;
            left = std::min(left, std::floor(x));
            bottom = std::min(bottom, std::floor(y));
            right = std::max(right, std::ceil(x));
            top = std::max(top, std::ceil(y));
        }
    }
    const int32_t maxSide =
        std::min(kMaxRegionSide, std::max(kite::KTConfiguration::sharedConfiguration()->getMaxTextureSize(), 0));
    filledWholeGround = any;
    const float spanX = right - left;
    const float spanY = top - bottom;
    if (!any || spanX > static_cast<float>(maxSide) || spanY > static_cast<float>(maxSide) ||
        static_cast<double>(spanX) * spanY > static_cast<double>(kMaxRegionPixels)) {
        // Too large for one texture: the viewport and half of it on every side, where there is ground.
        filledWholeGround = false;
        left = std::max(left, -static_cast<float>(wide / 2));
        bottom = std::max(bottom, -static_cast<float>(high / 2));
        right = std::min(right, static_cast<float>(wide + wide / 2));
        top = std::min(top, static_cast<float>(high + high / 2));
    }
    region[0] = static_cast<int32_t>(left);
    region[1] = static_cast<int32_t>(bottom);
    region[2] = static_cast<int32_t>(right - left);
    region[3] = static_cast<int32_t>(top - bottom);
    // A texture's size is whole points.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    if (scale > 0.0f) {
        region[2] = static_cast<int32_t>(std::ceil(static_cast<float>(region[2]) / scale - 1.0e-3f) * scale + 0.5f);
        region[3] = static_cast<int32_t>(std::ceil(static_cast<float>(region[3]) / scale - 1.0e-3f) * scale + 0.5f);
    }
}

bool CachedTerrain::prepareTexture(int32_t width, int32_t height)
{
    if (texture != nullptr) {
        const kite::KTSize size = texture->getSprite()->getTexture()->getContentSizeInPixels();
        if (static_cast<int32_t>(size.width) == width && static_cast<int32_t>(size.height) == height) {
            return true;
        }
        texture->release();
        texture = nullptr;
    }
    bakedValid = false;
    // The render texture takes its size in points; a viewport that is no whole number of points
    // would come out a pixel short, and a copy of another size would not match the screen.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    const int pointsWide = static_cast<int>(static_cast<float>(width) / scale + 0.5f);
    const int pointsHigh = static_cast<int>(static_cast<float>(height) / scale + 0.5f);
    kite::KTRenderTexture* made = kite::KTRenderTexture::create(pointsWide, pointsHigh);
    if (made == nullptr) {
        kite::KTLog("Error: CachedTerrain: no %d x %d render texture; the terrain is drawn tile by tile", width,
                    height);
        caching = false;
        return false;
    }
    kite::KTTexture2D* target = made->getSprite()->getTexture();
    const kite::KTSize size = target->getContentSizeInPixels();
    if (static_cast<int32_t>(size.width) != width || static_cast<int32_t>(size.height) != height) {
        kite::KTLog("Error: CachedTerrain: a %d x %d viewport is no whole number of points; the terrain is drawn "
                    "tile by tile",
                    width, height);
        caching = false;
        return false;
    }
    texture = made;
    texture->retain();
    // Each pixel of the copy takes its own texel: nothing to filter, and a software renderer
    // samples the nearest texel faster than it blends four.
    target->setAliasTexParameters();
    return true;
}

void CachedTerrain::fillTexture(const View& view, const float background[4])
{
    texture->beginWithClear(background[0], background[1], background[2], background[3]);
    // The view that places the tiles on screen, followed by a step that takes the region's pixels
    // of the viewport to the texture's: each tile lands on the texel of its pixel.
    const float wide = static_cast<float>(view.viewport[2]);
    const float high = static_cast<float>(view.viewport[3]);
    const int32_t* region = filledRegion;
    kmMat4 toRegion;
    kmMat4Identity(&toRegion);
    toRegion.mat[0] = wide / static_cast<float>(region[2]);
    toRegion.mat[5] = high / static_cast<float>(region[3]);
    toRegion.mat[12] = (wide - 2.0f * static_cast<float>(region[0])) / static_cast<float>(region[2]) - 1.0f;
    toRegion.mat[13] = (high - 2.0f * static_cast<float>(region[1])) / static_cast<float>(region[3]) - 1.0f;
    kmMat4 projection;
    kmMat4Multiply(&projection, &toRegion, &view.projection);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&projection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadMatrix(&view.modelView);
    drawPieces();
    texture->end();
    glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    std::memcpy(filledOver, background, sizeof(filledOver));
    filledView = view;
    cacheValid = true;
    bakedValid = false;
}

bool CachedTerrain::coversViewport(const int32_t shift[2]) const
{
    // Past the whole ground the tiles draw nothing either.
    if (filledWholeGround) {
        return true;
    }
    const int32_t* region = filledRegion;
    return region[0] + shift[0] <= 0 && region[1] + shift[1] <= 0 &&
           region[0] + shift[0] + region[2] >= filledView.viewport[2] &&
           region[1] + shift[1] + region[3] >= filledView.viewport[3];
}

void CachedTerrain::drawTexture(bool replace, const int32_t shift[2])
{
    copy(texture, filledRegion, replace, shift);
}

void CachedTerrain::copy(kite::KTRenderTexture* from, const int32_t region[4], bool replace, const int32_t shift[2])
{
    kite::KTSpriteRun::flush();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    // Premultiplied "over", as the tiles blend; or, filled over the cleared screen's colour, the
    // pixels replaced as they are.
    kite::ktGLBlendFunc(GL_ONE, replace ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
    // One quad over the region's pixels, moved, in clip space (the viewport clips it), upside
    // down as a framebuffer's rows are.
    const float wide = static_cast<float>(filledView.viewport[2]);
    const float high = static_cast<float>(filledView.viewport[3]);
    const float left = 2.0f * static_cast<float>(region[0] + shift[0]) / wide - 1.0f;
    const float top = 2.0f * static_cast<float>(region[1] + shift[1] + region[3]) / high - 1.0f;
    const kite::KTRect rect(left, top, 2.0f * static_cast<float>(region[2]) / wide,
                            -2.0f * static_cast<float>(region[3]) / high);
    if (!(replace && blit(from, rect))) {
        from->getSprite()->getTexture()->drawInRect(rect);
    }
    ++kite::g_uNumberOfDraws;
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

bool CachedTerrain::blit(kite::KTRenderTexture* from, const kite::KTRect& rect)
{
    kite::KTPictureBlit& picture = from == baked ? bakedBlit : groundBlit;
    kite::KTScreenBox filled;
    if (!picture.place(from, rect, filled)) {
        return false;
    }
    // The frame's rectangles, or the whole quad where one scissor (the frame's box, a clip)
    // bounds the frame: the blits are cut to the scissor.
    const kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    blitParts.clear();
    if (damage.drawsByFrameRects()) {
        blitParts = damage.getFrameRects();
    } else {
        blitParts.push_back(filled);
    }
    if (!picture.copy(blitParts)) {
        return false;
    }
    ++blitCount;
    return true;
}

int32_t CachedTerrain::overlayIndex() const
{
    kite::KTNode* node = overlay != nullptr ? overlay->getOverlayNode() : nullptr;
    kite::KTArray* siblings = getParent() != nullptr ? getParent()->getChildren() : nullptr;
    if (node == nullptr || siblings == nullptr || node->getParent() != getParent()) {
        return -1;
    }
    const unsigned own = siblings->indexOfObject(const_cast<CachedTerrain*>(this));
    const unsigned at = siblings->indexOfObject(node);
    if (own == kite::KT_INVALID_INDEX || at == kite::KT_INVALID_INDEX || at <= own) {
        return -1;
    }
    return static_cast<int32_t>(at);
}

void CachedTerrain::measureHoles(const View& view, const kmMat4& parentView, int32_t overlayAt)
{
    holes.clear();
    kite::KTArray* siblings = getParent()->getChildren();
    const unsigned own = siblings->indexOfObject(this);
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    kite::KTPendingDraws::flush();
    damage.beginMeasuring(view.viewport);
    kmGLPushMatrix();
    kmGLLoadMatrix(&parentView);
    for (unsigned i = own + 1; i < static_cast<unsigned>(overlayAt); ++i) {
        static_cast<kite::KTNode*>(siblings->objectAtIndex(i))->visit();
    }
    kite::KTPendingDraws::flush();
    kmGLPopMatrix();
    damage.endMeasuring(holes);
    kite::KTScreenDamage::mergeBoxes(holes, kMaxHoles);
}

bool CachedTerrain::bake(const View& view, const kmMat4& parentView)
{
    // The viewport's pixels only, texel for pixel: the overlay is drawn into them through the very
    // viewport and matrices it is drawn through on the screen, so that its vertices land where they
    // land there and its colours come out as there (a picture placed otherwise rounds them apart).
    const kite::KTSize size(static_cast<float>(view.viewport[2]), static_cast<float>(view.viewport[3]));
    if (baked != nullptr && baked->getSprite()->getTexture()->getContentSizeInPixels().equals(size)) {
        // Kept.
    } else {
        if (baked != nullptr) {
            baked->release();
            baked = nullptr;
        }
        const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
        kite::KTRenderTexture* made = kite::KTRenderTexture::create(static_cast<int>(size.width / scale + 0.5f),
                                                                    static_cast<int>(size.height / scale + 0.5f));
        if (made == nullptr || !made->getSprite()->getTexture()->getContentSizeInPixels().equals(size)) {
            kite::KTLog("Error: CachedTerrain: no %d x %d render texture for the ground with its overlay; the "
                        "overlay is drawn over the ground",
                        static_cast<int>(size.width), static_cast<int>(size.height));
            overlay->setDrawnOnlyIn(nullptr);
            overlay = nullptr;
            return false;
        }
        baked = made;
        baked->retain();
        baked->getSprite()->getTexture()->setAliasTexParameters();
    }
    const uint64_t version = overlay->getOverlayVersion();
    baked->begin();
    // The ground's picture texel for texel, then the overlay over it.
    const int32_t still[2] = {0, 0};
    copy(texture, filledRegion, true, still);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&view.projection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadMatrix(&parentView);
    overlay->setDrawnOnlyIn(nullptr);
    overlay->getOverlayNode()->visit();
    kite::ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    baked->end();
    glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    bakedValid = true;
    bakedFor = overlay;
    bakedVersion = version;
    ++bakeCount;
    return true;
}

bool CachedTerrain::mayBake() const
{
    if (overlay == nullptr || !overClearedScreen ||
        kite::KTDirector::sharedDirector()->getScreenDamage().isOffscreen()) {
        return false;
    }
    return overlayIndex() >= 0 && overlay->getOverlayNode()->isVisible() && overlay->isOverlayStill();
}

bool CachedTerrain::drawBaked(const View& view, const kmMat4& parentView, const int32_t shift[2])
{
    // Listed as the ground's copy and the overlay's own draws, which the picture shows alike; and
    // only for the view it was filled for (see visit).
    if (kite::KTDirector::sharedDirector()->getScreenDamage().isNoting() || filledOver[3] < 1.0f ||
        shift[0] != 0 || shift[1] != 0 || !mayBake()) {
        return false;
    }
    const int32_t at = overlayIndex();
    if ((!bakedValid || bakedFor != overlay || bakedVersion != overlay->getOverlayVersion()) &&
        !bake(view, parentView)) {
        return false;
    }
    measureHoles(view, parentView, at);
    const int32_t whole[4] = {0, 0, view.viewport[2], view.viewport[3]};
    copy(baked, whole, true, shift);
    for (const kite::KTScreenBox& hole : holes) {
        kite::KTClippedDrawing clip;
        clip.begin(hole);
        copy(texture, filledRegion, true, shift);
        clip.end();
    }
    overlay->setDrawnOnlyIn(&holes);
    lastFrameBaked = true;
    return true;
}

void CachedTerrain::visit()
{
    lastFrameCached = false;
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    if (!damage.isNoting() && !damage.isOffscreen()) {
        lastFrameBaked = false;
    }
    // Every walk decides anew where the overlay draws.
    if (overlay != nullptr) {
        overlay->setDrawnOnlyIn(nullptr);
    }
    if (!visible) {
        return;
    }
    kmMat4 parentView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &parentView);
    kmGLPushMatrix();
    transform();
    if (!caching) {
        drawPieces();
        kmGLPopMatrix();
        orderOfArrival = 0;
        return;
    }
    View view;
    kmGLGetMatrix(KM_GL_MODELVIEW, &view.modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &view.projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &view.framebuffer);
    // A frame that walks the map again (see KTScreenDamage) compares the view with the frame
    // before, as its first walk did.
    if (!kite::KTDirector::sharedDirector()->getScreenDamage().isWalkingAgain()) {
        const bool moved = haveLastView && !(view == lastView);
        frameWasStill = haveLastView && !moved;
        // A drag moves the view frame after frame; a single move may be a jump to anywhere.
        frameContinuesMove = moved && lastFrameMoved;
        lastFrameMoved = moved;
        lastView = view;
        haveLastView = true;
    }
    // Over the cleared screen the picture holds the clear colour under the ground, which only
    // an opaque colour lets it replace the screen's pixels with.
    float background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (overClearedScreen) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
        if (background[3] < 1.0f) {
            std::fill(background, background + 4, 0.0f);
        }
    }
    // Whether the picture, moved by whole pixels, shows this view as it was filled.
    int32_t shift[2] = {0, 0};
    bool serves = cacheValid && filledView.isShiftedBy(view, shift) && coversViewport(shift) &&
                  std::memcmp(background, filledOver, sizeof(filledOver)) == 0;
    // The overlay drawn into a picture filled for another view lands a rounding step apart from
    // where it is drawn over the moved copy: a view still again after a drag is filled anew.
    if (serves && frameWasStill && (shift[0] != 0 || shift[1] != 0) && background[3] >= 1.0f && mayBake()) {
        serves = false;
    }
    if (frameWasStill && !serves) {
        // A still view fills the picture for itself and the ground around it.
        chooseRegion(view, filledRegion);
        if (prepareTexture(filledRegion[2], filledRegion[3])) {
            fillTexture(view, background);
            shift[0] = 0;
            shift[1] = 0;
            if (!drawBaked(view, parentView, shift)) {
                drawTexture(background[3] >= 1.0f, shift);
            }
            lastFrameCached = true;
        } else {
            cacheValid = false;
            drawPieces();
        }
    } else if (serves && (frameWasStill || frameContinuesMove)) {
        if (!drawBaked(view, parentView, shift)) {
            drawTexture(background[3] >= 1.0f, shift);
        }
        lastFrameCached = true;
    } else {
        drawPieces();
    }
    kmGLPopMatrix();
    // As every drawn node does: siblings at the same depth then keep the order they were added in
    // when the map sorts its children again (a unit moving to another row), so the ground stays
    // under the tiles' marks.
    orderOfArrival = 0;
}

} // namespace ashvale
