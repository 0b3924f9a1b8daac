#include "framework/services/cloudstorage/CloudStorageManager.h"

namespace qvinternal {

void readCloudStorageManagerConfiguration(qvutil::CloudStorageManager* manager)
{
    // The first declaration of a module stays: Linux keeps its saves in the cloud folder backend,
    // every other platform runs the no-op backend.
    manager->createModule("CloudStoragePlugin", "cloudkit", qvutil::Framework::PLATFORM_LINUX);
    manager->createModule("CloudStoragePlugin", "dummy", qvutil::Framework::PLATFORM_ALL);
    manager->setBackendData("CloudStoragePlugin", "cloudkit.debug.logs", "false", qvutil::Framework::PLATFORM_LINUX);
}

}  // namespace qvinternal
