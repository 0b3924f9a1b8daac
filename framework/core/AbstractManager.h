#pragma once

#include "engine/base/KTObject.h"
#include "framework/core/Framework.h"
#include "framework/core/KTSingleton.h"
#include "framework/core/Log.h"
#include "framework/core/ModuleDescriptor.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvinternal {

// The manager of one platform service: M is the public manager, C the service's connector base,
// D its delegate interface. Configured (modules, backend types, backend data) from construction
// until init(), which makes one connector per declared module, falling back to the service's no-op
// backend; answers from the platform reach onNativeCallback on the GL thread.
template <class M, class C, class D>
class AbstractManager : public qvutil::KTSingleton<M, false>,
                        public kite::KTObject,
                        public NativeMessageReceiverInterface {
public:
    using Descriptor = ModuleDescriptor<M, C, D>;
    using ModuleTypes = std::map<std::string, std::shared_ptr<Descriptor>>;
    using BackendData = std::map<std::string, std::string>;

    explicit AbstractManager(const std::string& name) : managerName(name) {}

    ~AbstractManager() override
    {
        if (receiverId >= 1) {
            NativeMessageHandler::unregisterMessageReceiver(receiverId);
        }
        removeAllDelegates();
        for (auto& [identifier, connector] : modules) {
            delete connector;
        }
        modules.clear();
        backendData.clear();
    }

    virtual void init()
    {
        if (initialized) {
            return;
        }
        if (!managerName.empty()) {
            receiverId = NativeMessageHandler::registerMessageReceiver(this);
        }
        // Ordinary connectors are created in descending module identifier, then the "metaconfig"
        // ones, which look the others up while they are created.
        std::vector<C*> pending;
        for (const auto& [identifier, type] : declaredModules) {
            C* connector = nullptr;
            auto found = getModuleTypes().find(type);
            if (found != getModuleTypes().end() && found->second->factory) {
                connector = found->second->factory(identifier, type);
            }
            if (connector == nullptr) {
                connector = createDummyConnector(identifier);
            }
            if (connector->getBackendType() != "metaconfig") {
                pending.insert(pending.begin(), connector);
            } else {
                pending.push_back(connector);
            }
        }
        for (C* connector : pending) {
            if (connector->create()) {
                modules[connector->getModuleIdentifier()] = connector;
                continue;
            }
            const std::string identifier = connector->getModuleIdentifier();
            C* dummy = createDummyConnector(identifier);
            dummy->create();
            modules[identifier] = dummy;
            delete connector;
        }
        if (modules.empty()) {
            C* dummy = createDummyConnector("DummyModule");
            dummy->create();
            modules["DummyModule"] = dummy;
        }
        for (auto& [identifier, connector] : modules) {
            connector->init();
        }
        initialized = true;
    }

    // The connector of a module; an empty identifier selects the only module.
    virtual C* getModule(const std::string& moduleIdentifier, bool reportErrors)
    {
        if (!moduleIdentifier.empty()) {
            auto found = modules.find(moduleIdentifier);
            if (found != modules.end()) {
                return found->second;
            }
            if (reportErrors) {
                qvutil::logError("Module " + moduleIdentifier + " not found in module list");
            }
            return nullptr;
        }
        if (modules.size() == 1) {
            return modules.begin()->second;
        }
        if (reportErrors) {
            qvutil::logError("No module identifier given , but module list has more than on entry");
        }
        return nullptr;
    }

    // The service's no-op backend for a module; the manager owns it.
    virtual C* createDummyConnector(const std::string& moduleIdentifier) = 0;

    // The backend type of the module's connector ("dummy" after a fall-back), or "null".
    std::string getModuleType(const std::string& moduleIdentifier)
    {
        C* connector = getModule(moduleIdentifier, false);
        return connector != nullptr ? connector->getBackendType() : "null";
    }

    bool isInitialized() const { return initialized; }
    int getReceiverId() const { return receiverId; }
    const std::string& getManagerName() const { return managerName; }

    // Delegates for one module, or for all with an empty identifier. A delegate that is a KTObject
    // is retained once for each list that holds it.
    void addDelegate(D* delegate, const std::string& moduleIdentifier)
    {
        if (delegate == nullptr) {
            return;
        }
        std::vector<D*>& list = moduleIdentifier.empty() ? globalDelegates : delegates[moduleIdentifier];
        if (std::find(list.begin(), list.end(), delegate) != list.end()) {
            return;
        }
        retainDelegate(delegate);
        list.push_back(delegate);
    }

    void removeDelegate(D* delegate, const std::string& moduleIdentifier)
    {
        if (moduleIdentifier.empty()) {
            removeFrom(globalDelegates, delegate);
            return;
        }
        auto found = delegates.find(moduleIdentifier);
        if (found == delegates.end()) {
            return;
        }
        removeFrom(found->second, delegate);
        if (found->second.empty()) {
            delegates.erase(found);
        }
    }

    void removeAllDelegates()
    {
        for (auto& [identifier, list] : delegates) {
            const std::vector<D*> copy = list;
            for (D* delegate : copy) {
                releaseDelegate(delegate);
            }
        }
        delegates.clear();
        const std::vector<D*> global = globalDelegates;
        globalDelegates.clear();
        for (D* delegate : global) {
            releaseDelegate(delegate);
        }
    }

    // The module's own delegates when it has any, else the global ones; a copy, so that a
    // notification in progress is not changed by delegates added or removed meanwhile.
    std::vector<D*> getDelegates(const std::string& moduleIdentifier) const
    {
        std::vector<D*> copy;
        copyDelegates(moduleIdentifier, copy);
        return copy;
    }

    // The same copy into a list the caller reuses, so that a steady stream of notifications
    // allocates nothing.
    void copyDelegates(const std::string& moduleIdentifier, std::vector<D*>& into) const
    {
        const std::vector<D*>* source = &globalDelegates;
        if (!moduleIdentifier.empty()) {
            auto found = delegates.find(moduleIdentifier);
            if (found != delegates.end()) {
                source = &found->second;
            }
        }
        into.assign(source->begin(), source->end());
    }

    // Declares a module; the backend type declared first stays, and its backend data start afresh.
    void createModule(const std::string& moduleIdentifier, const std::string& backendType,
                      qvutil::Framework::Platform platform)
    {
        if (initialized || !accepts(platform)) {
            return;
        }
        declaredModules.emplace(moduleIdentifier, backendType);
        backendData[moduleIdentifier].clear();
    }

    void setBackendData(const std::string& moduleIdentifier, const std::string& key, const std::string& value,
                        qvutil::Framework::Platform platform)
    {
        if (initialized) {
            warnInitialized(key);
            return;
        }
        if (!accepts(platform)) {
            return;
        }
        auto found = backendData.find(moduleIdentifier);
        if (found == backendData.end()) {
            qvutil::logWarning("Warning: no module has been configured for the identifier " + moduleIdentifier);
            return;
        }
        found->second[key] = value;
    }

    // The flat form: "module.<id>" = backend type, or ["<platform>."]"<id>.<key>" = value.
    void setBackendData(const std::string& key, const std::string& value)
    {
        if (initialized) {
            warnInitialized(key);
            return;
        }
        static const std::string kModulePrefix = "module.";
        if (key.compare(0, kModulePrefix.size(), kModulePrefix) == 0) {
            createModule(key.substr(kModulePrefix.size()), value, qvutil::Framework::PLATFORM_ALL);
            return;
        }
        static const struct {
            const char* prefix;
            qvutil::Framework::Platform platform;
        } kPlatforms[] = {
            {"android.", qvutil::Framework::PLATFORM_ANDROID}, {"ios.", qvutil::Framework::PLATFORM_IOS},
            {"wp8.", qvutil::Framework::PLATFORM_WP8},         {"winrt.", qvutil::Framework::PLATFORM_WINRT},
            {"linux.", qvutil::Framework::PLATFORM_LINUX},
        };
        std::string rest = key;
        qvutil::Framework::Platform platform = qvutil::Framework::PLATFORM_ALL;
        for (const auto& entry : kPlatforms) {
            const std::string prefix = entry.prefix;
            if (key.compare(0, prefix.size(), prefix) == 0) {
                rest = key.substr(prefix.size());
                platform = entry.platform;
                break;
            }
        }
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            qvutil::logWarning("Configuration key " + key + " names no backend data key");
            return;
        }
        setBackendData(rest.substr(0, dot), rest.substr(dot + 1), value, platform);
    }

    // A copy of the module's backend data; empty for an undeclared module.
    BackendData getBackendData(const std::string& moduleIdentifier) const
    {
        auto found = backendData.find(moduleIdentifier);
        return found != backendData.end() ? found->second : BackendData();
    }

    // The backend types this manager type can make working connectors for; the first
    // registration of a type stays.
    static void registerModuleType(std::shared_ptr<Descriptor> descriptor)
    {
        getModuleTypes().emplace(descriptor->backendType, descriptor);
    }

    static ModuleTypes& getModuleTypes()
    {
        static ModuleTypes moduleTypes;
        return moduleTypes;
    }

