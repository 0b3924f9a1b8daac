/*
 * Builds and draws a grid of tiles whose corners are not shared, so one tile can be moved without
 * pulling its neighbours. calculateVertexPoints allocates the arrays and must run before tiles are
 * read, written or drawn. Callers read a tile's original position, compute a new one and store it
 * with setTile, and blit draws the current positions. reuse turns the current positions into the
 * originals for a following effect.
 */
#include "engine/actions/KTTiledGrid3D.h"

#include <cstdlib>
#include <cstring>

#include <GLES2/gl2.h>

#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

KTTiledGrid3D::KTTiledGrid3D() : texCoordinates(nullptr), vertices(nullptr), originalVertices(nullptr), indices(nullptr)
{
}

KTTiledGrid3D::~KTTiledGrid3D()
{
    freeArrays();
}

KTTiledGrid3D* KTTiledGrid3D::create(const KTSize& gridSize)
{
    return ktCreateGrid<KTTiledGrid3D>(gridSize);
}

KTTiledGrid3D* KTTiledGrid3D::create(const KTSize& gridSize, KTTexture2D* texture, bool flipped)
{
    return ktCreateGrid<KTTiledGrid3D>(gridSize, texture, flipped);
}

void KTTiledGrid3D::freeArrays()
{
    // Freeing null does nothing, and clearing the pointers afterwards lets this run again on
    // recalculation and on destruction.
    free(texCoordinates);
    free(vertices);
    free(originalVertices);
    free(indices);
    texCoordinates = nullptr;
    vertices = nullptr;
    originalVertices = nullptr;
    indices = nullptr;
}

void KTTiledGrid3D::blit()
{
    // 16-bit indices reach 16,384 tiles of four vertices: larger grids draw in runs of that many
    // tiles, each run's attributes pointing at its own vertices and reusing the first indices.
    constexpr size_t kMaxTilesPerDraw = 16384;
    const auto n = static_cast<size_t>(gridSize.width * gridSize.height);
    shaderProgram->use();
    shaderProgram->setUniformsForBuiltins();
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_TexCoords);
    if (ktSkipDraw(shaderProgram, 1, vertices, n * 4, 3, 3 * sizeof(GLfloat),
                   {{texCoordinates, n * 8 * sizeof(GLfloat)}})) {
        return;
    }
    // A grid of 20,000 tiles takes two draws, of 16,384 and 3,616 tiles. A tile has 12 position
    // floats (four corners of three) and 8 texture floats (four of two), so the second run starts
    // at floats 196,608 and 131,072.
    for (size_t first = 0; first < n; first += kMaxTilesPerDraw) {
        const size_t run = n - first < kMaxTilesPerDraw ? n - first : kMaxTilesPerDraw;
        glVertexAttribPointer(kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices + first * 12);
        glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates + first * 8);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run * 6), GL_UNSIGNED_SHORT, indices);
        ++g_uNumberOfDraws;
    }
}

void KTTiledGrid3D::reuse()
{
    // Each pending reuse is used up by one copy.
    if (reuseGrid > 0) {
        const int numQuads = static_cast<int>(gridSize.width * gridSize.height);
        memcpy(originalVertices, vertices, static_cast<size_t>(numQuads) * sizeof(ktQuad3));
        --reuseGrid;
    }
}

void KTTiledGrid3D::calculateVertexPoints()
{
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    const float scale = texelsPerPoint();
    const float imageH = texture->getContentSizeInPixels().height;
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    const int numQuads = static_cast<int>(gridSize.width * gridSize.height);

    // The old arrays go first, so that calculating again for the same grid does not leak them.
    freeArrays();
    const size_t quads = numQuads > 0 ? static_cast<size_t>(numQuads) : 0;
    vertices = static_cast<float*>(malloc(quads * sizeof(ktQuad3)));
    originalVertices = static_cast<float*>(malloc(quads * sizeof(ktQuad3)));
    texCoordinates = static_cast<float*>(malloc(quads * 8 * sizeof(float)));
    indices = static_cast<unsigned short*>(malloc(quads * 6 * sizeof(unsigned short)));

    float* vertArray = vertices;
    float* texArray = texCoordinates;
    // Columns are the outer loop, so tiles are stored in the order tileIndex expects.
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const float x1 = x * step.x;
            const float x2 = x1 + step.x;
            const float y1 = y * step.y;
            const float y2 = y1 + step.y;
            // The corners follow the member order of ktQuad3, which lets tile and setTile copy a
            // whole quad at once.
            const float px[4] = {x1, x2, x1, x2};
            const float py[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k) {
                *vertArray++ = px[k];
                *vertArray++ = py[k];
                *vertArray++ = 0.0f;
                // Points become texels, then a fraction of the full texture size. A flipped
                // texture counts down from the content height: texel 30 of content 100 in a
                // texture 128 high gives 70 / 128.
                const float texelY = py[k] * scale;
                *texArray++ = px[k] * scale / width;
                *texArray++ = (textureFlipped ? imageH - texelY : texelY) / height;
            }
        }
    }
    for (size_t i = 0; i < quads; ++i) {
        // From tile 16,384 on, this wraps to 0 again. blit never reads that far, as each run uses
        // the indices from the beginning.
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* tileIndices = &indices[i * 6];
        // Two triangles share the diagonal from bottom right to top left.
        tileIndices[0] = base;
        tileIndices[1] = base + 1;
        tileIndices[2] = base + 2;
        tileIndices[3] = base + 1;
        tileIndices[4] = base + 2;
        tileIndices[5] = base + 3;
    }
    memcpy(originalVertices, vertices, quads * sizeof(ktQuad3));
}

int KTTiledGrid3D::tileIndex(const KTPoint& pos) const
{
    // The result counts floats, not tiles: with 5 rows, tile (2, 1) is number 11 and starts at
    // float 132.
    return static_cast<int>((gridSize.height * pos.x + pos.y) * 4 * 3);
}

ktQuad3 KTTiledGrid3D::tile(const KTPoint& pos)
{
    ktQuad3 quad;
    memcpy(&quad, &vertices[tileIndex(pos)], sizeof quad);
    return quad;
}

ktQuad3 KTTiledGrid3D::originalTile(const KTPoint& pos)
{
    ktQuad3 quad;
    memcpy(&quad, &originalVertices[tileIndex(pos)], sizeof quad);
    return quad;
}

void KTTiledGrid3D::setTile(const KTPoint& pos, const ktQuad3& quad)
{
    // The original position stays as it was, so later steps can still compute from it.
    memcpy(&vertices[tileIndex(pos)], &quad, sizeof quad);
}

} // namespace kite
