#include "engine/base/KTScreenDamage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kite {

namespace {

// Boxes are gathered on a grid of cells (KTScreenDamage::kCell pixels wide): hundreds of small
// boxes (a marker's parts, a label's letters) become a few rectangles in one pass.
constexpr int kCell = KTScreenDamage::kCell;
// When the boxes cover more than this share of the surface, it is drawn whole. A frame that
// changes most of the screen but not all (the main menu's lightning over its sky, with the
// smoke and fog drifting) is cheaper drawn by its boxes: at 960 x 640 with a software renderer
// its frames that changed 85 % of the surface took about 7 % less drawn by their boxes than drawn
// whole, the extra draw calls included.
constexpr double kWholeShare = KTScreenDamage::kWholeShare;
// Where draws came or went, this many draws ahead are searched for the next pair of equal ones.
constexpr size_t kLookAhead = 32;

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

KTScreenDamage::Box unite(const KTScreenDamage::Box& a, const KTScreenDamage::Box& b)
{
    return a.unitedWith(b);
}

KTScreenDamage::Box intersect(const KTScreenDamage::Box& a, const KTScreenDamage::Box& b)
{
    return a.cutTo(b);
}

void multiply(kmMat4& out, const kmMat4& a, const kmMat4& b)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.mat[k * 4 + row] * b.mat[column * 4 + k];
            }
            out.mat[column * 4 + row] = sum;
        }
    }
}

// The box of window pixels around a quad's corners, a pixel wider on each side for rounding (as
// boundsOf has it).
KTScreenDamage::Box cornersBox(const float corners[8])
{
    const float minX = std::min(std::min(corners[0], corners[2]), std::min(corners[4], corners[6]));
    const float maxX = std::max(std::max(corners[0], corners[2]), std::max(corners[4], corners[6]));
    const float minY = std::min(std::min(corners[1], corners[3]), std::min(corners[5], corners[7]));
    const float maxY = std::max(std::max(corners[1], corners[3]), std::max(corners[5], corners[7]));
    return {static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
            static_cast<int>(std::ceil(maxX)) + 1, static_cast<int>(std::ceil(maxY)) + 1};
}

} // namespace

uint64_t KTScreenDamage::hashBytes(const void* data, size_t size, uint64_t seed)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (size * 0x9e3779b97f4a7c15ull);
    size_t i = 0;
    // Four lanes at a time keep the multiplications independent.
    uint64_t lanes[4] = {h, h ^ 0x632be59bd9b4e019ull, h ^ 0x8cb92ba72f3d8dd7ull, h ^ 0x4f1bbcdcbfa54a0bull};
    for (; i + 32 <= size; i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            uint64_t word;
            std::memcpy(&word, bytes + i + lane * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * 0x9fb21c651e98df25ull;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    h = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x9fb21c651e98df25ull;
        h ^= h >> 29;
    }
    if (i < size) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, size - i);
        h = (h ^ word) * 0x9fb21c651e98df25ull;
    }
    return mix(h);
}

uint64_t KTScreenDamage::combine(uint64_t seed, uint64_t value)
{
    return mix(seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)));
}

uint64_t KTScreenDamage::unique()
{
    return mix(++uniqueCounter ^ 0x5bd1e9955bd1e995ull);
}

