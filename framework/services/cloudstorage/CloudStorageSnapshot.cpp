/*
 * Holds one saved game: its description, times, data bytes, optional conflict data and cover
 * picture. Setters swap references through ktSetRetained, and the destructor gives back what is
 * held. Covers are loaded on demand: loadImage returns a container at once and queues it, the
 * manager asks the backend, and onImageDataReceived fills the queued containers.
 */
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

#include "engine/base/KTNode.h"
#include "engine/base/ktRetained.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/KTData.h"
#include "framework/core/Log.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/socialgaming/SocialGamingImageNodes.h"

#include <algorithm>
#include <cstdio>

namespace qvutil {

using namespace kite;
namespace ImageNodes = qvinternal::SocialGamingImageNodes;

// The data object exists from the start, so callers can read size and bytes without a null test.
CloudStorageSnapshot::CloudStorageSnapshot(const std::string& moduleIdentifier, const std::string& snapshotIdentifier,
                                           const std::string& description, int64_t playtime,
                                           int64_t lastModificationTimestamp)
    : moduleIdentifier(moduleIdentifier),
      snapshotIdentifier(snapshotIdentifier),
      description(description),
      playtime(playtime),
      lastModificationTimestamp(lastModificationTimestamp),
      data(new KTData())
{
}

CloudStorageSnapshot::~CloudStorageSnapshot()
{
    data->release();
    setConflictData(nullptr);
    if (coverTexture != nullptr) {
        coverTexture->release();
    }
    for (KTNode* node : waitingNodes) {
        node->release();
    }
    // The cover file written by setImage lasts no longer than this object. The result is ignored,
    // since there may be no such file.
    std::remove((KTFileUtils::sharedFileUtils()->getWritablePath() + getOutputFilename()).c_str());
}

void CloudStorageSnapshot::setConflictData(CloudStorageConflictData* value)
{
    ktSetRetained(conflictData, value);
}

void CloudStorageSnapshot::setData(KTData* value)
{
    // Null is ignored to keep the rule that data always points to an object.
    if (value != nullptr) {
        ktSetRetained(data, value);
    }
}

void CloudStorageSnapshot::setData(unsigned long size, char* bytes, bool copy)
{
    setData(KTData::create(size, bytes, copy));
}

void CloudStorageSnapshot::updateSnapshot(const std::string& newDescription, int64_t newPlaytime, int64_t newTimestamp)
{
    description = newDescription;
    playtime = newPlaytime;
    lastModificationTimestamp = newTimestamp;
}

std::string CloudStorageSnapshot::getOutputFilename() const
{
    std::string name = snapshotIdentifier;
    // Separators would turn the id into a path, so "slot/1" becomes "_snapshot_slot_1.png".
    std::replace(name.begin(), name.end(), '\\', '_');
    std::replace(name.begin(), name.end(), '/', '_');
    return "_snapshot_" + name + ".png";
}

void CloudStorageSnapshot::setImage(KTNode* node, int width, int height)
{
    if (node == nullptr) {
        return;
    }
    const KTSize& size = node->getContentSize();
    // A value of -1 takes that side from the node. A 200x100 node with width -1 and height 50
    // gives a 200x50 target; the node itself is not scaled to fit.
    const int pixelsWide = width == -1 ? static_cast<int>(size.width) : width;
    const int pixelsHigh = height == -1 ? static_cast<int>(size.height) : height;
    KTRenderTexture* target = KTRenderTexture::create(pixelsWide, pixelsHigh);
    if (target == nullptr) {
        logError("Cover of snapshot " + snapshotIdentifier + " could not be rendered at " +
                 std::to_string(pixelsWide) + "x" + std::to_string(pixelsHigh));
        return;
    }
    const bool ignoredAnchor = node->isIgnoreAnchorPointForPosition();
    // Keeps the anchor point from shifting the node within the target; the node's own setting is
    // put back after drawing.
    node->ignoreAnchorPointForPosition(true);
    target->beginWithClear(0, 0, 0, 0);
    node->visit();
    target->end();
    node->ignoreAnchorPointForPosition(ignoredAnchor);
    if (!target->saveToFile(getOutputFilename().c_str(), KTImage::kFmtPng)) {
        logError("Cover of snapshot " + snapshotIdentifier + " could not be saved");
    }
}

KTNode* CloudStorageSnapshot::loadImage(KTSprite* placeholder, KTSprite* busySprite)
{
    KTNode* container = ImageNodes::createContainer(placeholder);
    if (coverTexture != nullptr) {
        ImageNodes::showTexture(container, coverTexture);
        return container;
    }
    container->retain();
    waitingNodes.push_back(container);
    ImageNodes::addLoadingSprite(container, busySprite);
    // Only the first waiting container sends a request, so three calls before the answer cause
    // one. The container is queued beforehand, so even an answer during the request finds it.
    if (waitingNodes.size() == 1) {
        CloudStorageManager::sharedInstance()->requestCoverImage(this, moduleIdentifier);
    }
    return container;
}

void CloudStorageSnapshot::onImageDataReceived(KTTexture2D* texture)
{
    // Taken first: a container's clean-up may reach this snapshot again.
    const std::vector<KTNode*> waiting = std::move(waitingNodes);
    waitingNodes.clear();
    if (texture != nullptr) {
        // Kept so that later loadImage calls show the cover at once, without a request.
        ktSetRetained(coverTexture, texture);
        for (KTNode* container : waiting) {
            ImageNodes::showTexture(container, texture);
        }
    } else {
        ImageNodes::removeLoadingSprites(waiting);
    }
    // Balances the retain in loadImage, and comes last because the containers are used above.
    for (KTNode* container : waiting) {
        container->release();
    }
}

}  // namespace qvutil
