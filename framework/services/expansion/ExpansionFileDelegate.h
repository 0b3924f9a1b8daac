#pragma once

#include <string>

namespace qvutil {

// Receives the answers of the expansion-file service, on the GL thread.
class ExpansionFileDelegate {
public:
    virtual ~ExpansionFileDelegate() {}

    // `value` is the text the backend answers with ("0" from the no-op backend: available).
    virtual void onExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value) = 0;
};

}  // namespace qvutil
