/*
 * Builds one mesh that hazes a map of hex tiles and draws the triangles that still show some haze.
 * init makes the shared vertices, the index list and the blocks; from then on the triangles stay
 * fixed while the vertex records change. Each change passes through markDirty, which widens the
 * span that the next draw hands to upload, and upload also rebuilds the shown triangles and the
 * block hashes. addTransition and update run the fades, with the layer scheduled only while some
 * are listed. draw then chooses between one call for the whole mesh and drawBlocks.
 */
#include "game/map/FogOfWarLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/map/FogVertex.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"

namespace ashvale {

// The map's measures are copied here and not read again. INT_MAX and -1 make an empty dirty span,
// which the min and max in markDirty can widen without a special case.
FogOfWarLayer::FogOfWarLayer(HexMap* owner)
    : map(owner), tileHeight(owner->getTileHeight()), rowHeight(owner->getRowHeight()),
      tileWidth(owner->getTileWidth()), extraTileHeight(owner->getExtraTileHeight()), dirty(true),
      drawingPaused(false), vertexBuffer(0), indexBuffer(0), width(owner->getMapWidth()),
      height(owner->getMapHeight()), dirtyFirst(INT_MAX), dirtyLast(-1), bufferFilled(false), updating(false),
      extent{}
{
}

FogOfWarLayer::~FogOfWarLayer()
{
    // A fade may still be running, and the scheduler must not call update on a destroyed layer.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
    // The buffers are made by the first real draw, so zero means that there is nothing to delete.
    if (vertexBuffer != 0) {
        glDeleteBuffers(1, &vertexBuffer);
    }
    if (indexBuffer != 0) {
        glDeleteBuffers(1, &indexBuffer);
    }
    transitions.clear();
    fogTiles.reset();
}

FogOfWarLayer* FogOfWarLayer::create(HexMap* map)
{
    auto* layer = new FogOfWarLayer(map);
    // Until autorelease the layer belongs to this function alone, which is why a failed init
    // deletes it directly.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool FogOfWarLayer::init()
{
    if (!GameObject::initWithContext(map->getContext())) {
        return false;
    }
    // A negative width or height counts as zero, so the cast to size_t cannot turn it into a huge
    // allocation.
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    vertices.reserve(count * 8);
    indices.reserve(count * 24);
    fogTiles.reset(new FogOfWarTile[count]);
    // Coordinates and links are set for the whole map before any vertex is made, because the next
    // pass reads the coordinates of neighbouring tiles that it has not reached yet.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            FogOfWarTile* fogTile = getFogTile(x, y);
            fogTile->setCoordinates(kite::KTPoint(static_cast<float>(x), static_cast<float>(y)));
            if (HexTile* tile = map->getTile(x, y)) {
                tile->setFogTile(fogTile);
            }
        }
    }
    const uint32_t fogged = getFogOfWarColor(FOG_OF_WAR_STATE_FOGGED);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            FogOfWarTile* fogTile = getFogTile(x, y);
            for (int k = 0; k < FOG_VERTEX_COUNT; ++k) {
                const auto position = static_cast<FogVertices>(k);
                // A filled slot means that an earlier tile made this corner and shared it. Making
                // another would give the corner two records, which could then fade apart.
                if (fogTile->getFogVertex(position) != nullptr) {
                    continue;
                }
                const kite::KTPoint point = calculatePosition(x, y, position);
                FogVertex* vertex = FogVertex::create(this, point.x, point.y);
                vertex->setColor(fogged & 0xFF, (fogged >> 8) & 0xFF, (fogged >> 16) & 0xFF);
                vertex->setOpacity(static_cast<unsigned char>(fogged >> 24));
                // The vertex goes into the matching slot of each tile that touches the point, and
                // learns the map tiles there. This tile has to be among them, since the index pass
                // below dereferences all of its slots.
                for (const FogOfWarTile::Pair& pair : FogOfWarTile::getSuroundingTiles(x, y, position, this)) {
                    pair.first->setFogVertex(pair.second, vertex);
                    const kite::KTPoint& at = pair.first->getCoordinates();
                    if (HexTile* tile = map->getTile(static_cast<int>(at.x), static_cast<int>(at.y))) {
                        vertex->addHexTile(tile);
                    }
                }
            }
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            FogOfWarTile* fogTile = getFogTile(x, y);
            const auto centre = static_cast<uint16_t>(fogTile->getFogVertex(FOG_VERTEX_CENTRE)->getEntry());
            // A fan around the centre: rim vertices k and k + 1 with the centre, where the
            // remainder joins 11 back to 0. That is 12 triangles or 36 indices a tile, and it
            // needs positions 0 to 11 to follow each other round the rim.
            for (int k = 0; k < 12; ++k) {
                indices.push_back(static_cast<uint16_t>(fogTile->getFogVertex(static_cast<FogVertices>(k))->getEntry()));
                indices.push_back(
                    static_cast<uint16_t>(fogTile->getFogVertex(static_cast<FogVertices>((k + 1) % 12))->getEntry()));
                indices.push_back(centre);
            }
        }
    }
    // Has to come after the index pass, since the blocks' boxes are measured through the finished
    // indices.
    buildBlocks();
    // Entries count from 0, so 65536 records still fit, the last being 65535. Entry 65536 would be
    // cut to 0 by the casts above and point at the first record.
    if (vertices.size() > 65536) {
        // 16-bit indices cannot reach the rest; such a map shows wrong fog, not a crash.
        kite::KTLog("Error: FogOfWarLayer: %d fog vertices exceed 16-bit indices", getVertexCount());
    }
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionColor));
    return true;
}

