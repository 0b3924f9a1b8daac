/*
 * Builds and draws the border of an interaction range as one closed triangle strip. Creation
 * collects the tile sides that face out of the range, chains them into a clockwise walk, and gives
 * each corner of the walk two vertices, one on the line and one pushed sideways for the band. The
 * range flags of the tiles must be set beforehand, since the shape is never computed again. After
 * that, fades only reach setOpacity, which rewrites the vertex colours that draw passes to OpenGL.
 */
#include "game/map/HexTileMesh.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>

#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"
#include "game/core/LambdaAction.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"

namespace ashvale {

namespace {

// Fractions are cut off: channel 133 at alpha 175 gives 91.27, stored as 91. Alpha 0 turns every
// channel to 0, whatever the colour.
kite::ktColor4B premultiplied(const kite::ktColor4B& colour, uint8_t alpha)
{
    auto scale = [alpha](uint8_t channel) {
        return static_cast<uint8_t>(static_cast<float>(channel) * static_cast<float>(alpha) / 255.0f);
    };
    return kite::ktColor4B{scale(colour.r), scale(colour.g), scale(colour.b), alpha};
}

} // namespace

HexTileMesh::HexTileMesh()
    : vertices(nullptr), vertexCount(0), outlineColor{0, 0, 0, 0}, bandColor{0, 0, 0, 0}, initialOpacity(0),
      bandOpacity(0), outlineOpacity(0), opacityRatio(0.0f), bandOutside(false), map(nullptr)
{
}

HexTileMesh::~HexTileMesh()
{
    // Pairs with the calloc in initWithRange; a mesh whose init failed early still holds null
    // here, which free accepts.
    std::free(vertices);
}

HexTileMesh* HexTileMesh::createWithRange(kite::KTArray* tiles, kite::ktColor4B outline, kite::ktColor4B band,
                                          float bandWidth, bool outside)
{
    auto* mesh = new HexTileMesh();
    if (!mesh->initWithRange(tiles, outline, band, bandWidth, outside)) {
        mesh->release();
        return nullptr;
    }
    // The caller owns no reference and must retain the mesh to keep it.
    mesh->autorelease();
    return mesh;
}

TileEdge HexTileMesh::getNextEdge(std::vector<TileEdge>& edges, const TileEdge& current, int sameTileDirection,
                                  int neighbourDirection, int neighbourEdgeDirection)
{
    HexTile* neighbour = current.tile->getNeighbour(neighbourDirection);
    for (auto it = edges.begin(); it != edges.end(); ++it) {
        const bool sameTile = it->tile == current.tile && it->direction == sameTileDirection;
        const bool nextTile = neighbour != nullptr && it->tile == neighbour && it->direction == neighbourEdgeDirection;
        if (sameTile || nextTile) {
            // Copied before the erase, which moves the later records into this place. Taking the
            // record out also keeps the walk from using a side twice.
            const TileEdge found = *it;
            edges.erase(it);
            return found;
        }
    }
    return TileEdge{0, nullptr};
}

bool HexTileMesh::initWithRange(kite::KTArray* tiles, kite::ktColor4B outline, kite::ktColor4B band, float bandWidth,
                                bool outside)
{
    if (!KTNodeRGBA::init() || tiles == nullptr || tiles->count() < 2) {
        return false;
    }
    map = HexMap::currentMap;
    if (map == nullptr) {
        return false;
    }
    const float tileHeight = map->getTileHeight();
    const float rowHeight = map->getRowHeight();
    const float tileWidth = map->getTileWidth();
    const float extraHeight = map->getExtraTileHeight();
    outlineColor = outline;
    bandColor = band;
    initialOpacity = outline.a;
    outlineOpacity = outline.a;
    bandOpacity = band.a;
    // Keeps the band in proportion to the line during fades: alphas 200 and 100 give 0.5. An
    // outline alpha of 0 would divide by zero, so the ratio is then 0.
    opacityRatio = outline.a == 0 ? 0.0f : static_cast<float>(band.a) / static_cast<float>(outline.a);
    bandOutside = outside;
    setContentSize(kite::KTSize(tileWidth, tileHeight));
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));

    std::vector<TileEdge> edges;
    for (unsigned int i = 0; i < tiles->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(tiles->objectAtIndex(i));
        if (tile == nullptr) {
            continue;
        }
        for (int d = 0; d < 6; ++d) {
            HexTile* neighbour = tile->getNeighbour(d);
            // The neighbour's flag decides, not its presence in the list, so both must describe
            // the same range. Two adjacent tiles have 12 sides, of which the 2 shared ones drop
            // out, leaving 10.
            if (neighbour == nullptr || !neighbour->getIsWithinCurrentInteractionRange()) {
                edges.push_back(TileEdge{d, tile});
            }
        }
    }
    std::vector<TileEdge> walk;
    for (auto it = edges.begin(); it != edges.end(); ++it) {
        // The walk must begin on a left side because the first point below is the lower corner of
        // such a side. The erase invalidates the iterator, hence the break.
        if (it->direction == MAP_DIRECTION_LEFT) {
            walk.push_back(*it);
            edges.erase(it);
            break;
        }
    }
    if (walk.empty()) {
        return false;
    }
    while (!edges.empty()) {
        const TileEdge& current = walk.back();
        // At the end of side d the border either turns onto side d + 1 of the same tile or, if the
        // tile across that side is in the range, goes on along that tile's side d - 1. From side 2
        // this means side 3 here, or side 1 of the neighbour in direction 3.
        const TileEdge next = getNextEdge(edges, current, (current.direction + 1) % 6, (current.direction + 1) % 6,
                                          (current.direction + 5) % 6);
        // Sides left over that the walk cannot reach, as around a hole or a second separate group,
        // make the creation fail.
        if (next.tile == nullptr) {
            return false;
        }
        // This may reallocate the walk, so the reference to the current edge must not be used
        // after it.
        walk.push_back(next);
    }

    std::vector<kite::KTPoint> points;
    points.reserve(walk.size() + 1);
    // Tile positions are centres; the mesh's anchor puts (W/2, H/2) of its space there.
    auto corner = [&](const HexTile* tile) { return tile->getPosition(); };
    const kite::KTPoint first = corner(walk.front().tile);
    points.emplace_back(first.x, first.y + extraHeight);
    for (const TileEdge& edge : walk) {
        const kite::KTPoint at = corner(edge.tile);
        const float x = at.x;
        const float y = at.y;
        // Each side adds only its end corner, as its start is the end of the side before. Ten
        // sides thus give 11 points, the last equal to the first, and 22 vertices.
        switch (edge.direction) {
        case 0:
            points.emplace_back(x, y + rowHeight);
            break;
        case 1:
            points.emplace_back(x + tileWidth / 2.0f, y + tileHeight);
            break;
        case 2:
            points.emplace_back(x + tileWidth, y + rowHeight);
            break;
        case 3:
            points.emplace_back(x + tileWidth, y + extraHeight);
            break;
        case 4:
            points.emplace_back(x + tileWidth / 2.0f, y);
            break;
        default:
            points.emplace_back(x, y + extraHeight);
            break;
        }
    }

    const int pointCount = static_cast<int>(points.size());
    vertexCount = 2 * pointCount;
    vertices = static_cast<kite::ktV2F_C4B*>(std::calloc(static_cast<size_t>(vertexCount), sizeof(kite::ktV2F_C4B)));
    if (vertices == nullptr) {
        return false;
    }
    const kite::ktColor4B outlineVertex = premultiplied(outlineColor, outlineOpacity);
    const kite::ktColor4B bandVertex = premultiplied(bandColor, bandOpacity);
    for (int i = 0; i < pointCount; ++i) {
        kite::ktV2F_C4B& a = vertices[2 * i];
        kite::ktV2F_C4B& b = vertices[2 * i + 1];
        a.vertices = kite::ktVertex2F{points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y};
        b.vertices = a.vertices;
        a.colors = outside ? bandVertex : outlineVertex;
        b.colors = outside ? outlineVertex : bandVertex;
    }
    // The last point closes the loop on the first, so the one before the start is the last but one.
    const float s = outside ? -1.0f : 1.0f;
    for (int i = 0; i + 1 < pointCount; ++i) {
        const kite::KTPoint& previous = points[static_cast<size_t>(i == 0 ? pointCount - 2 : i - 1)];
        const kite::KTPoint& next = points[static_cast<size_t>(i + 1)];
        // Half the vector between the two neighbouring points, with x and y swapped, gives the
        // direction across the border. With previous (0, 0), next (0, 40) and width 20, u becomes
        // (-1, 0) and the vertex moves 20 to the right, which is inwards on a left side; s = -1
        // turns it outwards.
        float ux = (previous.y - next.y) / 2.0f;
        float uy = (previous.x - next.x) / 2.0f;
        const float length = std::sqrt(ux * ux + uy * uy);
        if (length > 0.0f) {
            ux /= length;
            uy /= length;
        }
        // Only the band vertex moves: the odd one for an inner band, the even one for an outer
        // band.
        kite::ktV2F_C4B& moved = vertices[2 * i + (outside ? 0 : 1)];
        moved.vertices.x -= s * bandWidth * ux;
        moved.vertices.y += s * bandWidth * uy;
    }
    // The loop leaves out the closing point; copying the first pair joins the strip without a gap.
    vertices[vertexCount - 2] = vertices[0];
    vertices[vertexCount - 1] = vertices[1];
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionColor));
    return true;
}

