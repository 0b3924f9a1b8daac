#pragma once

#include <cstddef>
#include <string>

namespace qvplatform {

// Unpacks the downloaded more-games archive (zip) into the content folder. The archive comes from
// the network, so every entry is checked before anything is written: names must stay inside the
// folder (no absolute path, no "..", no backslash or drive letter), and counts and sizes are
// bounded. Each file is written to a temporary name and renamed over the old one.
class MoreGamesArchive {
public:
    static constexpr size_t kMaxEntries = 2048;
    static constexpr unsigned long kMaxEntrySize = 16ul * 1024 * 1024;
    static constexpr unsigned long kMaxTotalSize = 64ul * 1024 * 1024;

    // Whether `name` is a relative path that stays inside the folder it is unpacked into.
    static bool isSafeEntryName(const std::string& name);
    enum class Result { Unpacked, NotOpened, Refused };

    // Unpacks every entry of `archivePath` into `folder`, creating folders as entries need them and
    // overwriting files. NotOpened when it is no zip archive; Refused, with one log line naming the
    // reason, when an entry is refused or cannot be written. An archive refused for a name, a count
    // or a size writes nothing.
    static Result unpack(const std::string& archivePath, const std::string& folder);
    // Writes `bytes` to a temporary name beside `path` and renames it over `path`, making the
    // folders on the way.
    static bool writeFile(const std::string& path, const std::string& bytes);
};

}  // namespace qvplatform
