#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <string>

namespace qvutil {
class ExpansionFileManager;
}

namespace qvinternal {

// Base of the connectors of the expansion-file service: the service operations one module performs.
class ExpansionFileConnector : public AbstractBackendConnector<qvutil::ExpansionFileManager> {
public:
    ExpansionFileConnector(const std::string& moduleIdentifier, const std::string& backendType,
                           const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::ExpansionFileManager>(moduleIdentifier, backendType, platformClass,
                                                                 platformData)
    {
    }

    virtual void checkForExpansionFiles() = 0;
};

}  // namespace qvinternal
