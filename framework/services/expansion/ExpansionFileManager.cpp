/*
 * Runs the service side of the expansion-file check. A check goes to the module's connector, and
 * the answer returns as a native callback that is spread to the module's delegates.
 */
#include "framework/services/expansion/ExpansionFileManager.h"

#include "framework/services/expansion/ExpansionFileBackendDummy.h"

namespace qvutil {

namespace {
// Has to equal the id the platform half and the dummy backend send, or answers are dropped.
const int kCallbackExpansionFileAvailable = 0;
}  // namespace

ExpansionFileManager::ExpansionFileManager() : AbstractManager("ExpansionFileManager")
{
    // Takes this pointer because the manager is still under construction here.
    qvinternal::readExpansionFileManagerConfiguration(this);
}

qvinternal::ExpansionFileConnector* ExpansionFileManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::ExpansionFileBackendDummy(moduleIdentifier);
}

bool ExpansionFileManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                            const std::vector<std::string>& arguments, unsigned long /*dataLength*/,
                                            char* /*data*/)
{
    if (callbackId != kCallbackExpansionFileAvailable) {
        return false;
    }
    // Only copies from here on: a delegate may purge the manager and the others are still told.
    const std::string value = arguments.empty() ? std::string() : arguments[0];
    const std::string module = moduleIdentifier;
    for (ExpansionFileDelegate* delegate : getDelegates(module)) {
        delegate->onExpansionFileAvailable(module, value);
    }
    return false;
}

void ExpansionFileManager::checkForExpansionFiles(const std::string& moduleIdentifier)
{
    // A module that is not initialized gives null, so the check is skipped and no answer follows.
    if (qvinternal::ExpansionFileConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->checkForExpansionFiles();
    }
}

}  // namespace qvutil