void HexTileMesh::draw()
{
    kite::KTGLProgram* program = getShaderProgram();
    if (vertices == nullptr || program == nullptr) {
        return;
    }
    kite::ktGLEnable(getGLServerState());
    program->use();
    program->setUniformsForBuiltins();
    // Multiplies the background by colour + 1 - alpha. Premultiplied channels do not exceed alpha,
    // so the mesh can only darken, and alpha 0 leaves the background as it is.
    kite::ktGLBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    kite::ktGLBindTexture2D(0);
    kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_Position | kite::kKTVertexAttribFlag_Color);
    const auto count = static_cast<size_t>(vertexCount);
    if (kite::ktSkipDraw(program, 0, &vertices[0].vertices, count, 2, sizeof(kite::ktV2F_C4B),
                         {{vertices, count * sizeof(kite::ktV2F_C4B)}})) {
        return;
    }
    // With a buffer still bound, the pointers below would be read as offsets into it instead of as
    // client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kite::kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, sizeof(kite::ktV2F_C4B),
                          &vertices[0].vertices);
    glVertexAttribPointer(kite::kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(kite::ktV2F_C4B),
                          &vertices[0].colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    kite::ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++kite::g_uNumberOfDraws;
}

uint8_t HexTileMesh::getOpacity()
{
    return outlineOpacity;
}