uint32_t FogOfWarLayer::getFogOfWarColor(FogOfWarState state)
{
    // Clear is alpha 0 over grey 0x6C (108); fogged is alpha 0x99 (153 of 255, or 0.6) over grey
    // 0x84 (132). upload relies on clear having alpha 0 to leave triangles out.
    return state == FOG_OF_WAR_STATE_CLEAR ? 0x006C6C6Cu : 0x99848484u;
}

kite::KTPoint FogOfWarLayer::calculatePosition(int column, int row, FogVertices position) const
{
    // Odd rows are shifted right by half a tile: with a tile width of 100, column 2 has its centre
    // at 200 in row 2 and at 250 in row 3.
    const float centreX = static_cast<float>(column) * tileWidth + ((row % 2 != 0) ? tileWidth / 2.0f : 0.0f);
    const float centreY = static_cast<float>(row) * rowHeight;
    const float w = tileWidth;
    const float e = extraTileHeight;
    const float r = rowHeight;
    // Heights are measured up from the tile's lowest point: the slanted lower edges end at e and
    // the upright sides at r. The edge positions lie a quarter of the width from the centre,
    // halfway along the slanted edges.
    const float bottom = centreY - tileHeight / 2.0f;
    switch (position) {
    case FOG_VERTEX_LOWER_LEFT:
        return kite::KTPoint(centreX - w / 2.0f, bottom + e);
    case FOG_VERTEX_LEFT:
        return kite::KTPoint(centreX - w / 2.0f, centreY);
    case FOG_VERTEX_UPPER_LEFT:
        return kite::KTPoint(centreX - w / 2.0f, bottom + r);
    case FOG_VERTEX_UPPER_LEFT_EDGE:
        return kite::KTPoint(centreX - w / 4.0f, bottom + r + e / 2.0f);
    case FOG_VERTEX_TOP:
        return kite::KTPoint(centreX, centreY + tileHeight / 2.0f);
    case FOG_VERTEX_UPPER_RIGHT_EDGE:
        return kite::KTPoint(centreX + w / 4.0f, bottom + r + e / 2.0f);
    case FOG_VERTEX_UPPER_RIGHT:
        return kite::KTPoint(centreX + w / 2.0f, bottom + r);
    case FOG_VERTEX_RIGHT:
        return kite::KTPoint(centreX + w / 2.0f, centreY);
    case FOG_VERTEX_LOWER_RIGHT:
        return kite::KTPoint(centreX + w / 2.0f, bottom + e);
    case FOG_VERTEX_LOWER_RIGHT_EDGE:
        return kite::KTPoint(centreX + w / 4.0f, bottom + e / 2.0f);
    case FOG_VERTEX_BOTTOM:
        return kite::KTPoint(centreX, bottom);
    case FOG_VERTEX_LOWER_LEFT_EDGE:
        return kite::KTPoint(centreX - w / 4.0f, bottom + e / 2.0f);
    default:
        return kite::KTPoint(centreX, centreY);
    }
}

