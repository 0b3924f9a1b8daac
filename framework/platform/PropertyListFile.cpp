/*
 * Saves a dictionary by renaming a finished temporary file into place, and reads single entries
 * back with their type checked; numbers are stored as text and parsed here.
 */
#include "framework/platform/PropertyListFile.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "framework/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace qvplatform {

bool PropertyListFile::writeAtomically(kite::KTDictionary* data, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    if (!data->writeToFile(temporary.c_str()) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        qvutil::logError("Could not write " + path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool PropertyListFile::text(kite::KTDictionary* data, const char* key, std::string& value)
{
    // The cast gives null both for a missing entry and for one of another type, so one test covers
    // the two.
    auto* entry = dynamic_cast<kite::KTString*>(data->objectForKey(key));
    if (entry == nullptr) {
        return false;
    }
    value = entry->getString();
    return true;
}

bool PropertyListFile::integer(kite::KTDictionary* data, const char* key, long long& value)
{
    std::string entry;
    if (!text(data, key, entry)) {
        return false;
    }
    // "-42" gives an offset of 1 and two digits to check, while "" and "-" fail the size test. Any
    // 18 digits fit a long long, so strtoll cannot overflow.
    const size_t digits = entry.compare(0, 1, "-") == 0 ? 1 : 0;
    if (entry.size() <= digits || entry.size() - digits > 18 ||
        entry.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    value = std::strtoll(entry.c_str(), nullptr, 10);
    return true;
}

}  // namespace qvplatform
