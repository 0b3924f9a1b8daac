#ifndef ASHVALE_CLOUD_CLOUDSAVEGAMEDATA_H
#define ASHVALE_CLOUD_CLOUDSAVEGAMEDATA_H

#include <cstdint>
#include <string>
#include <vector>

namespace qvutil {
class KTDataInputStreamBuffer;
class KTDataOutputStreamBuffer;
} // namespace qvutil

namespace ashvale {

// One file of a savegame bundle: its name relative to the writable folder and its bytes.
class CloudSavegameData
{
public:
    CloudSavegameData();
    CloudSavegameData(const std::string& name, std::vector<char> data);

    // Reads the name and the data block; false when either is cut short or has a negative
    // length. The name keeps every byte as stored, a zero byte included.
    bool read(qvutil::KTDataInputStreamBuffer* stream, const unsigned& version);
    void write(qvutil::KTDataOutputStreamBuffer* stream) const;

    // One sized block (32-bit length, then the bytes) as it is; false when it does not fit the
    // bytes left.
    static bool readBlock(qvutil::KTDataInputStreamBuffer* stream, std::vector<char>& into);

    uint64_t size;
    std::string name;
    std::vector<char> data;
};

} // namespace ashvale

#endif
