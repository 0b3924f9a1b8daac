#ifndef ASHVALE_PROFILE_QUESTREWARDDATA_H
#define ASHVALE_PROFILE_QUESTREWARDDATA_H

#include <cstdint>

namespace ashvale {

// The reward a quest carries: lines of "key:value"; "version" and "goldReward" are read.
class QuestRewardData {
public:
    QuestRewardData() : version(0), goldReward(0) {}

    // `length` bytes, or fewer when a zero byte comes first; no terminator is needed.
    void read(const char* text, int length);

    int32_t version;
    int32_t goldReward;
};

} // namespace ashvale

#endif
