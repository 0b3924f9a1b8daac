// Draws the game's sprite sheets and character maps from the readable sources in content/art into the bundle:
// standard resolution in <resources>, twice the pixels in <resources>/gfx-hd.
#include "tools/artgen/ArtSource.h"
#include "tools/artgen/SheetWriter.h"

#include <algorithm>
#include <string>
#include <vector>
#include <filesystem>
#include <iostream>
#include <set>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: artgen <content/art folder> <resources folder>\n";
        return 2;
    }
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (entry.path().extension() == ".txt") {
            sources.push_back(entry.path());
        }
    }
    std::sort(sources.begin(), sources.end());
    std::vector<artgen::SheetSpec> sheets;
    for (const auto& source : sources) {
        if (!artgen::readArtSource(source.string(), sheets)) {
            return 1;
        }
    }
    std::set<std::string> names;
    bool ok = true;
    for (const artgen::SheetSpec& sheet : sheets) {
        // Cells of character maps are found by position, not by name.
        if (sheet.form == "charmap") {
            continue;
        }
        for (const artgen::FrameSpec& frame : sheet.frames) {
            if (!names.insert(frame.name).second) {
                std::cerr << "frame " << frame.name << " is drawn twice\n";
                ok = false;
            }
        }
    }
    const std::string root = argv[2];
    for (const artgen::SheetSpec& sheet : sheets) {
        const auto write = sheet.form == "charmap" ? artgen::writeCharacterMap : artgen::writeSheet;
        ok = write(sheet, 1, root) && ok;
        ok = write(sheet, 2, root + "/gfx-hd") && ok;
    }
    return ok ? 0 : 1;
}
