#ifndef ASHVALE_MODEL_PATHSEARCHSPACE_H
#define ASHVALE_MODEL_PATHSEARCHSPACE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ashvale {

// One search node per tile: state 0 unvisited, 1 closed, 2 open; the cost so far, the estimate
// to the target and the parent tile.
struct AStarEntry {
    int32_t state;
    int32_t g;
    int32_t h;
    int32_t parentX;
    int32_t parentY;
};

// The memory of the path searches, kept by the grid so that a search allocates nothing. Entries
// from an earlier search read as unvisited (a generation stamp instead of clearing the array).
// The open set is a heap ordered by (key, column, row), the order in which a scan of the open
// nodes column by column and row by row, keeping the first strictly lowest key, picks them.
class PathSearchSpace {
public:
    PathSearchSpace();

    void begin(int width, int height);
    AStarEntry& at(int x, int y);
    // Whether a tile may be entered depends only on the tile during one search, so it is asked
    // once per tile rather than once per neighbour: 0 not asked yet, 1 yes, 2 no.
    uint8_t& accessibility(int x, int y);

    // Opens or lowers a node: sets its cost, estimate and parent and queues it.
    void open(int x, int y, int g, int h, int parentX, int parentY);
    // The open node with the lowest (key, column, row); false when none is left.
    bool popLowest(int& x, int& y);
    // The lowest key of the open nodes, the node left queued; false when none is left.
    bool peekLowestKey(int& key);

private:
    struct QueuedNode {
        int32_t key;
        int32_t x;
        int32_t y;
        bool operator>(const QueuedNode& other) const
        {
            if (key != other.key) {
                return key > other.key;
            }
            return x != other.x ? x > other.x : y > other.y;
        }
    };

    size_t indexOf(int x, int y);
    // Drops queued entries whose node was lowered or settled since; false when none is left.
    bool dropStaleTop();

    std::vector<AStarEntry> entries;
    std::vector<uint8_t> access;
    std::vector<uint32_t> stamps;
    std::vector<QueuedNode> heap;
    uint32_t generation;
    int width;
};

} // namespace ashvale

#endif
