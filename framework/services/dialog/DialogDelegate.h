#pragma once

#include <string>

namespace qvutil {

// Receives the answers of the native dialog service, on the GL thread.
class DialogDelegate {
public:
    virtual ~DialogDelegate() {}

    // The player pressed a button of the module's dialog: 0 the action button, 1 the back button.
    virtual void onDialogButtonClicked(const std::string& moduleIdentifier, int button) = 0;
};

}  // namespace qvutil
