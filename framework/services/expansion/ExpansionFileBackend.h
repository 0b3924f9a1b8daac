#pragma once

#include "framework/core/PlatformBackend.h"

namespace qvinternal {

// A platform backend of the expansion-file service. It answers through
// qvplatform::ExpansionFileManager::fireOnExpansionFileAvailable, from any thread.
class ExpansionFileBackend : public PlatformBackend {
public:
    virtual void checkForExpansionFiles() = 0;
};

}  // namespace qvinternal
