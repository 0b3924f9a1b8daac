#include "framework/services/cloudstorage/CloudStorageManager.h"

#include "framework/services/cloudstorage/CloudStorageBackendDummy.h"

namespace qvutil {

CloudStorageManager::CloudStorageManager() : AbstractManager("CloudStorageManager")
{
    qvinternal::readCloudStorageManagerConfiguration(this);
}

qvinternal::CloudStorageConnector* CloudStorageManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::CloudStorageBackendDummy(moduleIdentifier);
}

bool CloudStorageManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                           const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                           char* /*data*/)
{
    return false;
}

bool CloudStorageManager::isCloudStorageAvailable(const std::string& moduleIdentifier)
{
    qvinternal::CloudStorageConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr && connector->isCloudStorageAvailable();
}

}  // namespace qvutil