KTScreenDamage::Box KTScreenDamage::viewportBox() const
{
    return Box{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
}

void KTScreenDamage::add(uint64_t hash, const Box& box)
{
    const Box shownBox = intersect(box, intersect(viewportBox(), surface));
    // A draw that lands outside the surface shows nothing, whatever it changed.
    if (!shownBox.isEmpty()) {
        listed.notes.push_back({hash, shownBox, -1, -1});
    }
}

void KTScreenDamage::addQuad(uint64_t hash, const Box& box, const float corners[8], const float* texels,
                             const std::shared_ptr<const KTTexelFootprint>* footprint, bool covers)
{
    const Box shownBox = intersect(box, intersect(viewportBox(), surface));
    if (shownBox.isEmpty()) {
        return;
    }
    int32_t texelsAt = -1;
    if (texels != nullptr && footprint != nullptr && *footprint != nullptr) {
        texelsAt = static_cast<int32_t>(listed.texelFootprint.size());
        listed.texels.insert(listed.texels.end(), texels, texels + 8);
        // Quads of one texture follow each other: the last footprint is usually theirs.
        if (listed.footprints.empty() || listed.footprints.back() != *footprint) {
            listed.footprints.push_back(*footprint);
        }
        listed.texelFootprint.push_back(static_cast<int32_t>(listed.footprints.size()) - 1);
    }
    listed.notes.push_back({hash, shownBox, static_cast<int32_t>(listed.corners.size()), texelsAt,
                            covers && texelsAt >= 0 && (*footprint)->hasOpaque()});
    listed.corners.insert(listed.corners.end(), corners, corners + 8);
}

void KTScreenDamage::Listing::clear()
{
    notes.clear();
    corners.clear();
    texels.clear();
    texelFootprint.clear();
    footprints.clear();
    areas.clear();
}

void KTScreenDamage::Listing::swap(Listing& other)
{
    notes.swap(other.notes);
    corners.swap(other.corners);
    texels.swap(other.texels);
    texelFootprint.swap(other.texelFootprint);
    footprints.swap(other.footprints);
    areas.swap(other.areas);
}

bool KTScreenDamage::quadCorners(const kmMat4& mvp, const float* first, int components, size_t vertexStride,
                                 float corners[8]) const
{
    const float* m = mvp.mat;
    const float halfWidth = 0.5f * static_cast<float>(viewport[2]);
    const float halfHeight = 0.5f * static_cast<float>(viewport[3]);
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    for (int i = 0; i < 4; ++i) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(p, bytes + static_cast<size_t>(i) * vertexStride, sizeof(float) * static_cast<size_t>(components));
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        if (!(w > 1e-6f)) {
            return false;
        }
        const float x = static_cast<float>(viewport[0]) + ((m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / w + 1.0f) * halfWidth;
        const float y = static_cast<float>(viewport[1]) + ((m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / w + 1.0f) * halfHeight;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1.0e8f || std::fabs(y) > 1.0e8f) {
            return false;
        }
        corners[2 * i] = x;
        corners[2 * i + 1] = y;
    }
    return true;
}

bool KTScreenDamage::boundsOf(const kmMat4& mvp, const float* first, size_t count, int components, size_t stride,
                              Box& box) const
{
    const float* m = mvp.mat;
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    for (size_t i = 0; i < count; ++i) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(p, bytes + i * stride, sizeof(float) * static_cast<size_t>(components));
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        // A vertex at or behind the eye: its projection is unbounded.
        if (!(w > 1e-6f)) {
            return false;
        }
        const float x = (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / w;
        const float y = (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / w;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (count == 0) {
        box = Box{};
        return true;
    }
    // Clip space to window pixels, a pixel wider on each side for rounding.
    const float halfWidth = 0.5f * static_cast<float>(viewport[2]);
    const float halfHeight = 0.5f * static_cast<float>(viewport[3]);
    auto toInt = [](float value) {
        return static_cast<int>(std::max(-1.0e8f, std::min(1.0e8f, value)));
    };
    box.x0 = toInt(std::floor(static_cast<float>(viewport[0]) + (minX + 1.0f) * halfWidth)) - 1;
    box.x1 = toInt(std::ceil(static_cast<float>(viewport[0]) + (maxX + 1.0f) * halfWidth)) + 1;
    box.y0 = toInt(std::floor(static_cast<float>(viewport[1]) + (minY + 1.0f) * halfHeight)) - 1;
    box.y1 = toInt(std::ceil(static_cast<float>(viewport[1]) + (maxY + 1.0f) * halfHeight)) + 1;
    return true;
}

void KTScreenDamage::noteVertices(uint64_t content, const void* positions, size_t count, int components,
                                  size_t stride, const kmMat4& modelView, const kmMat4& projection)
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    uint64_t hash = combine(content, hashBytes(mvp.mat, sizeof(mvp.mat)));
    const auto* bytes = static_cast<const unsigned char*>(positions);
    const size_t width = sizeof(float) * static_cast<size_t>(components);
    if (stride == width) {
        hash = combine(hash, hashBytes(bytes, count * width));
    } else {
        for (size_t i = 0; i < count; ++i) {
            hash = combine(hash, hashBytes(bytes + i * stride, width));
        }
    }
    // Four vertices (a sprite's quad, a strip of two triangles) draw inside the shape around them,
    // which a turned quad's changes are marked by.
    float corners[8];
    if (count == 4 && quadCorners(mvp, static_cast<const float*>(positions), components, stride, corners)) {
        addQuad(hash, clipped(cornersBox(corners)), corners);
        return;
    }
    Box box;
    if (!boundsOf(mvp, static_cast<const float*>(positions), count, components, stride, box)) {
        box = viewportBox();
    }
    add(hash, clipped(box));
}

void KTScreenDamage::noteQuads(uint64_t content, const void* quads, size_t count, size_t quadStride,
                               size_t vertexStride, const kmMat4& modelView, const kmMat4& projection,
                               const std::shared_ptr<const KTTexelFootprint>& footprint, size_t texCoordOffset,
                               bool opaqueCover)
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    const uint64_t state = combine(content, hashBytes(mvp.mat, sizeof(mvp.mat)));
    const auto* bytes = static_cast<const unsigned char*>(quads);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* quad = bytes + i * quadStride;
        const uint64_t hash = hashBytes(quad, quadStride, state);
        float corners[8];
        if (!quadCorners(mvp, reinterpret_cast<const float*>(quad), 3, vertexStride, corners)) {
            add(hash, clipped(viewportBox()));
            continue;
        }
        if (footprint != nullptr && texCoordOffset + 2 * sizeof(float) <= vertexStride) {
            float texels[8];
            for (size_t v = 0; v < 4; ++v) {
                std::memcpy(&texels[2 * v], quad + v * vertexStride + texCoordOffset, 2 * sizeof(float));
            }
            addQuad(hash, clipped(cornersBox(corners)), corners, texels, &footprint, opaqueCover);
        } else {
            addQuad(hash, clipped(cornersBox(corners)), corners);
        }
    }
}

void KTScreenDamage::noteCover(const float corners[8], const kmMat4& modelView, const kmMat4& projection)
{
    if (!isNoting()) {
        return;
    }
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    const float* m = mvp.mat;
    const float halfWidth = 0.5f * static_cast<float>(viewport[2]);
    const float halfHeight = 0.5f * static_cast<float>(viewport[3]);
    float xs[4];
    float ys[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[2 * i];
        const float y = corners[2 * i + 1];
        const float w = m[3] * x + m[7] * y + m[15];
        if (!(w > 1e-6f)) {
            return;
        }
        xs[i] = static_cast<float>(viewport[0]) + ((m[0] * x + m[4] * y + m[12]) / w + 1.0f) * halfWidth;
        ys[i] = static_cast<float>(viewport[1]) + ((m[1] * x + m[5] * y + m[13]) / w + 1.0f) * halfHeight;
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            return;
        }
    }
    const float minX = *std::min_element(xs, xs + 4);
    const float maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4);
    const float maxY = *std::max_element(ys, ys + 4);
    // Each corner at a corner of the bounds, the first and last opposite: the strip's two
    // triangles then fill the bounds.
    constexpr float kSame = 1e-3f;
    int corner[4];
    for (int i = 0; i < 4; ++i) {
        const bool right = std::fabs(xs[i] - maxX) < kSame;
        const bool top = std::fabs(ys[i] - maxY) < kSame;
        if ((!right && std::fabs(xs[i] - minX) >= kSame) || (!top && std::fabs(ys[i] - minY) >= kSame)) {
            return;
        }
        corner[i] = (right ? 2 : 0) | (top ? 1 : 0);
    }
    if ((corner[0] ^ corner[3]) != 3 || (corner[1] ^ corner[2]) != 3 || corner[1] == corner[0] ||
        corner[1] == corner[3]) {
        return;
    }
    // The pixels whose centres lie inside, an edge's own left out.
    auto first = [](float low) { return static_cast<int>(std::floor(low + kSame - 0.5f)) + 1; };
    auto end = [](float high) { return static_cast<int>(std::ceil(high - kSame - 0.5f)); };
    if (maxX - minX > 1.0e8f || maxY - minY > 1.0e8f || std::fabs(minX) > 1.0e8f || std::fabs(minY) > 1.0e8f) {
        return;
    }
    const Box box = clipped(intersect(Box{first(minX), first(minY), end(maxX), end(maxY)}, viewportBox()));
    if (!box.isEmpty()) {
        covers.push_back(box);
    }
}