void FogOfWarLayer::buildBlocks()
{
    // A tile's twelve triangles follow each other in `indices`, the tiles column by column.
    constexpr uint32_t kTileIndices = 36;
    // Rounds up, so a part block at the border gets its own entry: 10 tiles give (10 + 3) / 4 = 3
    // blocks, the last one 2 tiles wide.
    const int blocksWide = (width + kBlockTiles - 1) / kBlockTiles;
    const int blocksHigh = (height + kBlockTiles - 1) / kBlockTiles;
    blocks.assign(static_cast<size_t>(std::max(blocksWide, 0)) * static_cast<size_t>(std::max(blocksHigh, 0)), Block());
    std::vector<bool> seen(blocks.size(), false);
    std::vector<float> bounds(blocks.size() * 4, 0.0f);
    float all[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool any = false;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Blocks are numbered row by row but index runs go column by column. On a 10 by 10 map
            // tile (5, 6) falls in block 1 + 1 * 3 = 4, and its run starts at (5 * 10 + 6) * 36 =
            // 2016.
            const size_t b = static_cast<size_t>(x / kBlockTiles + (y / kBlockTiles) * blocksWide);
            const auto start = static_cast<uint32_t>((static_cast<size_t>(x) * static_cast<size_t>(height) +
                                                      static_cast<size_t>(y)) * kTileIndices);
            if (start + kTileIndices > indices.size()) {
                continue;
            }
            blocks[b].tiles.push_back(start);
            for (uint32_t i = start; i < start + kTileIndices; ++i) {
                const kite::ktVertex2F& at = vertices[indices[i]].vertices;
                float* box = &bounds[b * 4];
                // The first vertex sets the box. Growing it from the zeros in bounds would pull
                // the origin into every block's box.
                if (!seen[b]) {
                    box[0] = box[2] = at.x;
                    box[1] = box[3] = at.y;
                    seen[b] = true;
                }
                box[0] = std::min(box[0], at.x);
                box[1] = std::min(box[1], at.y);
                box[2] = std::max(box[2], at.x);
                box[3] = std::max(box[3], at.y);
                if (!any) {
                    all[0] = all[2] = at.x;
                    all[1] = all[3] = at.y;
                    any = true;
                }
                all[0] = std::min(all[0], at.x);
                all[1] = std::min(all[1], at.y);
                all[2] = std::max(all[2], at.x);
                all[3] = std::max(all[3], at.y);
            }
        }
    }
    auto corners = [](const float box[4], float out[8]) {
        const float points[8] = {box[0], box[1], box[2], box[1], box[0], box[3], box[2], box[3]};
        std::copy(points, points + 8, out);
    };
    for (size_t b = 0; b < blocks.size(); ++b) {
        corners(&bounds[b * 4], blocks[b].corners);
    }
    // With no tiles the extent stays all zeros; draw returns before using it, as indices is then
    // empty.
    corners(all, extent);
}

FogOfWarTile* FogOfWarLayer::getFogTile(int column, int row)
{
    if (column < 0 || column >= width || row < 0 || row >= height || !fogTiles) {
        return nullptr;
    }
    // Tiles are stored row by row, unlike the index runs: in a map 10 wide, column 3 of row 2 is
    // at 23.
    return &fogTiles[static_cast<size_t>(column + row * width)];
}

int FogOfWarLayer::addVertexRecord(float x, float y)
{
    // The colour starts as zeros, so a new record is transparent until its vertex sets one.
    // Callers keep the entry and not a reference, since a later push_back may move the records.
    kite::ktV2F_C4B record{};
    record.vertices.x = x;
    record.vertices.y = y;
    vertices.push_back(record);
    const int entry = static_cast<int>(vertices.size()) - 1;
    markDirty(entry);
    return entry;
}

void FogOfWarLayer::markDirty(int entry)
{
    ++version;
    dirty = true;
    // One span covers all changes: entries 3 and 90 make the next upload send 3 to 90, with the
    // unchanged records between them.
    dirtyFirst = std::min(dirtyFirst, entry);
    dirtyLast = std::max(dirtyLast, entry);
}

void FogOfWarLayer::addTransition(FogVertex* vertex)
{
    // Only the first fade schedules the layer, and update unschedules it after the last. Nothing
    // here looks for duplicates: a vertex listed twice would be advanced twice a frame.
    if (transitions.empty() && !updating) {
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
    }
    transitions.push_back(vertex);
}

void FogOfWarLayer::update(float dt)
{
    updating = true;
    size_t kept = 0;
    // Running fades are moved to the front in their order and the tail is cut off afterwards.
    // Indices are used and the size is read anew on each pass, so a vertex added by one of these
    // calls is advanced too and survives the resize.
    for (size_t i = 0; i < transitions.size(); ++i) {
        FogVertex* vertex = transitions[i];
        vertex->update(dt);
        if (vertex->isTransitionRunning()) {
            transitions[kept++] = vertex;
        }
    }
    transitions.resize(kept);
    updating = false;
    if (transitions.empty()) {
        kite::KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
    }
}

