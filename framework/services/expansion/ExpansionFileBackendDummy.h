#pragma once

#include "framework/services/expansion/ExpansionFileConnector.h"

namespace qvinternal {

// The no-op backend of the expansion-file service, run by every module without a working connector.
class ExpansionFileBackendDummy : public ExpansionFileConnector {
public:
    explicit ExpansionFileBackendDummy(const std::string& moduleIdentifier);

    void checkForExpansionFiles() override;
};

}  // namespace qvinternal