bool KTScreenDamage::isCovered(const Box& box) const
{
    return std::any_of(covers.begin(), covers.end(), [&box](const Box& cover) {
        return cover.x0 <= box.x0 && cover.y0 <= box.y0 && cover.x1 >= box.x1 && cover.y1 >= box.y1;
    });
}

void KTScreenDamage::beginMeasuring(const int glViewport[4])
{
    if (listing || measuring) {
        return;
    }
    std::copy(viewport, viewport + 4, listedViewport);
    std::copy(glViewport, glViewport + 4, viewport);
    measured.clear();
    measuring = true;
}

void KTScreenDamage::endMeasuring(std::vector<Box>& boxes)
{
    boxes.clear();
    if (!measuring) {
        return;
    }
    measuring = false;
    std::copy(listedViewport, listedViewport + 4, viewport);
    boxes.swap(measured);
}

void KTScreenDamage::measureVertices(const void* positions, size_t count, int components, size_t stride,
                                     const kmMat4& modelView, const kmMat4& projection)
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    Box box;
    if (!boundsOf(mvp, static_cast<const float*>(positions), count, components, stride, box)) {
        box = viewportBox();
    }
    box = intersect(clipped(box), viewportBox());
    if (!box.isEmpty()) {
        measured.push_back(box);
    }
}

void KTScreenDamage::measureQuads(const void* quads, size_t count, size_t quadStride, size_t vertexStride,
                                  const kmMat4& modelView, const kmMat4& projection)
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    const auto* bytes = static_cast<const unsigned char*>(quads);
    for (size_t i = 0; i < count; ++i) {
        float corners[8];
        Box box = viewportBox();
        if (quadCorners(mvp, reinterpret_cast<const float*>(bytes + i * quadStride), 3, vertexStride, corners)) {
            box = cornersBox(corners);
        }
        box = intersect(clipped(box), viewportBox());
        if (!box.isEmpty()) {
            measured.push_back(box);
        }
    }
}

void KTScreenDamage::measureViewport()
{
    const Box box = clipped(viewportBox());
    if (!box.isEmpty()) {
        measured.push_back(box);
    }
}

void KTScreenDamage::noteViewport(uint64_t content)
{
    add(combine(content, 0x7669657770727421ull), clipped(viewportBox()));
}

void KTScreenDamage::setClip(const Box* box)
{
    // A texture's clips are its own: the screen's clip stays for the draws after it.
    if (offscreenDepth > 0) {
        return;
    }
    clipSet = box != nullptr;
    if (box != nullptr) {
        clip = *box;
    }
}

KTScreenDamage::Box KTScreenDamage::clipped(const Box& box) const
{
    return clipSet ? intersect(box, clip) : box;
}

void KTScreenDamage::noteBox(uint64_t content, const Box& box)
{
    const Box shownBox = intersect(box, surface);
    if (!shownBox.isEmpty()) {
        listed.notes.push_back({combine(content, hashBytes(&shownBox, sizeof(shownBox))), shownBox, -1, -1});
    }
}

void KTScreenDamage::beginListing(const int frameViewport[4], int surfaceWidth, int surfaceHeight,
                                  const float clearColour[4])
{
    std::copy(frameViewport, frameViewport + 4, viewport);
    const Box whole{0, 0, surfaceWidth, surfaceHeight};
    // A surface of another size is another picture.
    if (!(whole == surface)) {
        shownValid = false;
    }
    surface = whole;
    listed.notes.clear();
    listed.corners.clear();
    listed.areas.clear();
    covers.clear();
    listing = true;
    // A frame begins unclipped.
    clipSet = false;
    // The clear colour is the first thing every pixel shows; the viewport places everything else.
    const uint64_t clear = hashBytes(clearColour, sizeof(float) * 4, 0x636c656172ull);
    listed.notes.push_back({hashBytes(viewport, sizeof(viewport), clear), surface, -1, -1});
}

