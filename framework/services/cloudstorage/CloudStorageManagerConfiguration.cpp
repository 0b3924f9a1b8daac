#include "framework/services/cloudstorage/CloudStorageManager.h"

namespace qvinternal {

void readCloudStorageManagerConfiguration(qvutil::CloudStorageManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("CloudStoragePlugin", "dummy", all);
}

}  // namespace qvinternal
