#ifndef ASHVALE_CLOUD_CLOUDDATACONTAINER_H
#define ASHVALE_CLOUD_CLOUDDATACONTAINER_H

#include "game/cloud/CloudSavegameData.h"

#include <cstdint>
#include <vector>

namespace ashvale {

// The body of a savegame bundle after its magic: version, entry count, entries, all
// little-endian.
class CloudDataContainer
{
public:
    static constexpr int32_t VERSION = 1;

    CloudDataContainer();

    void write(qvutil::KTDataOutputStreamBuffer* stream) const;
    // False when the body is cut short, a length is negative or runs past the end, or fewer
    // entries follow than the count says.
    bool read(qvutil::KTDataInputStreamBuffer* stream);

    int32_t version;
    uint16_t count;
    std::vector<CloudSavegameData> entries;
};

} // namespace ashvale

#endif