void HexTileMesh::setOpacity(uint8_t opacity)
{
    outlineOpacity = opacity;
    // Stays within a byte as long as the opacity does not exceed initialOpacity, where fadeIn
    // ends.
    bandOpacity = static_cast<uint8_t>(opacityRatio * static_cast<float>(opacity));
    const kite::ktColor4B outlineVertex = premultiplied(outlineColor, outlineOpacity);
    const kite::ktColor4B bandVertex = premultiplied(bandColor, bandOpacity);
    for (int i = 0; i < vertexCount; ++i) {
        // Must match the vertex order of initWithRange: even vertices carry the line for an inner
        // band and the band for an outer one.
        const bool outlineRole = (i % 2 == 0) != bandOutside;
        vertices[i].colors = outlineRole ? outlineVertex : bandVertex;
    }
}

const kite::ktColor3B& HexTileMesh::getColor()
{
    static const kite::ktColor3B black = {0, 0, 0};
    return black;
}

// The two colours are fixed at creation, so tinting has no effect.
void HexTileMesh::setColor(const kite::ktColor3B&) {}

void HexTileMesh::setOpacityModifyRGB(bool) {}

bool HexTileMesh::isOpacityModifyRGB()
{
    return false;
}

kite::KTFiniteTimeAction* HexTileMesh::fadeIn(float seconds)
{
    return kite::KTFadeTo::create(seconds, initialOpacity);
}

kite::KTFiniteTimeAction* HexTileMesh::fadeOut(float seconds)
{
    return kite::KTFadeTo::create(seconds, 0);
}

kite::KTFiniteTimeAction* HexTileMesh::fadeOutAndRemove(float seconds)
{
    // The lambda holds a plain pointer, so the mesh must outlive the action.
    return kite::KTSequence::createWithTwoActions(fadeOut(seconds), ostrevia::LambdaAction::create([this] { removeMesh(); }));
}

void HexTileMesh::removeMesh()
{
    // The mesh may have been taken off its parent before the fade ended.
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
}

} // namespace ashvale
