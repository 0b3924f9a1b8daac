/*
 * Carries one [animation] section from ContentSet::readAnimations to LevelDataWriter, with frame
 * ranges already expanded.
 */
#ifndef ASHVALE_TOOLS_ANIMATIONSOURCE_H
#define ASHVALE_TOOLS_ANIMATIONSOURCE_H

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

struct AnimationSource {
    std::string name;
    int framesPerSecond = 0;
    std::vector<std::string> frames;
};

} // namespace tools
} // namespace ashvale

#endif
