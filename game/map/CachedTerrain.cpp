#include "game/map/CachedTerrain.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace ashvale {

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
    haveLastView = false;
}

void CachedTerrain::setOverClearedScreen(bool value)
{
    overClearedScreen = value;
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
    // The texture has the viewport's size, so the view that places the tiles on screen places
    // them in the texture at the same pixels.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&view.projection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadMatrix(&view.modelView);
    drawPieces();
    texture->end();
    glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    std::memcpy(filledOver, background, sizeof(filledOver));
    cacheValid = true;
}

void CachedTerrain::drawTexture(bool replace)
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
    // One quad over the whole viewport in clip space, upside down as a framebuffer's rows are.
    texture->getSprite()->getTexture()->drawInRect(kite::KTRect(-1.0f, 1.0f, 2.0f, -2.0f));
    ++kite::g_uNumberOfDraws;
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

void CachedTerrain::visit()
{
    lastFrameCached = false;
    if (!visible) {
        return;
    }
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
    if (!kite::KTScreenDamage::isWalkingAgain()) {
        frameWasStill = haveLastView && view == lastView;
        lastView = view;
        haveLastView = true;
    }
    const bool still = frameWasStill;
    if (!still) {
        // A moving view would fill the texture only to throw it away next frame.
        cacheValid = false;
        drawPieces();
    } else if (cacheValid || prepareTexture(view.viewport[2], view.viewport[3])) {
        // Over the cleared screen the picture holds the clear colour under the ground, which only
        // an opaque colour lets it replace the screen's pixels with.
        float background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (overClearedScreen) {
            glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
            if (background[3] < 1.0f) {
                std::fill(background, background + 4, 0.0f);
            }
        }
        if (!cacheValid || std::memcmp(background, filledOver, sizeof(filledOver)) != 0) {
            fillTexture(view, background);
        }
        drawTexture(background[3] >= 1.0f);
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
