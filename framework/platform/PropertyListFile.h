#pragma once

#include <string>

namespace kite {
class KTDictionary;
}

namespace qvplatform {

// Property-list files of the platform half's local services.
class PropertyListFile {
public:
    PropertyListFile() = delete;

    // Writes under a temporary name and renames it over `path`, so a crash never leaves half a
    // file; false (and one error line) when either step fails.
    static bool writeAtomically(kite::KTDictionary* data, const std::string& path);
    // The text under `key`; false when the entry is missing or no text.
    static bool text(kite::KTDictionary* data, const char* key, std::string& value);
    // A whole decimal number (an optional minus, then 1 to 18 digits) under `key`.
    static bool integer(kite::KTDictionary* data, const char* key, long long& value);
};

}  // namespace qvplatform
