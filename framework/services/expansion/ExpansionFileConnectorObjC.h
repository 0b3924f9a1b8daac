#pragma once

#include "framework/services/expansion/ExpansionFileConnector.h"

namespace qvinternal {

// The expansion-file connector whose module runs a platform backend of the given class.
class ExpansionFileConnectorObjC : public ExpansionFileConnector {
public:
    ExpansionFileConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                               const std::string& platformClass);

    void checkForExpansionFiles() override;
};

}  // namespace qvinternal
