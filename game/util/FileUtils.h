#ifndef OSTREVIA_FILEUTILS_H
#define OSTREVIA_FILEUTILS_H

#include "game/util/DataBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevia {

// File and directory helpers over the POSIX file system; paths are used as given.
class FileUtils
{
public:
    static DataBuffer loadFile(const std::string& name);
    // Creates the directory before every "/" in the path; true when all of them exist afterwards.
    static bool createDirectory(const std::string& path);
    // Copies through a temporary file; false when the paths are equal or the copy failed.
    static bool copyFile(const std::string& from, const std::string& to);
    static bool moveFile(const std::string& from, const std::string& to);
    static bool moveDirectory(const std::string& from, const std::string& to);
    static bool deleteFile(const std::string& path);
    static bool deleteDirectory(const std::string& path);
    static std::vector<std::string> listFiles(const std::string& directory);
    static std::vector<std::string> listDirectories(const std::string& directory);
    // Removes the "*.tmp" files (not folders) directly in `directory` that nothing changed for
    // `minimumAgeSeconds`: temporaries of writers killed before their rename. A younger one may
    // belong to another copy of the game writing right now. Answers how many went.
    static int removeStaleTemporaries(const std::string& directory, int64_t minimumAgeSeconds);
};

} // namespace ostrevia

#endif
