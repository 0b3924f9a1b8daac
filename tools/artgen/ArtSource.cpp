/*
 * Turns the text of an art source into sheets and their frames, one line at a time. Each line
 * loses its comment and outer blanks, then either opens a sheet or adds a frame to the sheet
 * opened last, so the order of lines matters. The first malformed line stops the reading with a
 * message that gives path and line number.
 */
#include "tools/artgen/ArtSource.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace artgen {

namespace {

// The carriage return is included so that files with Windows line ends read the same. Blanks
// inside the text stay.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

} // namespace

// The sheets are appended to the vector, which is not cleared first; after a false result it still
// holds what was read before the bad line.
bool readArtSource(const std::string& path, std::vector<SheetSpec>& sheets)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line. A '#' cuts the line
        // wherever it stands, so no name or argument can contain one.
        const std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty()) {
            continue;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (text.compare(0, 6, "sheet ") == 0) {
            const std::vector<std::string> parts = words(text);
            if (parts.size() != 3 || (parts[2] != "xml" && parts[2] != "plist" && parts[2] != "charmap")) {
                std::cerr << where << "expected \"sheet <name> xml|plist|charmap\"\n";
                return false;
            }
            sheets.push_back(SheetSpec{parts[1], parts[2], {}});
            continue;
        }
        const size_t bar1 = text.find('|');
        // A missing first bar is passed on as npos, because npos + 1 would wrap to 0 and start the
        // search again at the front.
        const size_t bar2 = bar1 == std::string::npos ? bar1 : text.find('|', bar1 + 1);
        if (sheets.empty() || bar2 == std::string::npos) {
            std::cerr << where << "expected \"<name> | <w>x<h> | <style> <args>\" inside a sheet\n";
            return false;
        }
        FrameSpec frame;
        frame.name = trim(text.substr(0, bar1));
        // For "ok | 40x20 | round red" this is "40x20", the name is "ok", and the words after the
        // second bar are "round" and "red".
        const std::string size = trim(text.substr(bar1 + 1, bar2 - bar1 - 1));
        if (std::sscanf(size.c_str(), "%dx%d", &frame.width, &frame.height) != 2 || frame.width <= 0 ||
            frame.height <= 0 || frame.name.empty()) {
            std::cerr << where << "bad name or size\n";
            return false;
        }
        std::vector<std::string> styleWords = words(text.substr(bar2 + 1));
        if (styleWords.empty()) {
            std::cerr << where << "missing style\n";
            return false;
        }
        frame.style = styleWords.front();
        // The first word is the style and the rest are its arguments, possibly none. The check
        // above ensures that there is a first word.
        frame.args.assign(styleWords.begin() + 1, styleWords.end());
        // A sheet surely exists here, since a frame line before the first sheet was refused above.
        sheets.back().frames.push_back(frame);
    }
    return true;
}

} // namespace artgen
