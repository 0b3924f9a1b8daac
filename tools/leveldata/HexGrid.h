#ifndef ASHVALE_TOOLS_HEXGRID_H
#define ASHVALE_TOOLS_HEXGRID_H

#include <vector>

namespace ashvale {
namespace tools {

// Map geometry of the generator: offset coordinates, odd rows shifted right by half a tile.
struct HexCell {
    int x = 0;
    int y = 0;
    bool operator==(const HexCell& other) const { return x == other.x && y == other.y; }
};

class HexGrid {
public:
    HexGrid(int width, int height) : width(width), height(height) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The existing neighbours in direction order: left, upper left, upper right, right, lower right, lower left.
    std::vector<HexCell> neighbours(int x, int y) const;
    static int distance(const HexCell& a, const HexCell& b);
    // The cells of a straight walk from a to b, both included.
    std::vector<HexCell> line(const HexCell& a, const HexCell& b) const;

    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    int width;
    int height;
};

} // namespace tools
} // namespace ashvale

#endif
