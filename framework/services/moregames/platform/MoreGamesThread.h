#pragma once

#include <string>

namespace qvplatform {

// The download worker of the rich more-games backend: on a background thread it fetches the
// content server's checksum "/ios.md5" and, when the content is not current, its archive
// "/ios.zip", checks the archive against the checksum and unpacks it into the content folder.
// It touches nothing but the files of that folder; the stored checksum is read and written by
// its owner on the main thread.
class MoreGamesThread {
public:
    // `serverAddress` without the trailing slash; `contentFolder` ends with "/".
    MoreGamesThread(const std::string& serverAddress, const std::string& contentFolder,
                    const std::string& storedChecksum);

    // Blocking; true when new content was unpacked, its checksum then in getChecksum().
    bool work();
    const std::string& getChecksum() const { return checksum; }

    // The MD5 of `bytes` as 32 lower-case hexadecimal digits.
    static std::string md5Hex(const std::string& bytes);

private:
    std::string serverAddress;
    std::string contentFolder;
    std::string storedChecksum;
    std::string checksum;
};

}  // namespace qvplatform
