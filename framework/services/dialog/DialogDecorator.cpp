/*
 * Forwards a module's operations to a wrapped connector after completing its backend data. The two
 * steps meet in create(): updateBackendData(), supplied by the subclass, stores its defaults
 * through the shared manager, and then the wrapped connector is created. Without a wrapped
 * connector, requests and checks answer false and the other calls do nothing more.
 */
#include "framework/services/dialog/DialogDecorator.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/services/dialog/DialogManager.h"

#include <cstdio>
#include <cstring>

namespace qvinternal {

DialogDecorator::DialogDecorator(const std::string& moduleIdentifier, const std::string& backendType,
                                 DialogConnector* connector)
    : DialogConnector(moduleIdentifier, backendType, "", PlatformData()), connector(connector)
{
}

DialogDecorator::~DialogDecorator()
{
    delete connector;
}

bool DialogDecorator::create()
{
    // Must come first, since the wrapped connector would otherwise be created with the defaults
    // still unset.
    updateBackendData();
    return connector != nullptr && connector->create();
}

void DialogDecorator::init()
{
    if (connector != nullptr) {
        connector->init();
    }
}

bool DialogDecorator::requestDialog(qvutil::DialogRequestType type)
{
    return connector != nullptr && connector->requestDialog(type);
}

bool DialogDecorator::checkShowDialog(qvutil::DialogRequestType type)
{
    return connector != nullptr && connector->checkShowDialog(type);
}

void DialogDecorator::sendDialogButtonPressed(int button)
{
    if (connector != nullptr) {
        connector->sendDialogButtonPressed(button);
    }
}

void DialogDecorator::fillMissing(const BackendData& copy,
                                  const std::vector<std::pair<std::string, std::string>>& defaults) const
{
    for (const auto& [key, value] : defaults) {
        // Tests presence, not content: a key set to an empty text counts as set and keeps it.
        if (copy.count(key) == 0) {
            store(key, value);
        }
    }
}

void DialogDecorator::store(const std::string& key, const std::string& value) const
{
    qvutil::DialogManager::sharedInstance()->setBackendData(moduleIdentifier, key, value,
                                                            qvutil::Framework::PLATFORM_ALL);
}

bool DialogDecorator::takeOldStateFile(const char* name, unsigned char* bytes, size_t size)
{
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::memset(bytes, 0, size);
    // A short file leaves the fields past its end at 0.
    std::fread(bytes, 1, size, file);
    std::fclose(file);
    // Once deleted, the file is not found by a later call, which then returns false.
    std::remove(path.c_str());
    return true;
}

}  // namespace qvinternal
