#pragma once

#include "framework/services/dialog/DialogConnector.h"
#include "framework/services/dialog/DialogDelegate.h"

#include <string>
#include <vector>

namespace qvinternal {

// A pool module (backend type "metaconfig"): it draws one of its child dialog modules by weight,
// asks at most two different children whether they would show, and has the chosen one show as a
// forced request. The children's button presses come back as presses of the pool module. Children
// are "backend.0", "backend.1", ... of its backend data, weighted by "<child>.weight".
class DialogBackendMetaConfig : public DialogConnector, public qvutil::DialogDelegate {
public:
    static constexpr size_t kMaxAttempts = 2;

    DialogBackendMetaConfig(const std::string& moduleIdentifier, const std::string& backendType);
    ~DialogBackendMetaConfig() override;

    // False when no child has a weight above 0: the module then runs the no-op backend.
    bool create() override;
    bool requestDialog(qvutil::DialogRequestType type) override;
    bool checkShowDialog(qvutil::DialogRequestType type) override;
    void sendDialogButtonPressed(int button) override;
    void onDialogButtonClicked(const std::string& moduleIdentifier, int button) override;

    const std::vector<std::string>& getChildModules() const { return childModules; }
    const std::vector<std::string>& getDrawPool() const { return drawPool; }
    const std::string& getCurrentModule() const { return currentModule; }

private:
    std::vector<std::string> childModules;
    std::vector<std::string> drawPool;
    std::string currentModule;
    size_t drawIndex = 0;
    size_t maxAttempts = 0;
};

}  // namespace qvinternal