bool KTScreenDamage::endListing(bool partial, std::vector<Box>& boxes)
{
    listing = false;
    boxes.clear();
    changedNotes = 0;
    if (!shownValid) {
        changedNotes = listed.notes.size();
        boxes.push_back(surface);
        return true;
    }
    const size_t newCount = listed.notes.size();
    const size_t oldCount = shownList.notes.size();
    size_t prefix = 0;
    while (prefix < newCount && prefix < oldCount && listed.notes[prefix].hash == shownList.notes[prefix].hash) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < newCount - prefix && suffix < oldCount - prefix &&
           listed.notes[newCount - 1 - suffix].hash == shownList.notes[oldCount - 1 - suffix].hash) {
        ++suffix;
    }
    const size_t newMiddle = newCount - prefix - suffix;
    const size_t oldMiddle = oldCount - prefix - suffix;
    if (newMiddle == 0 && oldMiddle == 0) {
        return false;
    }
    std::vector<Shape> changed;
    auto shapeOf = [](const Note& note, const Listing& list, size_t order, bool old) {
        Shape shape;
        shape.box = note.box;
        shape.order = static_cast<int32_t>(order);
        shape.old = old;
        if (note.corners >= 0) {
            shape.quad = true;
            std::copy(list.corners.begin() + note.corners, list.corners.begin() + note.corners + 8, shape.corners);
        }
        if (note.texels >= 0) {
            const auto at = static_cast<size_t>(note.texels);
            std::copy(list.texels.begin() + static_cast<std::ptrdiff_t>(at * 8),
                      list.texels.begin() + static_cast<std::ptrdiff_t>(at * 8 + 8), shape.texels);
            shape.footprint = list.footprints[static_cast<size_t>(list.texelFootprint[at])].get();
        }
        return shape;
    };
    // The equal notes paired in both lists that cover, and whether every pair lies in the same
    // box in both (a draw cut by another clip changes pixels its hash does not know of: nothing
    // is then taken as hidden).
    std::vector<std::pair<uint32_t, uint32_t>> covering;
    bool pairsAgree = true;
    auto pair = [&](size_t next, size_t old) {
        const Note& now = listed.notes[next];
        const Note& before = shownList.notes[old];
        if (!(now.box == before.box)) {
            pairsAgree = false;
        } else if (now.covers && before.covers) {
            covering.emplace_back(static_cast<uint32_t>(next), static_cast<uint32_t>(old));
        }
    };
    for (size_t i = 0; i < prefix; ++i) {
        pair(i, i);
    }
    for (size_t i = 0; i < suffix; ++i) {
        pair(newCount - 1 - i, oldCount - 1 - i);
    }
    if (newMiddle == oldMiddle) {
        // The same draws in the same places: each that differs changes its old and new pixels.
        for (size_t i = prefix; i < prefix + newMiddle; ++i) {
            if (listed.notes[i].hash != shownList.notes[i].hash) {
                changed.push_back(shapeOf(listed.notes[i], listed, i, false));
                changed.push_back(shapeOf(shownList.notes[i], shownList, i, true));
                ++changedNotes;
            } else {
                pair(i, i);
            }
        }
    } else {
        // Draws came or went. The draws of both lists that can be paired in order with an equal
        // one keep their pixels wherever no unpaired draw reaches; the rest are drawn again. The
        // pairs are found by looking a short way ahead in either list at each difference.
        size_t next = prefix;
        size_t old = prefix;
        const size_t nextEnd = newCount - suffix;
        const size_t oldEnd = oldCount - suffix;
        auto redraw = [&](const std::vector<Note>& list, size_t from, size_t to) {
            const bool shown = &list != &listed.notes;
            const Listing& whole = shown ? shownList : listed;
            for (size_t i = from; i < to; ++i) {
                changed.push_back(shapeOf(list[i], whole, i, shown));
                ++changedNotes;
            }
        };
        while (next < nextEnd && old < oldEnd) {
            if (listed.notes[next].hash == shownList.notes[old].hash) {
                pair(next, old);
                ++next;
                ++old;
                continue;
            }
            size_t skip = 1;
            for (; skip <= kLookAhead; ++skip) {
                if (next + skip < nextEnd && listed.notes[next + skip].hash == shownList.notes[old].hash) {
                    redraw(listed.notes, next, next + skip);
                    next += skip;
                    break;
                }
                if (old + skip < oldEnd && listed.notes[next].hash == shownList.notes[old + skip].hash) {
                    redraw(shownList.notes, old, old + skip);
                    old += skip;
                    break;
                }
            }
            if (skip > kLookAhead) {
                redraw(listed.notes, next, next + 1);
                redraw(shownList.notes, old, old + 1);
                ++next;
                ++old;
            }
        }
        redraw(listed.notes, next, nextEnd);
        redraw(shownList.notes, old, oldEnd);
    }
    if (!partial) {
        boxes.push_back(surface);
        return true;
    }
    // The first changed draw of each list: a covering draw before both hides nothing.
    int32_t firstNewer = INT32_MAX;
    int32_t firstOlder = INT32_MAX;
    for (const Shape& shape : changed) {
        int32_t& first = shape.old ? firstOlder : firstNewer;
        first = std::min(first, shape.order);
    }
    Hidden hidden;
    const bool hides = pairsAgree && !covering.empty() && findHidden(covering, firstNewer, firstOlder, hidden);
    findAreas(changed);
    gatherShapes(changed, surface, kMaxBoxes, kFrameJoinCostPixels, boxes, hides ? &hidden : nullptr);
    long area = 0;
    for (const Box& box : boxes) {
        area += box.area();
    }
    if (static_cast<double>(area) > kWholeShare * static_cast<double>(surface.area())) {
        boxes.assign(1, surface);
    }
    // Draws that differ but fill no pixel of the surface change nothing.
    return !boxes.empty();
}

void KTScreenDamage::findAreas(std::vector<Shape>& changed)
{
    std::vector<Shape*> known;
    for (Shape& shape : changed) {
        if (!shape.quad || shape.footprint == nullptr || shape.order < 0) {
            continue;
        }
        if (shape.old) {
            if (shownList.notes[static_cast<size_t>(shape.order)].areas >= 0) {
                known.push_back(&shape);
            }
            continue;
        }
        const Box box = intersect(shape.box, surface);
        if (box.isEmpty()) {
            continue;
        }
        const size_t first = listed.areas.size();
        if (markFootprint(shape, box, [&](const Box& area) { listed.areas.push_back(intersect(area, box)); })) {
            Note& note = listed.notes[static_cast<size_t>(shape.order)];
            note.areas = static_cast<int32_t>(first);
            note.areaCount = static_cast<int32_t>(listed.areas.size() - first);
            known.push_back(&shape);
        } else {
            listed.areas.resize(first);
        }
    }
    // The stores no longer grow: the shapes point into them.
    for (Shape* shape : known) {
        const Listing& list = shape->old ? shownList : listed;
        const Note& note = list.notes[static_cast<size_t>(shape->order)];
        shape->areas = list.areas.data() + note.areas;
        shape->areaCount = note.areaCount;
    }
}

void KTScreenDamage::commit()
{
    shownList.swap(listed);
    listed.clear();
    shownValid = true;
}

bool KTScreenDamage::verticesBox(const void* positions, size_t count, int components, size_t stride,
                                 const kmMat4& modelView, const kmMat4& projection, Box& box) const
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    return boundsOf(mvp, static_cast<const float*>(positions), count, components, stride, box);
}

bool KTScreenDamage::quadBox(const void* quad, size_t vertexStride, const kmMat4& projection, Box& box) const
{
    return boundsOf(projection, static_cast<const float*>(quad), 4, 3, vertexStride, box);
}

void KTScreenDamage::setFrameRects(const std::vector<Box>* rects)
{
    drawRects = ~0ull;
    drawBoxSet = false;
    if (rects == nullptr || rects->empty()) {
        frameRects.clear();
        setFrameBox(nullptr);
        return;
    }
    frameRects.assign(rects->begin(), rects->begin() + std::min<size_t>(rects->size(), 64));
    Box bounds = frameRects.front();
    for (const Box& rect : frameRects) {
        bounds = unite(bounds, rect);
    }
    setFrameBox(&bounds);
}

