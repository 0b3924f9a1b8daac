/*
 * Maps class names to constructor functions and makes backends from them; an unknown name and a
 * name registered with an empty function both give null.
 */
#include "framework/core/PlatformBackend.h"

#include <utility>

namespace qvinternal {

void PlatformBackend::registerBackendClass(const std::string& className, Constructor constructor)
{
    backendClasses().emplace(className, std::move(constructor));
}

PlatformBackend* PlatformBackend::createBackend(const std::string& className)
{
    auto found = backendClasses().find(className);
    return found != backendClasses().end() && found->second ? found->second() : nullptr;
}

std::map<std::string, PlatformBackend::Constructor>& PlatformBackend::backendClasses()
{
    // Built on first use, so registrations made during static initialisation already find a map.
    static std::map<std::string, Constructor> classes;
    return classes;
}

}  // namespace qvinternal