protected:
    // The connector a service operation goes to: none before init(), misses logged.
    C* getInitializedModule(const std::string& moduleIdentifier)
    {
        return initialized ? getModule(moduleIdentifier, true) : nullptr;
    }

    bool initialized = false;
    std::map<std::string, BackendData> backendData;
    std::map<std::string, std::string> declaredModules;
    std::string managerName;
    int32_t receiverId = 0;
    std::map<std::string, C*> modules;
    std::map<std::string, std::vector<D*>> delegates;
    std::vector<D*> globalDelegates;

private:
    static bool accepts(qvutil::Framework::Platform platform)
    {
        return platform == qvutil::Framework::PLATFORM_ALL || platform == qvutil::Framework::getPlatform();
    }

    void warnInitialized(const std::string& key)
    {
        qvutil::logWarning("Cannot set item data for key " + key + ": Backend is already initialized.");
    }

    void removeFrom(std::vector<D*>& list, D* delegate)
    {
        auto found = std::find(list.begin(), list.end(), delegate);
        if (found == list.end()) {
            return;
        }
        list.erase(found);
        releaseDelegate(delegate);
    }

    static void retainDelegate(D* delegate)
    {
        if (auto* object = dynamic_cast<kite::KTObject*>(delegate)) {
            object->retain();
        }
    }

    static void releaseDelegate(D* delegate)
    {
        if (auto* object = dynamic_cast<kite::KTObject*>(delegate)) {
            object->release();
        }
    }
};

}  // namespace qvinternal
