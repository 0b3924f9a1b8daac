/*
 * Answers each expansion-file check with "0" and no platform work, through the same native
 * callback path that platform backends use.
 */
#include "framework/services/expansion/ExpansionFileBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/expansion/ExpansionFileManager.h"

namespace qvinternal {

ExpansionFileBackendDummy::ExpansionFileBackendDummy(const std::string& moduleIdentifier)
    : ExpansionFileConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void ExpansionFileBackendDummy::checkForExpansionFiles()
{
    // Callback id 0 is the one ExpansionFileManager::onNativeCallback passes on to delegates.
    NativeMessageHandler::fireNativeCallback(qvutil::ExpansionFileManager::sharedInstance()->getReceiverId(), 0,
                                             moduleIdentifier, {"0"}, 0, nullptr);
}

}  // namespace qvinternal
