#include "framework/services/expansion/platform/ExpansionFileManager.h"

namespace qvplatform {

namespace {
const int kCallbackExpansionFileAvailable = 0;
}  // namespace

void ExpansionFileManager::checkForExpansionFiles(const std::string& moduleIdentifier)
{
    queue(moduleIdentifier, [](qvinternal::ExpansionFileBackend& backend) { backend.checkForExpansionFiles(); });
}

void ExpansionFileManager::fireOnExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value)
{
    fire(kCallbackExpansionFileAvailable, moduleIdentifier, {value});
}

}  // namespace qvplatform

void ExpansionFileManager_configure(int receiverId)
{
    qvplatform::ExpansionFileManager::configure(receiverId);
}

bool ExpansionFileManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    return qvplatform::ExpansionFileManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void ExpansionFileManager_initModule(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::initModule(FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void ExpansionFileManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::disposeModule(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void ExpansionFileManager_checkForExpansionFiles(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::checkForExpansionFiles(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}
