/*
 * Holds the per-tile memory and the open queue of one best-first search at a time. After begin,
 * each tile access passes through indexOf, which resets a tile the first time the current search
 * touches it. Lowering a node queues it again instead of moving its old entry, and dropStaleTop
 * discards the outdated entry once it reaches the top.
 */
#include "game/model/PathSearchSpace.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace ashvale {

namespace {

const AStarEntry kUnvisited = {0, 0, 0, -1, -1};

} // namespace

PathSearchSpace::PathSearchSpace() : generation(0), width(0)
{
}

void PathSearchSpace::begin(int mapWidth, int mapHeight)
{
    const size_t size = static_cast<size_t>(std::max(mapWidth, 0)) * static_cast<size_t>(std::max(mapHeight, 0));
    if (size != entries.size() || mapWidth != width) {
        entries.assign(size, kUnvisited);
        access.assign(size, 0);
        stamps.assign(size, 0);
        generation = 0;
    }
    width = mapWidth;
    heap.clear();
    // Stamp 0 means never touched, so a running search has to have a generation of at least 1.
    if (++generation == 0) {
        // After four billion searches the stamps wrap; start them over.
        std::fill(stamps.begin(), stamps.end(), 0);
        generation = 1;
    }
}

// Coordinates must lie on the map, as nothing is checked here. With width 20, tile (3, 2) is at 2
// * 20 + 3 = 43.
size_t PathSearchSpace::indexOf(int x, int y)
{
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (stamps[index] != generation) {
        stamps[index] = generation;
        entries[index] = kUnvisited;
        access[index] = 0;
    }
    return index;
}

AStarEntry& PathSearchSpace::at(int x, int y)
{
    return entries[indexOf(x, y)];
}

uint8_t& PathSearchSpace::accessibility(int x, int y)
{
    return access[indexOf(x, y)];
}

void PathSearchSpace::open(int x, int y, int g, int h, int parentX, int parentY)
{
    AStarEntry& entry = at(x, y);
    entry.state = 2;
    entry.g = g;
    entry.h = h;
    entry.parentX = parentX;
    entry.parentY = parentY;
    heap.push_back(QueuedNode{g + h, x, y});
    std::push_heap(heap.begin(), heap.end(), std::greater<QueuedNode>());
}

bool PathSearchSpace::dropStaleTop()
{
    while (!heap.empty()) {
        const QueuedNode& top = heap.front();
        // A node queued at key 9 and lowered to 7 has two entries; 7 surfaces first, and 9 then
        // fails this test.
        const AStarEntry& entry = at(top.x, top.y);
        // A node lowered after it was queued left an entry with its old key behind.
        if (entry.state == 2 && entry.g + entry.h == top.key) {
            return true;
        }
        std::pop_heap(heap.begin(), heap.end(), std::greater<QueuedNode>());
        heap.pop_back();
    }
    return false;
}

// The node keeps state 2 after the pop, so the caller has to mark it closed.
bool PathSearchSpace::popLowest(int& x, int& y)
{
    if (!dropStaleTop()) {
        return false;
    }
    std::pop_heap(heap.begin(), heap.end(), std::greater<QueuedNode>());
    x = heap.back().x;
    y = heap.back().y;
    heap.pop_back();
    return true;
}

bool PathSearchSpace::peekLowestKey(int& key)
{
    if (!dropStaleTop()) {
        return false;
    }
    key = heap.front().key;
    return true;
}

} // namespace ashvale
