#pragma once

#include "framework/services/dialog/DialogConnector.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvinternal {

// A dialog connector around another one (which it owns): just before the wrapped connector makes
// its platform backend, it fills every text key of the module's backend data that nobody set with
// a default (a text of the current language, or an address). Requests go to the wrapped connector.
class DialogDecorator : public DialogConnector {
public:
    DialogDecorator(const std::string& moduleIdentifier, const std::string& backendType, DialogConnector* connector);
    ~DialogDecorator() override;

    bool create() override;
    void init() override;
    bool requestDialog(qvutil::DialogRequestType type) override;
    bool checkShowDialog(qvutil::DialogRequestType type) override;
    void sendDialogButtonPressed(int button) override;

    // Fills the missing keys of the module's backend data.
    virtual void updateBackendData() = 0;

protected:
    using BackendData = std::map<std::string, std::string>;

    // Stores each (key, value) whose key the copy lacks, for every platform.
    void fillMissing(const BackendData& copy, const std::vector<std::pair<std::string, std::string>>& defaults) const;
    void store(const std::string& key, const std::string& value) const;
    // The old state file of that name in the writable folder, read up to `size` bytes (the rest
    // stays 0) and deleted; false when it cannot be opened.
    static bool takeOldStateFile(const char* name, unsigned char* bytes, size_t size);

    DialogConnector* connector;
};

}  // namespace qvinternal