uint64_t KTScreenDamage::rectsReachedByBox(const Box& box) const
{
    if (frameRects.empty()) {
        return ~0ull;
    }
    uint64_t mask = 0;
    for (size_t i = 0; i < frameRects.size(); ++i) {
        if (!intersect(box, frameRects[i]).isEmpty()) {
            mask |= 1ull << i;
        }
    }
    return mask;
}

void KTScreenDamage::setFrameBox(const Box* box)
{
    frameBoxSet = box != nullptr;
    if (box != nullptr) {
        frameBox = *box;
    }
}

bool KTScreenDamage::isOutsideFrameBox(const void* positions, size_t count, int components, size_t stride,
                                       const kmMat4& modelView, const kmMat4& projection) const
{
    const Box* frame = getFrameBox();
    if (frame == nullptr) {
        return false;
    }
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    Box box;
    return boundsOf(mvp, static_cast<const float*>(positions), count, components, stride, box) &&
           intersect(box, *frame).isEmpty();
}

bool KTScreenDamage::isQuadOutsideFrameBox(const void* quad, size_t vertexStride, const kmMat4& projection) const
{
    const Box* frame = getFrameBox();
    Box box;
    return frame != nullptr && boundsOf(projection, static_cast<const float*>(quad), 4, 3, vertexStride, box) &&
           intersect(box, *frame).isEmpty();
}

void KTScreenDamage::coverCells(const Note& note, const Listing& list, std::vector<int32_t>& cells) const
{
    cells.clear();
    if (note.corners < 0 || note.texels < 0) {
        return;
    }
    const float* c = &list.corners[static_cast<size_t>(note.corners)];
    const auto at = static_cast<size_t>(note.texels);
    const float* t = &list.texels[at * 8];
    const KTTexelFootprint& footprint = *list.footprints[static_cast<size_t>(list.texelFootprint[at])];
    // Corners 0 to 3 are the top left, bottom left, top right and bottom right: a quad square to
    // the window, its texels laid by one mapping (the fourth corner's where the other three put it).
    constexpr float kSame = 1.0e-3f;
    if (std::fabs(c[0] - c[2]) > kSame || std::fabs(c[4] - c[6]) > kSame || std::fabs(c[1] - c[5]) > kSame ||
        std::fabs(c[3] - c[7]) > kSame || std::fabs(t[6] - (t[2] + t[4] - t[0])) > 1.0e-4f ||
        std::fabs(t[7] - (t[3] + t[5] - t[1])) > 1.0e-4f) {
        return;
    }
    const float across = c[4] - c[0];
    const float down = c[3] - c[1];
    if (!(std::fabs(across) >= 1.0f) || !(std::fabs(down) >= 1.0f)) {
        return;
    }
    const float width = static_cast<float>(footprint.getWidth());
    const float height = static_cast<float>(footprint.getHeight());
    // Texel coordinates (in texels) at window point (x, y).
    auto texelAt = [&](float x, float y, float& u, float& v) {
        const float a = (x - c[0]) / across;
        const float b = (y - c[1]) / down;
        u = (t[0] + a * (t[4] - t[0]) + b * (t[2] - t[0])) * width;
        v = (t[1] + a * (t[5] - t[1]) + b * (t[3] - t[1])) * height;
    };
    const float left = std::min(c[0], c[4]);
    const float right = std::max(c[0], c[4]);
    const float bottom = std::min(c[1], c[3]);
    const float top = std::max(c[1], c[3]);
    // A pixel is filled where its centre lies inside the quad; a hundredth of a pixel is kept off
    // its edges for rounding.
    constexpr float kInside = 0.01f;
    const Box reach = intersect(note.box, surface);
    const int columns = (surface.x1 - surface.x0 + kCell - 1) / kCell;
    const int c0 = std::max(0, (reach.x0 - surface.x0) / kCell);
    const int c1 = std::min(columns - 1, (reach.x1 - 1 - surface.x0) / kCell);
    const int r0 = std::max(0, (reach.y0 - surface.y0) / kCell);
    const int r1 = (reach.y1 - 1 - surface.y0) / kCell;
    const float block = static_cast<float>(KTTexelFootprint::kBlock);
    for (int r = r0; r <= r1; ++r) {
        for (int col = c0; col <= c1; ++col) {
            const Box cell = intersect(Box{surface.x0 + col * kCell, surface.y0 + r * kCell,
                                           surface.x0 + (col + 1) * kCell, surface.y0 + (r + 1) * kCell},
                                       surface);
            if (!(intersect(cell, reach) == cell)) {
                continue;
            }
            const float x0 = static_cast<float>(cell.x0) + 0.5f;
            const float x1 = static_cast<float>(cell.x1) - 0.5f;
            const float y0 = static_cast<float>(cell.y0) + 0.5f;
            const float y1 = static_cast<float>(cell.y1) - 0.5f;
            if (x0 < left + kInside || x1 > right - kInside || y0 < bottom + kInside || y1 > top - kInside) {
                continue;
            }
            float us[4];
            float vs[4];
            texelAt(x0, y0, us[0], vs[0]);
            texelAt(x1, y0, us[1], vs[1]);
            texelAt(x0, y1, us[2], vs[2]);
            texelAt(x1, y1, us[3], vs[3]);
            const float uLow = *std::min_element(us, us + 4);
            const float uHigh = *std::max_element(us, us + 4);
            const float vLow = *std::min_element(vs, vs + 4);
            const float vHigh = *std::max_element(vs, vs + 4);
            if (!(uLow >= 0.0f) || !(vLow >= 0.0f) || !(uHigh < width) || !(vHigh < height)) {
                continue;
            }
            // The blocks the cell's pixels sample; an opaque block holds its texels' neighbours too.
            bool opaque = true;
            for (int br = static_cast<int>(vLow / block); opaque && br <= static_cast<int>(vHigh / block); ++br) {
                for (int bc = static_cast<int>(uLow / block); bc <= static_cast<int>(uHigh / block); ++bc) {
                    if (!footprint.isOpaque(bc, br)) {
                        opaque = false;
                        break;
                    }
                }
            }
            if (opaque) {
                cells.push_back(r * columns + col);
            }
        }
    }
}

