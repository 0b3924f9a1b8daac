/*
 * Holds one named file of a bundle and stores it as two blocks, name first, then content. The name
 * is written as a string but read back as a raw block, so both forms must share one layout.
 */
#include "game/cloud/CloudSavegameData.h"

#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"

#include <memory>
#include <utility>

namespace ashvale {

bool CloudSavegameData::readBlock(qvutil::KTDataInputStreamBuffer* stream, std::vector<char>& into)
{
    int length = 0;
    // The array belongs to this method and is freed on each return; on failure the target stays
    // unchanged.
    std::unique_ptr<char[]> block(stream->readData(&length));
    if (!block || stream->hasFailed()) {
        return false;
    }
    into.assign(block.get(), block.get() + length);
    return true;
}

CloudSavegameData::CloudSavegameData()
    : size(0)
{
}

CloudSavegameData::CloudSavegameData(const std::string& fileName, std::vector<char> bytes)
    : size(bytes.size())
    , name(fileName)
    , data(std::move(bytes))
{
}

bool CloudSavegameData::read(qvutil::KTDataInputStreamBuffer* stream, const unsigned& /*version*/)
{
    std::vector<char> nameBytes;
    if (!readBlock(stream, nameBytes) || !readBlock(stream, data)) {
        return false;
    }
    name.assign(nameBytes.begin(), nameBytes.end());
    size = data.size();
    return true;
}

void CloudSavegameData::write(qvutil::KTDataOutputStreamBuffer* stream) const
{
    stream->writeString(name);
    // The size field, not the vector, sets how many bytes go out, so the two must agree.
    stream->writeData(static_cast<int>(static_cast<uint32_t>(size)), data.data());
}

} // namespace ashvale
