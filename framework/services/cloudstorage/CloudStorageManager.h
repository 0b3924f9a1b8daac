#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/cloudstorage/CloudStorageConnector.h"
#include "framework/services/cloudstorage/CloudStorageDelegate.h"

namespace qvutil {

// The cloud storage service.
class CloudStorageManager
    : public qvinternal::AbstractManager<CloudStorageManager, qvinternal::CloudStorageConnector, CloudStorageDelegate> {
public:
    CloudStorageManager();

    qvinternal::CloudStorageConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    // False before init() and when the module has no connector.
    bool isCloudStorageAvailable(const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the cloud storage service, with their backend data.
void readCloudStorageManagerConfiguration(qvutil::CloudStorageManager* manager);

}  // namespace qvinternal
