#pragma once

#include <map>
#include <memory>
#include <string>

namespace qvinternal {
class ExpansionFileBackend;
}

namespace qvplatform {

// The platform half of the expansion-file service: keeps the platform backends by module
// identifier and runs their work on the main thread after the current frame.
class ExpansionFileManager {
public:
    ExpansionFileManager() = delete;

    static void configure(int receiverId);
    static bool createModule(const std::string& moduleIdentifier, const std::string& className,
                             const std::map<std::string, std::string>& backendData);
    static void initModule(const std::string& moduleIdentifier);
    static void disposeModule(const std::string& moduleIdentifier);
    static void checkForExpansionFiles(const std::string& moduleIdentifier);
    // The backends' answer; any thread.
    static void fireOnExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value);

private:
    static std::shared_ptr<qvinternal::ExpansionFileBackend> backendFor(const std::string& moduleIdentifier);

    static int sNativeMessageReceiver;
    static std::map<std::string, std::shared_ptr<qvinternal::ExpansionFileBackend>> sBackends;
};

}  // namespace qvplatform

// The bridge between qvinternal::ExpansionFileConnectorObjC and the platform half.
void ExpansionFileManager_configure(int receiverId);
bool ExpansionFileManager_createModule(const char* moduleIdentifier, const char* platformClass);
void ExpansionFileManager_initModule(const char* moduleIdentifier);
void ExpansionFileManager_disposeModule(const char* moduleIdentifier);
void ExpansionFileManager_checkForExpansionFiles(const char* moduleIdentifier);
