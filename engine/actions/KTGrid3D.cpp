/*
 * Holds a mesh of shared vertices over a texture and draws it as indexed triangles.
 * calculateVertexPoints builds the flat mesh, effects read and move vertices through the
 * accessors, and blit draws the current state. A second set of positions, originalVertices, gives
 * effects a fixed shape to work from while vertices change.
 */
#include "engine/actions/KTGrid3D.h"

#include <cstdlib>
#include <cstring>

#include <GLES2/gl2.h>

#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

KTGrid3D::KTGrid3D() : texCoordinates(nullptr), vertices(nullptr), originalVertices(nullptr), indices(nullptr)
{
}

KTGrid3D::~KTGrid3D()
{
    freeArrays();
}

KTGrid3D* KTGrid3D::create(const KTSize& gridSize)
{
    return ktCreateGrid<KTGrid3D>(gridSize);
}

KTGrid3D* KTGrid3D::create(const KTSize& gridSize, KTTexture2D* texture, bool flipped)
{
    return ktCreateGrid<KTGrid3D>(gridSize, texture, flipped);
}

// The pointers are cleared because calculateVertexPoints and the destructor both come through
// here; freeing null does nothing.
void KTGrid3D::freeArrays()
{
    free(texCoordinates);
    free(vertices);
    free(originalVertices);
    free(indices);
    texCoordinates = nullptr;
    vertices = nullptr;
    originalVertices = nullptr;
    indices = nullptr;
}

void KTGrid3D::blit()
{
    const int n = static_cast<int>(gridSize.width * gridSize.height);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_TexCoords);
    shaderProgram->use();
    shaderProgram->setUniformsForBuiltins();
    const size_t points = static_cast<size_t>((gridSize.width + 1) * (gridSize.height + 1));
    if (ktSkipDraw(shaderProgram, 1, vertices, points, 3, 3 * sizeof(GLfloat),
                   {{texCoordinates, points * 2 * sizeof(GLfloat)}})) {
        return;
    }
    // GL reads the arrays straight from client memory, so no array or element buffer may be bound
    // here.
    glVertexAttribPointer(kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates);
    glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, indices);
    ++g_uNumberOfDraws;
}

// Makes the present shape the original one, so that the next effect builds on the deformation.
// reuseGrid counts how often this may still happen.
void KTGrid3D::reuse()
{
    if (reuseGrid > 0) {
        const size_t count = static_cast<size_t>((gridSize.width + 1) * (gridSize.height + 1));
        memcpy(originalVertices, vertices, count * sizeof(ktVertex3F));
        --reuseGrid;
    }
}

void KTGrid3D::calculateVertexPoints()
{
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    const float scale = texelsPerPoint();
    const float imageH = texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);

    // Changing the flip rebuilds a live grid, so the old arrays go first and any deformation is
    // lost.
    freeArrays();
    const auto n = static_cast<unsigned int>((gridSize.width + 1) * (gridSize.height + 1));
    vertices = static_cast<float*>(malloc(n * sizeof(ktVertex3F)));
    originalVertices = static_cast<float*>(malloc(n * sizeof(ktVertex3F)));
    texCoordinates = static_cast<float*>(malloc(n * 2 * sizeof(float)));
    indices = static_cast<unsigned short*>(malloc(static_cast<unsigned int>(gridSize.width * gridSize.height * 6) *
                                                  sizeof(unsigned short)));

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const float x1 = x * step.x;
            const float x2 = x1 + step.x;
            const float y1 = y * step.y;
            const float y2 = y1 + step.y;
            // The corners run round the cell. With 2 rows, cell (1, 0) has a = 3, b = 6, c = 7 and
            // d = 4, giving the triangles 3, 6, 4 and 6, 7, 4.
            const int a = x * (rows + 1) + y;
            const int b = (x + 1) * (rows + 1) + y;
            const int c = (x + 1) * (rows + 1) + y + 1;
            const int d = x * (rows + 1) + y + 1;

            // Indices are 16 bits wide, which limits the mesh to 65536 vertices, such as 255 by
            // 255 cells.
            const unsigned short cell[6] = {static_cast<unsigned short>(a), static_cast<unsigned short>(b),
                                            static_cast<unsigned short>(d), static_cast<unsigned short>(b),
                                            static_cast<unsigned short>(c), static_cast<unsigned short>(d)};
            // Cells are stored row by row although vertices are numbered column by column; with 3
            // columns, cell (1, 0) starts at index 6.
            memcpy(&indices[(y * columns + x) * 6], cell, sizeof cell);

            const int corners[4] = {a, b, c, d};
            const float px[4] = {x1, x2, x2, x1};
            const float py[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k) {
                // Neighbouring cells write their shared corners again with the same position,
                // apart from rounding.
                float* v = &vertices[corners[k] * 3];
                v[0] = px[k];
                v[1] = py[k];
                v[2] = 0.0f;
                const float texelY = py[k] * scale;
                float* tex = &texCoordinates[corners[k] * 2];
                // Points become texels, then a fraction of the whole texture, which may be larger
                // than its content. At scale 2, x = 480 in a texture 1024 wide gives 960 / 1024 =
                // 0.9375. A flipped texture measures y down from the content height.
                tex[0] = px[k] * scale / width;
                tex[1] = (textureFlipped ? imageH - texelY : texelY) / height;
            }
        }
    }
    memcpy(originalVertices, vertices, n * sizeof(ktVertex3F));
}

int KTGrid3D::vertexIndex(const KTPoint& pos) const
{
    // The result counts floats, not vertices: with 2 rows, position (1, 2) is vertex 5 and gives
    // 15.
    return static_cast<int>((pos.x * (gridSize.height + 1) + pos.y) * 3);
}

ktVertex3F KTGrid3D::vertex(const KTPoint& pos)
{
    ktVertex3F v;
    // The copy relies on ktVertex3F being three packed floats, as the arrays hold them.
    memcpy(&v, &vertices[vertexIndex(pos)], sizeof v);
    return v;
}

ktVertex3F KTGrid3D::originalVertex(const KTPoint& pos)
{
    ktVertex3F v;
    memcpy(&v, &originalVertices[vertexIndex(pos)], sizeof v);
    return v;
}

// The original position stays as it was until reuse copies the mesh over.
void KTGrid3D::setVertex(const KTPoint& pos, const ktVertex3F& v)
{
    memcpy(&vertices[vertexIndex(pos)], &v, sizeof v);
}

} // namespace kite
