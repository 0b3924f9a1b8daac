/*
 * Draws a picture stretched to the node's content size while its corners keep their size. Creation
 * retains one source, a texture or a sprite frame, and then sets the content size, which builds
 * the mesh. rebuildMesh asks the fill method for that source for four column and four row
 * positions with their texture coordinates, then walks the strip table to emit the vertices.
 * Colours are baked into the vertices, so a colour or opacity change only marks the mesh dirty,
 * and the next draw rebuilds it.
 */
#include "game/ui/StretchBox.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"
#include "game/ui/Mesh.h"

namespace ostrevia {

// dirty starts true, so the first draw builds the mesh again with the colours displayed by then.
StretchBox::StretchBox() : texture(nullptr), spriteFrame(nullptr), mesh(nullptr), dirty(true), opacityModifyRGB(false)
{
}

StretchBox::~StretchBox()
{
    if (mesh != nullptr) {
        mesh->release();
    }
    if (spriteFrame != nullptr) {
        spriteFrame->release();
    }
    if (texture != nullptr) {
        texture->release();
    }
}

StretchBox* StretchBox::createWithFile(const char* file, float width, float height)
{
    auto* box = new StretchBox();
    if (!box->initWithFile(file, width, height)) {
        // The destructor releases only what was set, so a half-initialised box can be deleted
        // here.
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

StretchBox* StretchBox::createWithSpriteFrame(kite::KTSpriteFrame* frame, kite::KTSize size)
{
    auto* box = new StretchBox();
    if (!box->initWithSpriteFrame(frame, size)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool StretchBox::initWithFile(const char* file, float width, float height)
{
    if (!kite::KTNode::init()) {
        return false;
    }
    texture = kite::KTTextureCache::sharedTextureCache()->addImage(file);
    if (texture == nullptr) {
        return false;
    }
    texture->retain();
    setOpacity(255);
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTextureColor));
    // Comes last because it builds the mesh, which needs the texture to be set.
    setContentSize(kite::KTSize(width, height));
    return true;
}

bool StretchBox::initWithSpriteFrame(kite::KTSpriteFrame* frame, kite::KTSize size)
{
    if (frame == nullptr || !kite::KTNode::init()) {
        return false;
    }
    spriteFrame = frame;
    spriteFrame->retain();
    setOpacity(255);
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTextureColor));
    setContentSize(size);
    return true;
}

// Positions depend on the size, so the mesh is rebuilt at once; before a picture is set,
// rebuildMesh returns without building.
void StretchBox::setContentSize(const kite::KTSize& size)
{
    kite::KTNode::setContentSize(size);
    rebuildMesh();
}

void StretchBox::updateDisplayedColor(const kite::ktColor3B& parentColor)
{
    DefaultRGBAProtocol::updateDisplayedColor(parentColor);
    dirty = true;
}

void StretchBox::updateDisplayedOpacity(uint8_t parentOpacity)
{
    DefaultRGBAProtocol::updateDisplayedOpacity(parentOpacity);
    dirty = true;
}

// Columns run left to right and rows top to bottom, while y grows upwards. A 90 x 60 picture in a
// 200 x 100 box gives columns 0, 30, 170, 200 and rows 100, 80, 20, 0. The box must be at least
// two thirds of the picture each way (60 x 40 here) for the inner lines not to cross.
void StretchBox::fillFromFile(float columns[4], float rows[4], float u[4][4], float v[4][4]) const
{
    // Corners are a third of the picture in points, whatever the content scale.
    const kite::KTSize picture = texture->getContentSize();
    const kite::KTSize& size = getContentSize();
    const float cut[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    columns[0] = 0.0f;
    columns[1] = picture.width / 3.0f;
    columns[2] = size.width - picture.width / 3.0f;
    columns[3] = size.width;
    rows[0] = size.height;
    rows[1] = size.height - picture.height / 3.0f;
    rows[2] = picture.height / 3.0f;
    rows[3] = 0.0f;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            u[c][r] = cut[c];
            v[c][r] = cut[r];
        }
    }
}

