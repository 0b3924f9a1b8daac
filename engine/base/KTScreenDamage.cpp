#include "engine/base/KTScreenDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {

namespace {

// Boxes are gathered on a grid of cells this many pixels wide: hundreds of small boxes (a
// marker's parts, a label's letters) become a few rectangles in one pass.
constexpr int kCell = 16;
// Another walk of the scene costs about as much as filling this many pixels: two boxes closer
// than that are drawn as one.
constexpr long kWalkCostPixels = 48 * 1024;
// When the boxes cover more than this share of the surface, it is drawn whole.
constexpr double kWholeShare = 0.8;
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
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

KTScreenDamage::Box intersect(const KTScreenDamage::Box& a, const KTScreenDamage::Box& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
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
        notes.push_back({hash, shownBox});
    }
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
    Box box;
    if (!boundsOf(mvp, static_cast<const float*>(positions), count, components, stride, box)) {
        box = viewportBox();
    }
    add(hash, clipped(box));
}

void KTScreenDamage::noteQuads(uint64_t content, const void* quads, size_t count, size_t quadStride,
                               size_t vertexStride, const kmMat4& modelView, const kmMat4& projection)
{
    kmMat4 mvp;
    multiply(mvp, projection, modelView);
    const uint64_t state = combine(content, hashBytes(mvp.mat, sizeof(mvp.mat)));
    const auto* bytes = static_cast<const unsigned char*>(quads);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* quad = bytes + i * quadStride;
        Box box;
        if (!boundsOf(mvp, reinterpret_cast<const float*>(quad), 4, 3, vertexStride, box)) {
            box = viewportBox();
        }
        add(hashBytes(quad, quadStride, state), clipped(box));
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
        notes.push_back({combine(content, hashBytes(&shownBox, sizeof(shownBox))), shownBox});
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
    notes.clear();
    covers.clear();
    listing = true;
    // A frame begins unclipped.
    clipSet = false;
    // The clear colour is the first thing every pixel shows; the viewport places everything else.
    const uint64_t clear = hashBytes(clearColour, sizeof(float) * 4, 0x636c656172ull);
    notes.push_back({hashBytes(viewport, sizeof(viewport), clear), surface});
}

bool KTScreenDamage::endListing(bool partial, std::vector<Box>& boxes)
{
    listing = false;
    boxes.clear();
    changedNotes = 0;
    if (!shownValid) {
        changedNotes = notes.size();
        boxes.push_back(surface);
        return true;
    }
    const size_t newCount = notes.size();
    const size_t oldCount = shown.size();
    size_t prefix = 0;
    while (prefix < newCount && prefix < oldCount && notes[prefix].hash == shown[prefix].hash) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < newCount - prefix && suffix < oldCount - prefix &&
           notes[newCount - 1 - suffix].hash == shown[oldCount - 1 - suffix].hash) {
        ++suffix;
    }
    const size_t newMiddle = newCount - prefix - suffix;
    const size_t oldMiddle = oldCount - prefix - suffix;
    if (newMiddle == 0 && oldMiddle == 0) {
        return false;
    }
    std::vector<Box> changed;
    if (newMiddle == oldMiddle) {
        // The same draws in the same places: each that differs changes its old and new pixels.
        for (size_t i = prefix; i < prefix + newMiddle; ++i) {
            if (notes[i].hash != shown[i].hash) {
                changed.push_back(notes[i].box);
                changed.push_back(shown[i].box);
                ++changedNotes;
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
            for (size_t i = from; i < to; ++i) {
                changed.push_back(list[i].box);
                ++changedNotes;
            }
        };
        while (next < nextEnd && old < oldEnd) {
            if (notes[next].hash == shown[old].hash) {
                ++next;
                ++old;
                continue;
            }
            size_t skip = 1;
            for (; skip <= kLookAhead; ++skip) {
                if (next + skip < nextEnd && notes[next + skip].hash == shown[old].hash) {
                    redraw(notes, next, next + skip);
                    next += skip;
                    break;
                }
                if (old + skip < oldEnd && notes[next].hash == shown[old + skip].hash) {
                    redraw(shown, old, old + skip);
                    old += skip;
                    break;
                }
            }
            if (skip > kLookAhead) {
                redraw(notes, next, next + 1);
                redraw(shown, old, old + 1);
                ++next;
                ++old;
            }
        }
        redraw(notes, next, nextEnd);
        redraw(shown, old, oldEnd);
    }
    if (!partial) {
        boxes.push_back(surface);
        return true;
    }
    mergeBoxes(changed, kMaxBoxes);
    long area = 0;
    for (const Box& box : changed) {
        const Box clipped = intersect(box, surface);
        if (!clipped.isEmpty()) {
            boxes.push_back(clipped);
            area += clipped.area();
        }
    }
    if (static_cast<double>(area) > kWholeShare * static_cast<double>(surface.area())) {
        boxes.assign(1, surface);
    }
    // Draws that differ but fill no pixel of the surface change nothing.
    return !boxes.empty();
}