bool KTScreenDamage::findHidden(const std::vector<std::pair<uint32_t, uint32_t>>& covering, int32_t firstNewer,
                                int32_t firstOlder, Hidden& hidden)
{
    hidden.columns = (surface.x1 - surface.x0 + kCell - 1) / kCell;
    hidden.rows = (surface.y1 - surface.y0 + kCell - 1) / kCell;
    if (hidden.columns <= 0 || hidden.rows <= 0 || static_cast<long>(hidden.columns) * hidden.rows > 1L << 20) {
        return false;
    }
    // A cache of boxes no longer drawn would grow without end.
    if (coverCache.size() > 4096) {
        coverCache.clear();
    }
    const size_t count = static_cast<size_t>(hidden.columns) * static_cast<size_t>(hidden.rows);
    bool any = false;
    for (const auto& entry : covering) {
        const auto newer = static_cast<int32_t>(entry.first);
        const auto older = static_cast<int32_t>(entry.second);
        if (newer <= firstNewer && older <= firstOlder) {
            continue;
        }
        const Note& note = listed.notes[entry.first];
        const uint64_t key = combine(note.hash, hashBytes(&note.box, sizeof(note.box)));
        auto found = coverCache.find(key);
        if (found == coverCache.end()) {
            std::vector<int32_t> cells;
            coverCells(note, listed, cells);
            found = coverCache.emplace(key, std::move(cells)).first;
        }
        if (found->second.empty()) {
            continue;
        }
        if (!any) {
            hidden.newer.assign(count, -1);
            hidden.older.assign(count, -1);
            any = true;
        }
        for (const int32_t cell : found->second) {
            const auto at = static_cast<size_t>(cell);
            hidden.newer[at] = std::max(hidden.newer[at], newer);
            hidden.older[at] = std::max(hidden.older[at], older);
        }
    }
    return any;
}

void KTScreenDamage::mergeBoxes(std::vector<Box>& boxes, int maxBoxes, long joinCost)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const Box& box) { return box.isEmpty(); }), boxes.end());
    if (boxes.size() <= 1) {
        return;
    }
    Box extent = boxes.front();
    std::vector<Shape> shapes(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        extent = unite(extent, boxes[i]);
        shapes[i].box = boxes[i];
    }
    std::vector<Box> rectangles;
    gatherShapes(shapes, extent, maxBoxes, joinCost, rectangles);
    boxes.swap(rectangles);
}

template <typename Mark>
bool KTScreenDamage::markFootprint(const Shape& shape, const Box& within, Mark&& mark)
{
    const KTTexelFootprint& footprint = *shape.footprint;
    const float* c = shape.corners;
    const float* t = shape.texels;
    // Corners 0 to 3 are a quad's top left, bottom left, top right and bottom right: the fourth
    // lies where the other three put it, on the screen and in the texture, or the quad is not
    // drawn by one mapping of texels to pixels.
    if (std::fabs(c[6] - (c[2] + c[4] - c[0])) > 0.5f || std::fabs(c[7] - (c[3] + c[5] - c[1])) > 0.5f ||
        std::fabs(t[6] - (t[2] + t[4] - t[0])) > 1.0e-4f || std::fabs(t[7] - (t[3] + t[5] - t[1])) > 1.0e-4f) {
        return false;
    }
    // The texture point (s, t) = t0 + a (t2 - t0) + b (t1 - t0) lies at c0 + a (c2 - c0) + b (c1 - c0):
    // x = xu s + xv t + x0, and y likewise.
    const float su = t[4] - t[0];
    const float sv = t[5] - t[1];
    const float du = t[2] - t[0];
    const float dv = t[3] - t[1];
    const float det = su * dv - du * sv;
    if (!(std::fabs(det) > 1.0e-12f)) {
        return false;
    }
    // a = (dv s - du t) / det + ..., b = (su t - sv s) / det + ...
    const float ex = c[4] - c[0];
    const float ey = c[5] - c[1];
    const float fx = c[2] - c[0];
    const float fy = c[3] - c[1];
    const float xu = (ex * dv - fx * sv) / det;
    const float xv = (fx * su - ex * du) / det;
    const float yu = (ey * dv - fy * sv) / det;
    const float yv = (fy * su - ey * du) / det;
    const float x0 = c[0] - xu * t[0] - xv * t[1];
    const float y0 = c[1] - yu * t[0] - yv * t[1];
    const float uLow = std::min(std::min(t[0], t[2]), std::min(t[4], t[6]));
    const float uHigh = std::max(std::max(t[0], t[2]), std::max(t[4], t[6]));
    const float vLow = std::min(std::min(t[1], t[3]), std::min(t[5], t[7]));
    const float vHigh = std::max(std::max(t[1], t[3]), std::max(t[5], t[7]));
    const auto width = static_cast<float>(footprint.getWidth());
    const auto height = static_cast<float>(footprint.getHeight());
    const float block = static_cast<float>(KTTexelFootprint::kBlock);
    // A quad reaching past the texture's edge repeats or clamps texels there: drawn as it is.
    if (uLow < -1.0e-4f || vLow < -1.0e-4f || uHigh > 1.0f + 1.0e-4f || vHigh > 1.0f + 1.0e-4f) {
        return false;
    }
    const int c0 = std::max(0, static_cast<int>(std::floor(uLow * width / block)));
    const int c1 = std::min(footprint.getColumns() - 1, static_cast<int>(std::ceil(uHigh * width / block)) - 1);
    const int r0 = std::max(0, static_cast<int>(std::floor(vLow * height / block)));
    const int r1 = std::min(footprint.getRows() - 1, static_cast<int>(std::ceil(vHigh * height / block)) - 1);
    // Too many blocks to look at one by one: the quad's shape serves.
    if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > 16384) {
        return false;
    }
    // The marked blocks of each row, run by run: the box on the screen around a run's texels. A
    // turned quad's run would lie across its box: its blocks go one by one.
    const float scaleOfMap = std::fabs(xu) + std::fabs(xv) + std::fabs(yu) + std::fabs(yv);
    const bool square = (std::fabs(xv) + std::fabs(yu) <= 1.0e-6f * scaleOfMap) ||
                        (std::fabs(xu) + std::fabs(yv) <= 1.0e-6f * scaleOfMap);
    for (int r = r0; r <= r1; ++r) {
        const float v0 = std::max(vLow, static_cast<float>(r) * block / height);
        const float v1 = std::min(vHigh, static_cast<float>(r + 1) * block / height);
        for (int col = c0; col <= c1;) {
            if (!footprint.isMarked(col, r)) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (square && end <= c1 && footprint.isMarked(end, r)) {
                ++end;
            }
            const float u0 = std::max(uLow, static_cast<float>(col) * block / width);
            const float u1 = std::min(uHigh, static_cast<float>(end) * block / width);
            col = end;
            const float xs[4] = {xu * u0 + xv * v0, xu * u1 + xv * v0, xu * u0 + xv * v1, xu * u1 + xv * v1};
            const float ys[4] = {yu * u0 + yv * v0, yu * u1 + yv * v0, yu * u0 + yv * v1, yu * u1 + yv * v1};
            const float minX = x0 + std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
            const float maxX = x0 + std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]));
            const float minY = y0 + std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
            const float maxY = y0 + std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
            // Two pixels more on each side for rounding and the filter's reach.
            mark(intersect(Box{static_cast<int>(std::floor(minX)) - 2, static_cast<int>(std::floor(minY)) - 2,
                               static_cast<int>(std::ceil(maxX)) + 2, static_cast<int>(std::ceil(maxY)) + 2},
                           within));
        }
    }
    return true;
}

