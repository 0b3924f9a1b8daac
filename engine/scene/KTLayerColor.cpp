/*
 * Draws a rectangle with OpenGL ES from two parallel arrays, four corner positions and four corner
 * colours. Size changes go through setContentSize, which rewrites the positions, while colour and
 * opacity changes end in updateColor, which rewrites the colours; draw then hands both arrays to
 * GL. updateColor is virtual, so a subclass can give the corners different colours and keep the
 * rest of the path.
 */
#include "engine/scene/KTLayerColor.h"

#include <GLES2/gl2.h>

#include "engine/base/KTDirector.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

KTLayerColor::KTLayerColor() : squareVertices(), squareColors(), blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA} {}

KTLayerColor* KTLayerColor::create()
{
    auto* layer = new KTLayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

KTLayerColor* KTLayerColor::create(const ktColor4B& color)
{
    auto* layer = new KTLayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

KTLayerColor* KTLayerColor::create(const ktColor4B& color, float width, float height)
{
    auto* layer = new KTLayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool KTLayerColor::init()
{
    // Without arguments the layer is as large as the window and fully transparent, so it shows
    // nothing until an opacity is set.
    const KTSize& size = KTDirector::sharedDirector()->getWinSize();
    return initWithColor(ktColor4B{0, 0, 0, 0}, size.width, size.height);
}

bool KTLayerColor::initWithColor(const ktColor4B& color)
{
    const KTSize& size = KTDirector::sharedDirector()->getWinSize();
    initWithColor(color, size.width, size.height);
    return true;
}

bool KTLayerColor::initWithColor(const ktColor4B& color, float width, float height)
{
    if (KTLayerRGBA::init()) {
        // The corner colours are not multiplied by their alpha, so the source factor has to be
        // GL_SRC_ALPHA; with the constructor's GL_ONE they would be added at full strength.
        blendFunc = ktBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        displayedColor = realColor = ktColor3B{color.r, color.g, color.b};
        displayedOpacity = realOpacity = color.a;
        // setContentSize writes just the four coordinates that depend on the size, so the ones
        // that stay 0 are cleared here.
        for (ktVertex2F& vertex : squareVertices) {
            vertex = ktVertex2F{0.0f, 0.0f};
        }
        // This is a virtual call: a subclass's override runs during this init, so the fields it
        // reads must be set beforehand.
        updateColor();
        setContentSize(KTSize(width, height));
        setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionColor));
    }
    return true;
}

void KTLayerColor::setContentSize(const KTSize& size)
{
    squareVertices[1].x = size.width;
    squareVertices[2].y = size.height;
    squareVertices[3].x = size.width;
    squareVertices[3].y = size.height;
    KTLayerRGBA::setContentSize(size);
}

void KTLayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(KTSize(width, height));
}

void KTLayerColor::changeWidth(float width)
{
    setContentSize(KTSize(width, contentSize.height));
}

void KTLayerColor::changeHeight(float height)
{
    setContentSize(KTSize(contentSize.width, height));
}

void KTLayerColor::updateColor()
{
    for (ktColor4F& corner : squareColors) {
        // Bytes become GL's 0 to 1 range: an opacity of 51 gives 51 / 255 = 0.2.
        corner = ktColor4F{displayedColor.r / 255.0f, displayedColor.g / 255.0f, displayedColor.b / 255.0f,
                           displayedOpacity / 255.0f};
    }
}

void KTLayerColor::setColor(const ktColor3B& color)
{
    // The base call comes first because updateColor reads the displayed colour that it brings up
    // to date.
    KTLayerRGBA::setColor(color);
    updateColor();
}

void KTLayerColor::setOpacity(uint8_t opacity)
{
    KTLayerRGBA::setOpacity(opacity);
    updateColor();
}

void KTLayerColor::updateDisplayedColor(const ktColor3B& parentColor)
{
    KTLayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void KTLayerColor::updateDisplayedOpacity(uint8_t parentOpacity)
{
    KTLayerRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void KTLayerColor::draw()
{
    KTGLProgram* program = getShaderProgram();
    if (!program) {
        return;
    }
    ktGLEnable(glServerState);
    program->use();
    program->setUniformsForBuiltins();
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_Color);
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    // A true result ends the draw here, before GL gets the arrays and without counting a draw.
    if (ktSkipDraw(program, 0, squareVertices, 4, 2, sizeof(squareVertices[0]),
                   {{squareColors, sizeof(squareColors)}})) {
        return;
    }
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, squareVertices);
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, squareColors);
    // Four vertices in a strip give two triangles, corners 0-1-2 and 1-2-3, which share the
    // diagonal.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

} // namespace kite
