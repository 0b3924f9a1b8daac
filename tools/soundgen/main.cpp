// Synthesises every sound of the game from the readable list in content/sounds and writes them
// as Ogg Vorbis files into the bundle's sound folder. Same list, same bytes.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "tools/soundgen/OggWriter.h"
#include "tools/soundgen/SoundRecipes.h"
#include "tools/soundgen/Synth.h"

namespace {

// 32-bit FNV-1a, relying on unsigned wrap-around. Reading bytes as unsigned char gives the same
// hash whether or not plain char is signed.
uint32_t nameHash(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

bool makeFolders(const std::string& path)
{
    // Creates parents before children: "a/b/c" makes "a", "a/b", then "a/b/c". Searching from 1
    // skips the leading slash of an absolute path, which would otherwise give an empty prefix. The
    // last pass finds no slash, so the prefix is the whole path.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0775) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool parseLine(const std::string& line, std::string* name, soundgen::Recipe* recipe)
{
    std::istringstream words(line);
    if (!(words >> *name >> recipe->kind)) {
        return false;
    }
    std::string setting;
    while (words >> setting) {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        const std::string key = setting.substr(0, equals);
        std::istringstream value(setting.substr(equals + 1));
        if (key == "notes") {
            std::string note;
            // "notes=60/64/67" appends three numbers in order, whereas a repeated ordinary key
            // keeps only its last value.
            while (std::getline(value, note, '/')) {
                recipe->notes.push_back(std::stod(note));
            }
        } else {
            double number = 0;
            if (!(value >> number)) {
                return false;
            }
            recipe->values[key] = number;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen SOUND_LIST OUTPUT_FOLDER\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    const std::string folder = argv[2];
    // The list is tested first, so an unreadable one leaves no new folders behind.
    if (!list || !makeFolders(folder)) {
        std::fprintf(stderr, "soundgen: cannot read %s or create %s\n", argv[1], folder.c_str());
        return 1;
    }
    std::string line;
    int lineNumber = 0;
    int written = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        const size_t content = line.find_first_not_of(" \t");
        if (content == std::string::npos || line[content] == '#') {
            continue;
        }
        std::string name;
        soundgen::Recipe recipe;
        soundgen::Sound sound;
        // Hashing the whole line means editing any setting, or even the spacing, changes the seed,
        // but moving the line within the list does not.
        const uint32_t seed = nameHash(line);
        // The first bad line ends the run; files written for earlier lines stay in place.
        if (!parseLine(line, &name, &recipe) || !soundgen::makeSound(recipe, seed, &sound)) {
            std::fprintf(stderr, "soundgen: %s:%d: cannot make this sound\n", argv[1], lineNumber);
            return 1;
        }
        // This number depends on the name alone, so it survives changes to the settings. The mask
        // clears the top bit to keep it non-negative as an int.
        const std::vector<unsigned char> bytes = soundgen::encodeOggVorbis(
            sound.interleaved, sound.channels, soundgen::kRate, static_cast<int>(nameHash(name) & 0x7fffffff));
        if (bytes.empty() || !soundgen::writeFileAtomically(folder + "/" + name + ".ogg", bytes)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", name.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("soundgen: %d sounds in %s\n", written, folder.c_str());
    return 0;
}