void FogOfWarLayer::onEnter()
{
    GameObject::onEnter();
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventEnteredBackground, 0);
    dispatcher->registerEventReceiver(this, kGameEventEnteredForeground, 0);
}

void FogOfWarLayer::onExit()
{
    GameObject::onExit();
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void FogOfWarLayer::handleEvent(const Message& message)
{
    // While paused, draw returns before it makes any GL call, and isOverlayStill answers false.
    // Changes still gather in the dirty span for the first draw afterwards.
    if (message.getEventID() == kGameEventEnteredBackground) {
        drawingPaused = true;
    } else if (message.getEventID() == kGameEventEnteredForeground) {
        drawingPaused = false;
    }
}

void FogOfWarLayer::visit()
{
    kite::KTNode::visit();
}

// Needs both buffers bound, as draw does. The first call sends all records to give the buffer its
// size; later ones overwrite only the dirty span.
void FogOfWarLayer::upload()
{
    if (!bufferFilled) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(kite::ktV2F_C4B)),
                     vertices.data(), GL_DYNAMIC_DRAW);
        bufferFilled = true;
    } else if (dirtyLast >= dirtyFirst) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(static_cast<size_t>(dirtyFirst) * sizeof(kite::ktV2F_C4B)),
                        static_cast<GLsizeiptr>(static_cast<size_t>(dirtyLast - dirtyFirst + 1) *
                                                sizeof(kite::ktV2F_C4B)),
                        &vertices[static_cast<size_t>(dirtyFirst)]);
    }
    // A colour change may cover or uncover triangles: the drawn list follows the vertex records,
    // block by block, and each block's hash follows what it shows.
    shownIndices.clear();
    std::vector<kite::ktColor4B> colours;
    for (Block& block : blocks) {
        block.first = static_cast<uint32_t>(shownIndices.size());
        for (uint32_t start : block.tiles) {
            // A triangle stays if even one corner has some alpha, because the colour is blended
            // across it and haze reaches in from that corner.
            for (uint32_t i = start; i + 2 < start + 36 && i + 2 < indices.size(); i += 3) {
                if (vertices[indices[i]].colors.a != 0 || vertices[indices[i + 1]].colors.a != 0 ||
                    vertices[indices[i + 2]].colors.a != 0) {
                    shownIndices.insert(shownIndices.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                                        indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
                }
            }
        }
        block.count = static_cast<uint32_t>(shownIndices.size()) - block.first;
        // Colours are listed in index order, so a vertex shared by several triangles is hashed
        // once for each use. The hash changes when a fade alters a colour, even if the same
        // triangles are shown.
        colours.clear();
        for (uint32_t i = block.first; i < block.first + block.count; ++i) {
            colours.push_back(vertices[shownIndices[i]].colors);
        }
        block.content = kite::KTScreenDamage::combine(
            kite::KTScreenDamage::hashBytes(shownIndices.data() + block.first, block.count * sizeof(uint16_t)),
            kite::KTScreenDamage::hashBytes(colours.data(), colours.size() * sizeof(kite::ktColor4B)));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shownIndices.size() * sizeof(uint16_t)),
                 shownIndices.data(), GL_DYNAMIC_DRAW);
    dirty = false;
    dirtyFirst = INT_MAX;
    dirtyLast = -1;
}

void FogOfWarLayer::drawIndices(uint32_t first, uint32_t count)
{
    // With an element buffer bound the pointer is a byte offset into it: first 30 becomes 60, at
    // two bytes an index.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint16_t)));
    // GL holds an error until it is asked for, so the one logged may come from a call made before
    // this draw.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        kite::KTLog("Error: FogOfWarLayer: GL error 0x%x while drawing", error);
    }
}

