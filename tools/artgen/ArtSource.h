#ifndef ARTGEN_ARTSOURCE_H
#define ARTGEN_ARTSOURCE_H

#include <string>
#include <vector>

namespace artgen {

// One frame to draw: its name in the frame cache, its size in points and how to draw it.
struct FrameSpec {
    std::string name;
    int width = 0;
    int height = 0;
    std::string style;
    std::vector<std::string> args;
};

// One sheet: its resource name (no extension), the description form ("xml" or "plist") and frames;
// or, with the form "charmap", a character map: its file name and its cells, all of one size.
struct SheetSpec {
    std::string name;
    std::string form;
    std::vector<FrameSpec> frames;
};

// Reads the readable art sources: lines "sheet <name> <form>" open a sheet, frame lines
// "<name> | <w>x<h> | <style> <args...>" add to it; "#" starts a comment. False (with a message
// on stderr) for a malformed line.
bool readArtSource(const std::string& path, std::vector<SheetSpec>& sheets);

} // namespace artgen

#endif
