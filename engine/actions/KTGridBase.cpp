/*
 * Captures what a node draws into a texture and draws that texture back through a mesh.
 * initWithSize prepares the texture, the grabber, the shader and the mesh. For a frame, beforeDraw
 * sends drawing into the texture, the node draws, and afterDraw restores the screen and calls
 * blit. Subclasses shape the mesh by overriding calculateVertexPoints and blit.
 */
#include "engine/actions/KTGridBase.h"

#include <cstdlib>

#include <GLES2/gl2.h>

#include "engine/actions/KTGrabber.h"
#include "engine/base/KTCamera.h"
#include "engine/base/KTNode.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/kmMat4.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

namespace {

// Gives 512 for 480, keeps 512 as it is, and gives 1 for 0.
unsigned int nextPowerOfTwo(unsigned int value)
{
    unsigned int pot = 1;
    while (pot < value) {
        pot <<= 1;
    }
    return pot;
}

} // namespace

KTGridBase::KTGridBase()
    : active(false), reuseGrid(0), gridSize(), texture(nullptr), step(), grabber(nullptr), textureFlipped(false),
      shaderProgram(nullptr), directorProjection(kKTDirectorProjection2D)
{
}

KTGridBase::~KTGridBase()
{
    if (texture) {
        texture->release();
    }
    if (grabber) {
        grabber->release();
    }
}

KTGridBase* KTGridBase::create(const KTSize& gridSize)
{
    return ktCreateGrid<KTGridBase>(gridSize);
}

KTGridBase* KTGridBase::create(const KTSize& gridSize, KTTexture2D* texture, bool flipped)
{
    return ktCreateGrid<KTGridBase>(gridSize, texture, flipped);
}

bool KTGridBase::initWithSize(const KTSize& size)
{
    const KTSize s = KTDirector::sharedDirector()->getWinSizeInPixels();
    const unsigned int width = nextPowerOfTwo(static_cast<unsigned int>(s.width));
    const unsigned int height = nextPowerOfTwo(static_cast<unsigned int>(s.height));
    // Four bytes a pixel for RGBA8888, zeroed so that the texture starts out transparent.
    void* data = calloc(static_cast<size_t>(width) * height, 4);
    if (!data) {
        KTLog("Error: %s", "kite: KTGrid: not enough memory.");
        return false;
    }
    auto* newTexture = new KTTexture2D();
    const bool made = newTexture->initWithData(data, kKTTexture2DPixelFormat_RGBA8888, width, height, s);
    free(data);
    const bool ready = made && initWithSize(size, newTexture, false);
    // The grid holds its own reference by now, so this drops the local one; if setup stopped
    // before that, it frees the texture.
    newTexture->release();
    return ready;
}

// After a false return the shader and mesh have not been set up for the new texture, so the grid
// is not to be drawn.
bool KTGridBase::initWithSize(const KTSize& size, KTTexture2D* newTexture, bool flipped)
{
    active = false;
    reuseGrid = 0;
    gridSize = size;
    newTexture->retain();
    if (texture) {
        texture->release();
    }
    texture = newTexture;
    textureFlipped = flipped;
    const KTSize content = texture->getContentSize();
    // Content 480 points wide in 12 columns gives cells 40 points wide. Neither side of the grid
    // size may be zero.
    step = KTPoint(content.width / gridSize.width, content.height / gridSize.height);
    if (grabber) {
        grabber->release();
    }
    grabber = new KTGrabber();
    // A texture GL cannot render into would show garbage through the mesh.
    if (!grabber->grab(texture)) {
        KTLog("Error: %s", "kite: KTGrid: the grid texture cannot be rendered into.");
        return false;
    }
    shaderProgram = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTexture);
    // Comes last because the mesh is built from the texture, the step and the flip set above.
    calculateVertexPoints();
    return true;
}

void KTGridBase::setActive(bool value)
{
    active = value;
    if (!value) {
        KTDirector* director = KTDirector::sharedDirector();
        // The mode stays the same; the call is made for the state that setProjection puts in
        // place.
        director->setProjection(director->getProjection());
    }
}

// The flip is part of the texture coordinates, so the mesh must be rebuilt. An unchanged value
// returns early and keeps any deformation.
void KTGridBase::setTextureFlipped(bool flipped)
{
    if (textureFlipped == flipped) {
        return;
    }
    textureFlipped = flipped;
    calculateVertexPoints();
}

float KTGridBase::texelsPerPoint() const
{
    return KTDirector::sharedDirector()->getContentScaleFactor();
}

void KTGridBase::set2DProjection()
{
    KTDirector* director = KTDirector::sharedDirector();
    const KTSize pixels = director->getWinSizeInPixels();
    const KTSize points = director->getWinSize();
    // Pending sprites were meant for the old viewport and projection, so they are drawn before
    // either changes.
    KTSpriteRun::flush();
    glViewport(0, 0, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height));
    // The node draws in points; the viewport spreads them over the texture's pixels.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, 0, points.width, 0, points.height, -1, 1);
    kmGLMultMatrix(&orthoMatrix);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    ktSetProjectionMatrixDirty();
}

void KTGridBase::beforeDraw()
{
    // Saved before set2DProjection replaces the matrices, for afterDraw to put back.
    directorProjection = KTDirector::sharedDirector()->getProjection();
    set2DProjection();
    grabber->beforeRender(texture);
}

void KTGridBase::afterDraw(KTNode* target)
{
    // Goes before the projection is restored, because it flushes the node's last sprites, which
    // belong in the texture under the flat projection.
    grabber->afterRender(texture);
    KTDirector::sharedDirector()->setProjection(directorProjection);
    KTCamera* camera = target->getCamera();
    if (camera->isDirty()) {
        const KTPoint& offset = target->getAnchorPointInPoints();
        // Shifting to the anchor point and back makes the camera act around that point. It affects
        // the mesh drawn below, not the picture already captured.
        kmGLTranslatef(offset.x, offset.y, 0.0f);
        camera->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0.0f);
    }
    ktGLBindTexture2D(texture->getName());
    blit();
}

} // namespace kite
