#ifndef ASHVALE_TOOLS_SOUNDRECIPES_H
#define ASHVALE_TOOLS_SOUNDRECIPES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundgen {

// One line of the sound list: a recipe kind and its numeric settings ("notes" is a list).
struct Recipe {
    std::string kind;
    std::map<std::string, double> values;
    std::vector<double> notes;

    double get(const std::string& key, double fallback) const;
};

struct Sound {
    int channels = 1;
    std::vector<float> interleaved;
};

// Synthesises a sound; false for an unknown recipe kind.
bool makeSound(const Recipe& recipe, uint32_t seed, Sound* out);

} // namespace soundgen

#endif
