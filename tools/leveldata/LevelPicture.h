#ifndef ASHVALE_TOOLS_LEVELPICTURE_H
#define ASHVALE_TOOLS_LEVELPICTURE_H

#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// Draws an overview of a level with the game's own sprite sheets, laid out as the game lays out
// its map: the terrain, the decorations, every unit and building, each objective's area tinted
// and each start ringed in its side's colour.
class LevelPicture {
public:
    // The standard-size sheets of the built bundle's "gfx" folder that maps draw from.
    static const std::vector<std::string> SHEETS;

    // Reads the sheets below the bundle folder; false (logged) when one cannot be read.
    bool loadSheets(const std::string& resources);
    // Writes the picture as PNG; false (logged) when a frame is missing or the file cannot be written.
    bool draw(const ContentSet& content, const LevelSource& level, const std::string& file);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Opaque RGB of a pixel of the last picture drawn, for tests.
    uint32_t pixel(int x, int y) const;

private:
    struct Frame {
        size_t sheet = 0;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        // Where the trimmed rectangle sits in the untrimmed frame, and that frame's size.
        int offsetX = 0;
        int offsetY = 0;
        int fullW = 0;
        int fullH = 0;
    };
    struct Sheet {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> pixels;
    };

    bool readSheet(const std::string& resources, const std::string& name);
    // Lays a frame with its untrimmed centre at (cx, cy); a tint replaces its colour, keeping its shape.
    bool paste(const std::string& frameName, float cx, float cy, const unsigned char* tint = nullptr, int alpha = 255);
    void ring(float cx, float cy, float radius, float thickness, const unsigned char* colour);
    void blend(int x, int y, const unsigned char* colour, int alpha);

    std::vector<Sheet> sheets;
    std::map<std::string, Frame> frames;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> canvas;
};

} // namespace tools
} // namespace ashvale

#endif