void KTScreenDamage::gatherShapes(const std::vector<Shape>& shapes, const Box& within, int maxBoxes, long joinCost,
                                  std::vector<Box>& boxes, const Hidden* hidden)
{
    boxes.clear();
    // The cells lie on a grid from `within`'s corner.
    const int columns = (within.x1 - within.x0 + kCell - 1) / kCell;
    const int rows = (within.y1 - within.y0 + kCell - 1) / kCell;
    std::vector<Box> rectangles;
    if (within.isEmpty()) {
        return;
    }
    if (static_cast<long>(columns) * rows > 1L << 20) {
        // A surface too large for the grid: the box around every shape.
        bool any = false;
        Box extent;
        for (const Shape& shape : shapes) {
            const Box box = intersect(shape.box, within);
            if (!box.isEmpty()) {
                extent = any ? unite(extent, box) : box;
                any = true;
            }
        }
        if (any) {
            boxes.push_back(extent);
        }
        return;
    }
    std::vector<unsigned char> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    // The box around the marked pixels of each cell: a rectangle of cells is drawn as the box
    // around their marks, no larger.
    std::vector<Box> marked(cells.size());
    // The pixel rows [y0, y1) of a row of cells that `box` spans.
    auto band = [&](int row, const Box& box, int& y0, int& y1) {
        y0 = std::max(box.y0, within.y0 + row * kCell);
        y1 = std::min(box.y1, within.y0 + (row + 1) * kCell);
    };
    if (hidden != nullptr && (hidden->columns != columns || hidden->rows != rows)) {
        hidden = nullptr;
    }
    // The cells hidden from the shape being marked: those a draw after it in its list hides.
    const std::vector<int32_t>* hiddenFrom = nullptr;
    int32_t order = 0;
    auto mark = [&](int row, int x0, int x1, int y0, int y1) {
        // Pixels [x0, x1) x [y0, y1) of the row's band.
        if (x1 <= x0 || y1 <= y0) {
            return;
        }
        const int c0 = (x0 - within.x0) / kCell;
        const int c1 = (x1 - 1 - within.x0) / kCell;
        for (int c = c0; c <= c1; ++c) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(c);
            if (hiddenFrom != nullptr && (*hiddenFrom)[at] > order) {
                continue;
            }
            const Box part{std::max(x0, within.x0 + c * kCell), y0, std::min(x1, within.x0 + (c + 1) * kCell), y1};
            marked[at] = cells[at] != 0 ? unite(marked[at], part) : part;
            cells[at] = 1;
        }
    };
    auto markBox = [&](const Box& area) {
        const Box box = intersect(area, within);
        if (box.isEmpty()) {
            return;
        }
        const int r0 = (box.y0 - within.y0) / kCell;
        const int r1 = (box.y1 - 1 - within.y0) / kCell;
        for (int r = r0; r <= r1; ++r) {
            int y0 = 0;
            int y1 = 0;
            band(r, box, y0, y1);
            mark(r, box.x0, box.x1, y0, y1);
        }
    };
    for (const Shape& shape : shapes) {
        const Box box = intersect(shape.box, within);
        if (box.isEmpty()) {
            continue;
        }
        hiddenFrom = hidden != nullptr && shape.order >= 0 ? (shape.old ? &hidden->older : &hidden->newer) : nullptr;
        order = shape.order;
        if (shape.areas != nullptr) {
            for (int32_t i = 0; i < shape.areaCount; ++i) {
                markBox(intersect(shape.areas[i], box));
            }
            continue;
        }
        if (shape.quad && shape.footprint != nullptr &&
            markFootprint(shape, box, [&](const Box& area) { markBox(intersect(area, box)); })) {
            continue;
        }
        const int r0 = (box.y0 - within.y0) / kCell;
        const int r1 = (box.y1 - 1 - within.y0) / kCell;
        for (int r = r0; r <= r1; ++r) {
            int y0 = 0;
            int y1 = 0;
            band(r, box, y0, y1);
            if (!shape.quad) {
                mark(r, box.x0, box.x1, y0, y1);
                continue;
            }
            // The quad's reach across the band of the row's pixels: its corners inside the band
            // and the points where the lines between them cross the band's edges. The band takes
            // a pixel more on each side, for rounding.
            const float bandLow = static_cast<float>(std::max(box.y0, within.y0 + r * kCell)) - 1.0f;
            const float bandHigh = static_cast<float>(std::min(box.y1, within.y0 + (r + 1) * kCell)) + 1.0f;
            float low = INFINITY;
            float high = -INFINITY;
            const float* c = shape.corners;
            for (int i = 0; i < 4; ++i) {
                const float x = c[2 * i];
                const float y = c[2 * i + 1];
                if (y >= bandLow && y <= bandHigh) {
                    low = std::min(low, x);
                    high = std::max(high, x);
                }
                for (int j = i + 1; j < 4; ++j) {
                    const float x2 = c[2 * j];
                    const float y2 = c[2 * j + 1];
                    for (float edge : {bandLow, bandHigh}) {
                        if ((y - edge) * (y2 - edge) < 0.0f) {
                            const float along = (edge - y) / (y2 - y);
                            const float at = x + along * (x2 - x);
                            low = std::min(low, at);
                            high = std::max(high, at);
                        }
                    }
                }
            }
            if (low > high) {
                continue;
            }
            mark(r, std::max(box.x0, static_cast<int>(std::floor(low)) - 1),
                 std::min(box.x1, static_cast<int>(std::ceil(high)) + 1), y0, y1);
        }
    }
    // Read the marks back as rectangles: runs of cells along a row, grown downwards while the
    // rows below hold the same run.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns;) {
            if (cells[static_cast<size_t>(r) * columns + c] == 0) {
                ++c;
                continue;
            }
            int end = c;
            while (end < columns && cells[static_cast<size_t>(r) * columns + end] != 0) {
                ++end;
            }
            int bottom = r + 1;
            auto sameRun = [&](int row) {
                for (int k = c; k < end; ++k) {
                    if (cells[static_cast<size_t>(row) * columns + k] == 0) {
                        return false;
                    }
                }
                return (c == 0 || cells[static_cast<size_t>(row) * columns + c - 1] == 0) &&
                       (end == columns || cells[static_cast<size_t>(row) * columns + end] == 0);
            };
            while (bottom < rows && sameRun(bottom)) {
                ++bottom;
            }
            Box around = marked[static_cast<size_t>(r) * columns + c];
            for (int row = r; row < bottom; ++row) {
                for (int k = c; k < end; ++k) {
                    around = unite(around, marked[static_cast<size_t>(row) * columns + k]);
                }
                std::memset(&cells[static_cast<size_t>(row) * columns + c], 0, static_cast<size_t>(end - c));
            }
            rectangles.push_back(intersect(around, within));
            c = end;
        }
    }
    // Join the pair that adds the fewest pixels while there are too many rectangles or joining
    // costs less than another rectangle. A joined pair may overlap a third rectangle: it is then
    // joined with it too, so that no pixel is drawn twice. What a join adds is counted with the
    // rectangles it swallows so: two sky bands a few cells apart may reach around the rectangles
    // between them and take tens of thousands of pixels in (a light over the menu's ragged sky),
    // which a join by the pixels of the two alone would not see.
    const size_t count = rectangles.size();
    std::vector<long> costs(count * count);
    std::vector<unsigned char> counted(count * count);
    std::vector<unsigned char> gone(count, 0);
    size_t left = count;
    // The box a join of `a` and `b` grows to, and the pixels it adds to what the rectangles it
    // swallows held (every rectangle it swallows is marked in `swallowed` when not null).
    auto grow = [&](size_t a, size_t b, std::vector<size_t>* swallowed) {
        Box joined = unite(rectangles[a], rectangles[b]);
        long held = rectangles[a].area() + rectangles[b].area();
        std::vector<unsigned char> taken(count, 0);
        taken[a] = 1;
        taken[b] = 1;
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t k = 0; k < count; ++k) {
                if (gone[k] == 0 && taken[k] == 0 && !intersect(rectangles[k], joined).isEmpty()) {
                    joined = unite(joined, rectangles[k]);
                    held += rectangles[k].area();
                    taken[k] = 1;
                    grown = true;
                }
            }
        }
        if (swallowed != nullptr) {
            for (size_t k = 0; k < count; ++k) {
                if (taken[k] != 0 && k != a) {
                    swallowed->push_back(k);
                }
            }
            rectangles[a] = joined;
        }
        return joined.area() - held;
    };
    auto directCost = [&](size_t a, size_t b) {
        return unite(rectangles[a], rectangles[b]).area() - rectangles[a].area() - rectangles[b].area();
    };
    for (size_t a = 0; a < count; ++a) {
        for (size_t b = a + 1; b < count; ++b) {
            costs[a * count + b] = directCost(a, b);
        }
    }
    std::vector<size_t> swallowed;
    while (left > 1) {
        // The pair of least cost, where a pair's cost is what the join of the two alone adds
        // until its join is found to swallow others; then what the whole join adds.
        size_t bestA = 0;
        size_t bestB = 0;
        long bestCost = -1;
        for (;;) {
            bestCost = -1;
            for (size_t a = 0; a < count; ++a) {
                if (gone[a] != 0) {
                    continue;
                }
                for (size_t b = a + 1; b < count; ++b) {
                    if (gone[b] == 0 && (bestCost < 0 || costs[a * count + b] < bestCost)) {
                        bestCost = costs[a * count + b];
                        bestA = a;
                        bestB = b;
                    }
                }
            }
            if (counted[bestA * count + bestB] != 0) {
                break;
            }
            costs[bestA * count + bestB] = grow(bestA, bestB, nullptr);
            counted[bestA * count + bestB] = 1;
        }
        if (static_cast<int>(left) <= maxBoxes && bestCost > joinCost) {
            break;
        }
        swallowed.clear();
        grow(bestA, bestB, &swallowed);
        for (size_t k : swallowed) {
            gone[k] = 1;
            --left;
        }
        // The joined rectangle's pairs are worked out again; a pair whose join reached it may
        // now swallow more than it did.
        for (size_t a = 0; a < count; ++a) {
            for (size_t b = a + 1; b < count; ++b) {
                if (gone[a] == 0 && gone[b] == 0 && (a == bestA || b == bestA || counted[a * count + b] != 0)) {
                    costs[a * count + b] = directCost(a, b);
                    counted[a * count + b] = 0;
                }
            }
        }
    }
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
        if (gone[k] == 0) {
            rectangles[kept++] = rectangles[k];
        }
    }
    rectangles.resize(kept);
    boxes.swap(rectangles);
}

} // namespace kite