// The grid is laid out for the untrimmed picture, and its outer lines move in to where the trimmed
// pixels begin. With an original of 90 x 60, a rect of 80 x 50 and no offset, the margins are 5,
// so a 200 x 100 box gets columns 5, 30, 170, 195 and rows 95, 80, 20, 5.
void StretchBox::fillFromFrame(float columns[4], float rows[4], float u[4][4], float v[4][4]) const
{
    const kite::KTSize& original = spriteFrame->getOriginalSize();
    const kite::KTRect& rect = spriteFrame->getRect();
    const kite::KTPoint& offset = spriteFrame->getOffset();
    kite::KTTexture2D* frameTexture = spriteFrame->getTexture();
    // With no texture the divisor is 1, which keeps the divisions below defined.
    const kite::KTSize sheet = frameTexture != nullptr ? frameTexture->getContentSize() : kite::KTSize(1.0f, 1.0f);
    const kite::KTSize& size = getContentSize();

    // Where the trimmed picture sits inside the untrimmed one.
    const float left = (original.width - rect.size.width) / 2.0f + offset.x;
    const float bottom = (original.height - rect.size.height) / 2.0f + offset.y;
    const float right = original.width - left - rect.size.width;
    const float top = original.height - bottom - rect.size.height;

    columns[0] = left;
    columns[1] = original.width / 3.0f;
    columns[2] = size.width - original.width / 3.0f;
    columns[3] = size.width - right;
    rows[0] = size.height - top;
    rows[1] = size.height - original.height / 3.0f;
    rows[2] = original.height / 3.0f;
    rows[3] = bottom;

    const float x = rect.origin.x;
    const float y = rect.origin.y;
    const float w = rect.size.width;
    const float h = rect.size.height;
    // The clamp keeps coordinates inside the frame's own rectangle on the sheet. In the example
    // above the unrotated columns fall at x, x + 25, x + 55 and x + 80, the last one cut back from
    // x + 85.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // The rect holds the unturned width and height, so a rotated frame spans h along the
            // sheet's x and w along its y.
            if (spriteFrame->isRotated()) {
                // Stored turned a quarter: the picture's rows run along the sheet's x.
                u[c][r] = std::clamp(x - bottom + original.height * (3 - r) / 3.0f, x, x + h) / sheet.width;
                v[c][r] = std::clamp(y - left + original.width * c / 3.0f, y, y + w) / sheet.height;
            } else {
                u[c][r] = std::clamp(x - left + original.width * c / 3.0f, x, x + w) / sheet.width;
                v[c][r] = std::clamp(y - top + original.height * r / 3.0f, y, y + h) / sheet.height;
            }
        }
    }
}

void StretchBox::rebuildMesh()
{
    if (texture == nullptr && spriteFrame == nullptr) {
        return;
    }
    Mesh* newMesh = Mesh::createWithData(kStretchBoxVertexCount, true, true, false);
    // The new mesh is retained before the old one is released, and the destructor drops the last
    // one.
    newMesh->retain();
    if (mesh != nullptr) {
        mesh->release();
    }
    mesh = newMesh;

    float columns[4];
    float rows[4];
    float u[4][4];
    float v[4][4];
    if (texture != nullptr) {
        fillFromFile(columns, rows, u, v);
    } else {
        fillFromFrame(columns, rows, u, v);
    }
    const float red = displayedColor.r / 255.0f;
    const float green = displayedColor.g / 255.0f;
    const float blue = displayedColor.b / 255.0f;
    const float alpha = displayedOpacity / 255.0f;
    // An entry {1, 1} takes the second column and second row: the point (30, 80) in the file
    // example, with texture coordinates of one third each.
    for (int i = 0; i < kStretchBoxVertexCount; ++i) {
        const int c = mTextureCoordinates[i][0];
        const int r = mTextureCoordinates[i][1];
        mesh->texCoord(u[c][r], v[c][r]);
        mesh->color(red, green, blue, alpha);
        mesh->vertex(columns[c], rows[r], 0.0f);
    }
}

void StretchBox::draw()
{
    kite::ktGLEnable(getGLServerState());
    kite::KTGLProgram* program = getShaderProgram();
    program->use();
    program->setUniformsForBuiltins();
    kite::KTTexture2D* shown = texture != nullptr ? texture : (spriteFrame != nullptr ? spriteFrame->getTexture() : nullptr);
    kite::ktGLBindTexture2D(shown != nullptr ? shown->getName() : 0);
    // Several colour changes between two draws cost a single rebuild here.
    if (dirty) {
        rebuildMesh();
        dirty = false;
    }
    if (mesh != nullptr) {
        kite::ktGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        mesh->render(GL_TRIANGLE_STRIP);
    }
    ++kite::g_uNumberOfDraws;
}

} // namespace ostrevia
