#pragma once

#include <functional>
#include <map>
#include <string>

namespace qvinternal {

// A backend object of a service's platform half, made by class name when a bridge connector's
// module is created (the registry of constructors stands in for a lookup of classes by name).
class PlatformBackend {
public:
    using BackendData = std::map<std::string, std::string>;
    using Constructor = std::function<PlatformBackend*()>;

    virtual ~PlatformBackend() {}

    // False refuses the module (required backend data missing, for instance).
    virtual bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) = 0;
    // After a refusal: the configuration left the backend off on purpose (a prompt given no
    // address to send the player to), which is no error; the module runs its service's dummy.
    virtual bool isOffByConfiguration() const { return false; }
    virtual void setup() = 0;
    virtual void dispose() = 0;

    // The first registration of a class name stays.
    static void registerBackendClass(const std::string& className, Constructor constructor);
    // A new, not yet initialised backend of the class, or null when no such class is registered.
    static PlatformBackend* createBackend(const std::string& className);

private:
    static std::map<std::string, Constructor>& backendClasses();
};

}  // namespace qvinternal
