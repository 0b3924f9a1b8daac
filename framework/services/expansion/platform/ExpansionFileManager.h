#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/expansion/ExpansionFileBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the expansion-file service.
class ExpansionFileManager : public ServiceDispatcher<ExpansionFileManager, qvinternal::ExpansionFileBackend> {
public:
    static void checkForExpansionFiles(const std::string& moduleIdentifier);
    // The backends' answer; any thread.
    static void fireOnExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value);
};

}  // namespace qvplatform

// The bridge between qvinternal::ExpansionFileConnectorObjC and the platform half.
void ExpansionFileManager_configure(int receiverId);
bool ExpansionFileManager_createModule(const char* moduleIdentifier, const char* platformClass);
void ExpansionFileManager_initModule(const char* moduleIdentifier);
void ExpansionFileManager_disposeModule(const char* moduleIdentifier);
void ExpansionFileManager_checkForExpansionFiles(const char* moduleIdentifier);
