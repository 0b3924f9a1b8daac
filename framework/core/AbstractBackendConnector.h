#pragma once

#include "framework/core/PlatformData.h"
#include "framework/platform/FrameworkWrapper.h"

#include <map>
#include <string>
#include <utility>

namespace qvinternal {

// Base of every connector of manager type M: one configured module of a service, reaching its
// platform backend through the bridge table. No-op backends are built with backend type "dummy",
// no platform class and a bridge of kind 3.
template <class M>
class AbstractBackendConnector {
public:
    AbstractBackendConnector(const std::string& moduleIdentifier, const std::string& backendType,
                             const std::string& platformClass, PlatformData platformData)
        : moduleIdentifier(moduleIdentifier),
          backendType(backendType),
          platformClass(platformClass),
          platformData(std::move(platformData))
    {
        switch (this->platformData.kind) {
        case PlatformData::kKindJava:
            ++sConnectorCountJava;
            break;
        case PlatformData::kKindObjC:
            // The first bridge connector of a manager tells the platform side where answers go; so
            // does the first one after all earlier ones were destroyed (a manager made anew).
            if (sConnectorCountObjC == 0 && this->platformData.configure != nullptr) {
                this->platformData.configure(M::sharedInstance()->getReceiverId());
            }
            ++sConnectorCountObjC;
            break;
        case PlatformData::kKindCSharp:
            ++sConnectorCountCSharp;
            break;
        default:
            break;
        }
    }

    virtual ~AbstractBackendConnector()
    {
        switch (platformData.kind) {
        case PlatformData::kKindJava:
            --sConnectorCountJava;
            break;
        case PlatformData::kKindObjC:
            if (platformData.disposeModule != nullptr) {
                platformData.disposeModule(moduleIdentifier.c_str());
            }
            --sConnectorCountObjC;
            break;
        case PlatformData::kKindCSharp:
            --sConnectorCountCSharp;
            break;
        default:
            break;
        }
    }

    AbstractBackendConnector(const AbstractBackendConnector&) = delete;
    AbstractBackendConnector& operator=(const AbstractBackendConnector&) = delete;

    // Makes the platform backend, handing it the module's backend data. Service connectors that
    // add backend data of their own do so first and then call this.
    virtual bool create()
    {
        if (platformData.kind != PlatformData::kKindObjC || platformData.createModule == nullptr) {
            return true;
        }
        FrameworkWrapper_initDictionary();
        const std::map<std::string, std::string> data = M::sharedInstance()->getBackendData(moduleIdentifier);
        for (const auto& [key, value] : data) {
            FrameworkWrapper_insertInDictionary(key.c_str(), value.c_str());
        }
        return platformData.createModule(moduleIdentifier.c_str(), platformClass.c_str());
    }

    // Starts the platform backend's set-up.
    virtual void init()
    {
        if (platformData.kind == PlatformData::kKindObjC && platformData.initModule != nullptr) {
            platformData.initModule(moduleIdentifier.c_str());
        }
    }

    const std::string& getModuleIdentifier() const { return moduleIdentifier; }
    const std::string& getBackendType() const { return backendType; }
    const std::string& getPlatformClass() const { return platformClass; }
    const PlatformData& getPlatformData() const { return platformData; }

    static int32_t getConnectorCount(int32_t kind)
    {
        return kind == PlatformData::kKindJava    ? sConnectorCountJava
               : kind == PlatformData::kKindObjC  ? sConnectorCountObjC
               : kind == PlatformData::kKindCSharp ? sConnectorCountCSharp
                                                   : 0;
    }

protected:
    std::string moduleIdentifier;
    std::string backendType;
    std::string platformClass;
    PlatformData platformData;

    static int32_t sConnectorCountJava;
    static int32_t sConnectorCountObjC;
    static int32_t sConnectorCountCSharp;
};

template <class M>
int32_t AbstractBackendConnector<M>::sConnectorCountJava = 0;
template <class M>
int32_t AbstractBackendConnector<M>::sConnectorCountObjC = 0;
template <class M>
int32_t AbstractBackendConnector<M>::sConnectorCountCSharp = 0;

}  // namespace qvinternal
