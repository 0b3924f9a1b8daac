#pragma once

#include "engine/base/KTObject.h"

#include <cstdint>
#include <string>

namespace qvutil {

class KTData;

// Both versions of a snapshot in conflict, kept until the client chooses one. A side that came
// without bytes has no data.
class CloudStorageConflictData : public kite::KTObject {
public:
    static CloudStorageConflictData* create(const std::string& conflictIdentifier);

    CloudStorageConflictData() = default;
    ~CloudStorageConflictData() override;

    bool init(const std::string& conflictIdentifier);

    const std::string& getConflictIdentifier() const { return conflictIdentifier; }
    const std::string& getLocalDescription() const { return localDescription; }
    int64_t getLocalPlaytime() const { return localPlaytime; }
    int64_t getLocalTimestamp() const { return localTimestamp; }
    KTData* getLocalData() const { return localData; }
    const std::string& getRemoteDescription() const { return remoteDescription; }
    int64_t getRemotePlaytime() const { return remotePlaytime; }
    int64_t getRemoteTimestamp() const { return remoteTimestamp; }
    KTData* getRemoteData() const { return remoteData; }

    // The bytes (from array new) are taken over, not copied, when both size and bytes are given.
    void setLocalData(const std::string& description, int64_t playtime, int64_t timestamp, unsigned long size,
                      char* bytes);
    void setRemoteData(const std::string& description, int64_t playtime, int64_t timestamp, unsigned long size,
                       char* bytes);

private:
    static void setSide(std::string& description, int64_t& playtime, int64_t& timestamp, KTData*& data,
                        const std::string& newDescription, int64_t newPlaytime, int64_t newTimestamp,
                        unsigned long size, char* bytes);

    std::string conflictIdentifier;
    std::string localDescription;
    int64_t localPlaytime = 0;
    int64_t localTimestamp = 0;
    KTData* localData = nullptr;
    std::string remoteDescription;
    int64_t remotePlaytime = 0;
    int64_t remoteTimestamp = 0;
    KTData* remoteData = nullptr;
};

}  // namespace qvutil
