/*
 * Holds the local and the remote version of a conflicting snapshot, each with description,
 * playtime, timestamp and optional bytes. Both setters go through setSide, which replaces one side
 * as a whole and leaves the other alone. The object keeps one reference to each side's data until
 * that side is replaced or the object is destroyed.
 */
#include "framework/services/cloudstorage/CloudStorageConflictData.h"

#include "framework/core/KTData.h"

namespace qvutil {

CloudStorageConflictData* CloudStorageConflictData::create(const std::string& conflictIdentifier)
{
    CloudStorageConflictData* conflictData = new CloudStorageConflictData();
    conflictData->init(conflictIdentifier);
    conflictData->autorelease();
    return conflictData;
}

// Gives back the reference setSide took for each side; a side without bytes is null and skipped.
CloudStorageConflictData::~CloudStorageConflictData()
{
    if (localData != nullptr) {
        localData->release();
    }
    if (remoteData != nullptr) {
        remoteData->release();
    }
}

bool CloudStorageConflictData::init(const std::string& identifier)
{
    conflictIdentifier = identifier;
    return true;
}

void CloudStorageConflictData::setLocalData(const std::string& description, int64_t playtime, int64_t timestamp,
                                            unsigned long size, char* bytes)
{
    setSide(localDescription, localPlaytime, localTimestamp, localData, description, playtime, timestamp, size, bytes);
}

void CloudStorageConflictData::setRemoteData(const std::string& description, int64_t playtime, int64_t timestamp,
                                             unsigned long size, char* bytes)
{
    setSide(remoteDescription, remotePlaytime, remoteTimestamp, remoteData, description, playtime, timestamp, size,
            bytes);
}

void CloudStorageConflictData::setSide(std::string& description, int64_t& playtime, int64_t& timestamp, KTData*& data,
                                       const std::string& newDescription, int64_t newPlaytime, int64_t newTimestamp,
                                       unsigned long size, char* bytes)
{
    description = newDescription;
    playtime = newPlaytime;
    timestamp = newTimestamp;
    // The old data goes even when no new bytes follow, so a side never pairs a new description
    // with earlier bytes.
    if (data != nullptr) {
        data->release();
        data = nullptr;
    }
    if (size > 0 && bytes != nullptr) {
        data = KTData::create(size, bytes, false);
        // Balances the release above and in the destructor; the data must outlast the call that
        // created it.
        data->retain();
    }
}

}  // namespace qvutil
