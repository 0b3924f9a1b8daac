#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/expansion/ExpansionFileConnector.h"
#include "framework/services/expansion/ExpansionFileDelegate.h"

namespace qvutil {

// The expansion-file service.
class ExpansionFileManager
    : public qvinternal::AbstractManager<ExpansionFileManager, qvinternal::ExpansionFileConnector,
                                         ExpansionFileDelegate> {
public:
    ExpansionFileManager();

    qvinternal::ExpansionFileConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    // Asks whether the expansion files are available; the answer comes through
    // onExpansionFileAvailable in a later frame. Nothing before init().
    void checkForExpansionFiles(const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the expansion-file service, with their backend data.
void readExpansionFileManagerConfiguration(qvutil::ExpansionFileManager* manager);

}  // namespace qvinternal