void KTScreenDamage::commit()
{
    shown.swap(notes);
    notes.clear();
    shownValid = true;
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

void KTScreenDamage::mergeBoxes(std::vector<Box>& boxes, int maxBoxes)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const Box& box) { return box.isEmpty(); }), boxes.end());
    if (boxes.size() <= 1) {
        return;
    }
    Box extent = boxes.front();
    for (const Box& box : boxes) {
        extent = unite(extent, box);
    }
    // Mark the grid's cells each box touches, then read the marks back as rectangles: runs of
    // cells along a row, grown downwards while the rows below hold the same run.
    const int columns = (extent.x1 - extent.x0 + kCell - 1) / kCell;
    const int rows = (extent.y1 - extent.y0 + kCell - 1) / kCell;
    std::vector<Box> rectangles;
    if (static_cast<long>(columns) * rows <= 1L << 20) {
        std::vector<unsigned char> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
        for (const Box& box : boxes) {
            const int c0 = (box.x0 - extent.x0) / kCell;
            const int c1 = (box.x1 - 1 - extent.x0) / kCell;
            const int r0 = (box.y0 - extent.y0) / kCell;
            const int r1 = (box.y1 - 1 - extent.y0) / kCell;
            for (int r = r0; r <= r1; ++r) {
                std::memset(&cells[static_cast<size_t>(r) * columns + c0], 1, static_cast<size_t>(c1 - c0 + 1));
            }
        }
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
                for (int row = r; row < bottom; ++row) {
                    std::memset(&cells[static_cast<size_t>(row) * columns + c], 0, static_cast<size_t>(end - c));
                }
                Box cellBox{extent.x0 + c * kCell, extent.y0 + r * kCell, extent.x0 + end * kCell,
                            extent.y0 + bottom * kCell};
                rectangles.push_back(intersect(cellBox, extent));
                c = end;
            }
        }
    } else {
        rectangles.assign(1, extent);
    }
    // Join the pair that adds the fewest pixels while there are too many boxes or joining costs
    // less than another walk of the scene.
    while (rectangles.size() > 1) {
        size_t bestA = 0;
        size_t bestB = 1;
        long bestCost = -1;
        for (size_t a = 0; a < rectangles.size(); ++a) {
            for (size_t b = a + 1; b < rectangles.size(); ++b) {
                const long cost =
                    unite(rectangles[a], rectangles[b]).area() - rectangles[a].area() - rectangles[b].area();
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        if (static_cast<int>(rectangles.size()) <= maxBoxes && bestCost > kWalkCostPixels) {
            break;
        }
        rectangles[bestA] = unite(rectangles[bestA], rectangles[bestB]);
        rectangles.erase(rectangles.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    boxes.swap(rectangles);
}

} // namespace kite
