/*
 * Stores savegame entries behind a version and a 16-bit count, in the same order for write and
 * read. The count is written as it stands, not taken from the list, so code that fills entries
 * must set it too.
 */
#include "game/cloud/CloudDataContainer.h"

#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"

namespace ashvale {

CloudDataContainer::CloudDataContainer()
    : version(VERSION)
    , count(0)
{
}

void CloudDataContainer::write(qvutil::KTDataOutputStreamBuffer* stream) const
{
    stream->writeInt32(version);
    stream->writeInt16(static_cast<int16_t>(count));
    for (const CloudSavegameData& entry : entries) {
        entry.write(stream);
    }
}

bool CloudDataContainer::read(qvutil::KTDataInputStreamBuffer* stream)
{
    version = stream->readInt32();
    // Undoes the signed storage: 40,000 entries are written as -25,536 and come back as 40,000.
    count = static_cast<uint16_t>(stream->readInt16());
    if (stream->hasFailed()) {
        return false;
    }
    entries.clear();
    entries.reserve(count);
    const unsigned entryVersion = static_cast<unsigned>(version);
    for (unsigned i = 0; i < count; ++i) {
        CloudSavegameData entry;
        if (!entry.read(stream, entryVersion)) {
            // The entries read so far stay in the list while count keeps the full number, so a
            // failed container should be dropped.
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace ashvale
