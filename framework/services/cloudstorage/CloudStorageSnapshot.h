#pragma once

#include "engine/base/KTObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
class KTNode;
class KTSprite;
class KTTexture2D;
}  // namespace kite

namespace qvutil {

class CloudStorageConflictData;
class KTData;

// One saved game in the cloud as its module last reported it, with an optional pending conflict
// and a cover image: rendered locally to "_snapshot_<id>.png" in the writable folder, and loaded
// from the backend into containers on demand. Made by the module's connector.
class CloudStorageSnapshot : public kite::KTObject {
public:
    CloudStorageSnapshot(const std::string& moduleIdentifier, const std::string& snapshotIdentifier,
                         const std::string& description, int64_t playtime, int64_t lastModificationTimestamp);
    // Deletes the cover image file, whether it was written or not.
    ~CloudStorageSnapshot() override;

    const std::string& getModuleIdentifier() const { return moduleIdentifier; }
    const std::string& getSnapshotIdentifier() const { return snapshotIdentifier; }
    void setSnapshotIdentifier(const std::string& identifier) { snapshotIdentifier = identifier; }
    const std::string& getDescription() const { return description; }
    void setDescription(const std::string& text) { description = text; }
    int64_t getPlaytime() const { return playtime; }
    void setPlaytime(int64_t value) { playtime = value; }
    int64_t getLastModificationTimestamp() const { return lastModificationTimestamp; }
    CloudStorageConflictData* getConflictData() const { return conflictData; }
    void setConflictData(CloudStorageConflictData* value);
    // Never null: an empty buffer until data arrive, and setting null keeps the old buffer.
    KTData* getDataObject() const { return data; }
    void setData(KTData* value);
    // Copied with `copy`, else taken over (array new).
    void setData(unsigned long size, char* bytes, bool copy);

    void updateSnapshot(const std::string& newDescription, int64_t newPlaytime, int64_t newTimestamp);

    // "_snapshot_<id>.png" with every '\' and '/' of the id as '_'.
    std::string getOutputFilename() const;
    // Renders the node at width x height pixels (-1: its content size) to the cover image file.
    void setImage(kite::KTNode* node, int width, int height);
    // A container showing the placeholder and the busy sprite (tag 1) until the cover arrives, then
    // the cover fitted to its size. The first waiting container asks the module for the cover.
    kite::KTNode* loadImage(kite::KTSprite* placeholder, kite::KTSprite* busySprite);
    // The module's answer; null when the cover could not be had.
    void onImageDataReceived(kite::KTTexture2D* texture);

    size_t getWaitingNodeCount() const { return waitingNodes.size(); }

private:
    std::string moduleIdentifier;
    std::string snapshotIdentifier;
    std::string description;
    int64_t playtime;
    int64_t lastModificationTimestamp;
    KTData* data;
    CloudStorageConflictData* conflictData = nullptr;
    kite::KTTexture2D* coverTexture = nullptr;
    std::vector<kite::KTNode*> waitingNodes;
};

}  // namespace qvutil
