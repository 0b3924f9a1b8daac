// Lists every sprite-frame name that the code or the content refers to and no generated sheet
// provides, and every referenced sheet missing from the bundle. Exit status 1 when anything is
// missing.
//
// Referenced names come from the "*.frames" lists under content/ (one name per line, "sheet <name>"
// for sheets) and from string literals handed to the frame lookups in the sources.
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The stream is copied whole into a string; a file that cannot be opened comes back as empty text
// rather than as an error.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frame names of one sheet description: "sprite n" attributes or the keys of the "frames" dictionary.
bool readSheetFrames(const fs::path& description, std::set<std::string>& names)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(description.string().c_str()) != tinyxml2::XML_SUCCESS) {
        std::cerr << description.string() << ": not readable XML\n";
        return false;
    }
    // The atlas format is tried first; a document without a TextureAtlas root falls through to the
    // property-list reading below.
    if (const tinyxml2::XMLElement* atlas = document.FirstChildElement("TextureAtlas")) {
        for (auto* sprite = atlas->FirstChildElement("sprite"); sprite; sprite = sprite->NextSiblingElement("sprite")) {
            std::string name = sprite->Attribute("n") ? sprite->Attribute("n") : "";
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            // The lower-case copy serves only this test, so "Tank.PNG" is stored as "Tank" with
            // its case kept. The length test must come first, because size() - 4 would wrap around
            // for shorter names.
            if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0) {
                name.resize(name.size() - 4);
            }
            names.insert(name);
        }
        return true;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : nullptr;
    // A property list stores a key and its value as neighbouring siblings, so the dict after the
    // key "frames" is the frame table. Only its direct keys are read; keys inside a frame's own
    // dict are not visited.
    for (auto* key = dict ? dict->FirstChildElement("key") : nullptr; key; key = key->NextSiblingElement("key")) {
        if (std::string(key->GetText() ? key->GetText() : "") != "frames") {
            continue;
        }
        const tinyxml2::XMLElement* frames = key->NextSiblingElement("dict");
        for (auto* name = frames ? frames->FirstChildElement("key") : nullptr; name; name = name->NextSiblingElement("key")) {
            names.insert(name->GetText() ? name->GetText() : "");
        }
        return true;
    }
    std::cerr << description.string() << ": neither an XML sheet nor a property-list sheet\n";
    return false;
}

// The literal first argument of every call to `function` in the source text.
void literalArguments(const std::string& source, const std::string& function, const std::string& where,
                      std::map<std::string, std::string>& referenced)
{
    for (size_t at = source.find(function + "("); at != std::string::npos; at = source.find(function + "(", at + 1)) {
        // For spriteFrameByName("Tank") found at position p, the name has 17 letters, so quote is
        // p + 18 and end is p + 23, which leaves the 4 characters of Tank.
        size_t quote = at + function.size() + 1;
        // Skipping blanks and newlines also catches an argument wrapped onto the line after the
        // bracket.
        while (quote < source.size() && (source[quote] == ' ' || source[quote] == '\n')) {
            ++quote;
        }
        // An argument that does not start with a quote, such as a variable, gives npos and is
        // passed over, as its value cannot be read from the text.
        const size_t end = quote < source.size() && source[quote] == '"' ? source.find('"', quote + 1) : std::string::npos;
        if (end != std::string::npos) {
            // emplace keeps the first place a name was seen, so each missing frame is reported
            // once with one location.
            referenced.emplace(source.substr(quote + 1, end - quote - 1), where);
        }
    }
}

void scanSources(const fs::path& folder, std::map<std::string, std::string>& referenced)
{
    // A layer folder that does not exist counts as having no references; the directory iterator
    // would throw on it.
    if (!fs::exists(folder)) {
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        const std::string text = path.string();
        if (!entry.is_regular_file() || text.find("/tests/") != std::string::npos ||
            (path.extension() != ".cpp" && path.extension() != ".h")) {
            continue;
        }
        const std::string source = readText(path);
        for (const char* function : {"spriteFrameByName", "createWithSpriteFrameName", "initWithSpriteFrameName",
                                     "initWithImageAndSpeed", "KTSpinner::create"}) {
            // The file path is passed along as the location shown for a missing frame.
            literalArguments(source, function, text, referenced);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Status 2 marks wrong usage, apart from 1 for missing content.
    if (argc != 3) {
        std::cerr << "usage: framecheck <source root> <resources folder>\n";
        return 2;
    }
    const fs::path sourceRoot = argv[1];
    const fs::path resources = argv[2];

    std::map<std::string, std::string> referenced;
    std::set<std::string> sheets;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot / "content")) {
        if (entry.path().extension() != ".frames") {
            continue;
        }
        std::istringstream lines(readText(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // The rest of the line is the sheet's path without extension: "sheet units" is looked
            // up as units.png with units.xml or units.plist.
            if (line.compare(0, 6, "sheet ") == 0) {
                sheets.insert(line.substr(6));
            } else {
                referenced.emplace(line, entry.path().string());
            }
        }
    }
    for (const char* layer : {"engine", "framework", "game"}) {
        scanSources(sourceRoot / layer, referenced);
    }

    bool complete = true;
    std::set<std::string> provided;
    for (const std::string& sheet : sheets) {
        // Index 0 holds the frames found directly under the resources folder, index 1 those under
        // gfx-hd.
        std::set<std::string> byScale[2];
        const fs::path folders[2] = {resources, resources / "gfx-hd"};
        for (int scale = 0; scale < 2; ++scale) {
            const fs::path base = folders[scale] / sheet;
            const fs::path image = base.string() + ".png";
            const fs::path xml = base.string() + ".xml";
            // The .xml description wins when both exist; the .plist path is only the fallback and
            // may itself be absent.
            const fs::path description = fs::exists(xml) ? xml : fs::path(base.string() + ".plist");
            if (!fs::exists(image) || !fs::exists(description)) {
                std::cout << "missing sheet: " << base.string() << "\n";
                complete = false;
                // The set for this scale stays empty, so a sheet missing at one scale only is also
                // reported as differing between the scales.
                continue;
            }
            // The call stands before && so that the sheet is read, and its frames collected, even
            // after an earlier problem has set complete to false.
            complete = readSheetFrames(description, byScale[scale]) && complete;
        }
        if (byScale[0] != byScale[1]) {
            // The HD copy must name the same frames, or the HD set would lose some.
            std::cout << "sheet " << sheet << ": the two scales provide different frames\n";
            complete = false;
        }
        // One scale is enough here, since any difference between the two has already failed the
        // run.
        provided.insert(byScale[0].begin(), byScale[0].end());
    }
    for (const auto& [name, where] : referenced) {
        if (provided.count(name) == 0) {
            std::cout << "missing frame: " << name << " (" << where << ")\n";
            complete = false;
        }
    }
    return complete ? 0 : 1;
}
