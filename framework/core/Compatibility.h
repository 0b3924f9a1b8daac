#pragma once

#include <string>

namespace qvutil {

// Whole-file reading for the framework (string tables, sounds).
class Compatibility {
public:
    Compatibility() = delete;

    // The whole file in a new array (free it with destroyFileData), or null; `size` receives the
    // byte count (0 on failure). `silent` keeps the engine's file-failure notice off for the call.
    static unsigned char* readFileData(const std::string& path, long* size, bool silent);
    static void destroyFileData(unsigned char* data);
};

}  // namespace qvutil
