#ifndef ASHVALE_MODEL_LEVELDATAMISSION_H
#define ASHVALE_MODEL_LEVELDATAMISSION_H

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {

// A mission entry of a level, kept as read; the mission scripts define the objectives.
struct LevelDataMission {
    int32_t a = 0;
    std::string text;
    int32_t b = 0;
    bool flag = false;
    int32_t c = 0;
    int32_t d = 0;
    std::vector<int32_t> values;
};

} // namespace ashvale

#endif
