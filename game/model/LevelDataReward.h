#ifndef ASHVALE_MODEL_LEVELDATAREWARD_H
#define ASHVALE_MODEL_LEVELDATAREWARD_H

#include <cstdint>

namespace ashvale {

// A reward entry of a level, kept as read.
struct LevelDataReward {
    int32_t values[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace ashvale

#endif