void FogOfWarLayer::drawBlocks(kite::KTGLProgram* program, const kite::KTScreenBox* within)
{
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    // The blocks' corners to window pixels, for those that reach `within`.
    kmMat4 toWindow;
    GLint viewport[4] = {0, 0, 0, 0};
    // Without a box the matrix and viewport stay unused, since the loop below tests within before
    // it calls reaches.
    if (within != nullptr) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        kmMat4Multiply(&toWindow, &projection, &modelView);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    auto reaches = [&](const Block& block) {
        const float* m = toWindow.mat;
        float left = INFINITY;
        float right = -INFINITY;
        float bottom = INFINITY;
        float top = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const float x = block.corners[2 * i];
            const float y = block.corners[2 * i + 1];
            const float w = m[3] * x + m[7] * y + m[15];
            // Dividing by a w near zero or below would give a meaningless position, so the block
            // counts as reaching the box. The negated test catches NaN as well.
            if (!(w > 1e-6f)) {
                return true;
            }
            const float cx = (m[0] * x + m[4] * y + m[12]) / w;
            const float cy = (m[1] * x + m[5] * y + m[13]) / w;
            // Maps -1 to 1 onto the viewport: at width 800 and left edge 0, a cx of 0.5 lands on
            // 1.5 * 0.5 * 800 = 600.
            const float px = static_cast<float>(viewport[0]) + (cx + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
            const float py = static_cast<float>(viewport[1]) + (cy + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
            left = std::min(left, px);
            right = std::max(right, px);
            bottom = std::min(bottom, py);
            top = std::max(top, py);
        }
        // A pixel of slack for rounding.
        return right + 1.0f >= static_cast<float>(within->x0) && left - 1.0f <= static_cast<float>(within->x1) &&
               top + 1.0f >= static_cast<float>(within->y0) && bottom - 1.0f <= static_cast<float>(within->y1);
    };
    // Listed block by block, or drawn where a block reaches the boxes drawn: blocks that follow
    // each other in the index list and reach the same boxes go in one call.
    uint32_t runFirst = 0;
    uint32_t runCount = 0;
    uint64_t runRects = 0;
    auto flush = [&] {
        if (runCount > 0) {
            // The boxes are set again here because other blocks may have been tested since the run
            // began.
            damage.setDrawRects(runRects);
            drawIndices(runFirst, runCount);
        }
        runCount = 0;
    };
    for (const Block& block : blocks) {
        if (block.count == 0 || (within != nullptr && !reaches(block))) {
            continue;
        }
        const uint64_t content = block.content;
        if (kite::ktSkipDraw(program, 0, block.corners, 4, 2, 2 * sizeof(float), {{&content, sizeof(content)}})) {
            continue;
        }
        const uint64_t rects = damage.getDrawRects();
        // A run of 30 indices from 0 goes on with a block that starts at 30. If a shown block was
        // skipped and the next starts at 48, the run is drawn first. Blocks with no shown indices
        // take no room in the list and do not break a run.
        if (runCount > 0 && (rects != runRects || runFirst + runCount != block.first)) {
            flush();
        }
        if (runCount == 0) {
            runFirst = block.first;
            runRects = rects;
        }
        runCount += block.count;
    }
    // The loop draws a run only when a later block breaks it, so the last one is still waiting
    // here.
    flush();
}

void FogOfWarLayer::draw()
{
    if (drawingPaused || indices.empty()) {
        return;
    }
    kite::ktGLEnable(getGLServerState());
    kite::KTGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins();
    // The haze colours are not multiplied by their alpha, so the blend has to do it.
    kite::ktGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (indexBuffer == 0) {
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Comes after the binds, because upload writes to whichever buffers are bound.
    if (dirty) {
        upload();
    }
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    if (!shownIndices.empty()) {
        kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_Position | kite::kKTVertexAttribFlag_Color);
        glVertexAttribPointer(kite::kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, sizeof(kite::ktV2F_C4B),
                              reinterpret_cast<const void*>(0));
        // Normalised bytes reach the shader as 0 to 1, so a fogged alpha of 153 arrives as 0.6.
        glVertexAttribPointer(kite::kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(kite::ktV2F_C4B),
                              reinterpret_cast<const void*>(sizeof(kite::ktVertex2F)));
        // A frame that is being noted always takes the last branch, even with drawnOnlyIn set, so
        // that its blocks are listed one by one.
        if (!damage.isNoting() && damage.getFrameBox() == nullptr && drawnOnlyIn == nullptr) {
            // The whole screen (or a texture): every block in one call.
            if (!kite::ktSkipDraw(program, 0, extent, 4, 2, 2 * sizeof(float))) {
                drawIndices(0, static_cast<uint32_t>(shownIndices.size()));
            }
        } else if (drawnOnlyIn != nullptr && !damage.isNoting()) {
            // The rest is in the ground's still picture.
            for (const kite::KTScreenBox& box : *drawnOnlyIn) {
                kite::KTClippedDrawing clip;
                clip.begin(box);
                drawBlocks(program, &box);
                clip.end();
            }
        } else {
            drawBlocks(program, nullptr);
        }
    }
    // With a buffer still bound, later code that passes plain memory pointers to GL would have
    // them read as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    kite::ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++kite::g_uNumberOfDraws;
}

} // namespace ashvale
