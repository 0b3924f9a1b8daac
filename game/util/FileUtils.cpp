/*
 * Wraps the POSIX calls for listing, moving, copying and deleting, and loads whole files through
 * the engine. `listEntries` is the base of both listings, and `deleteDirectory` and
 * `removeStaleTemporaries` are built on those. Failures come back as false, an empty list or an
 * empty buffer, and only some of them are logged.
 */
#include "game/util/FileUtils.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "game/util/AtomicFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace ostrevia {

namespace {

enum class EntryKind { File, Directory };

// Symbolic links are neither: a recursive delete must never follow one out of the tree.
std::vector<std::string> listEntries(const std::string& directory, EntryKind kind)
{
    std::vector<std::string> paths;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return paths;
    }
    // "saves" and "saves/" both yield "saves/a.sav".
    const std::string prefix =
        (!directory.empty() && directory.back() == '/') ? directory : directory + "/";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = prefix + name;
        bool isFile = entry->d_type == DT_REG;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems do not report a type here, so it is looked up. It must be lstat: stat
        // would describe the target of a link and let links into the lists.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            if (lstat(path.c_str(), &info) == 0) {
                isFile = S_ISREG(info.st_mode);
                isDirectory = S_ISDIR(info.st_mode);
            }
        }
        if ((kind == EntryKind::File && isFile) || (kind == EntryKind::Directory && isDirectory)) {
            paths.push_back(path);
        }
    }
    closedir(dir);
    return paths;
}

// Follows symbolic links, unlike `listEntries`, so a link to a directory serves as a parent in
// `createDirectory`.
bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

DataBuffer FileUtils::loadFile(const std::string& name)
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // The engine's notice for a missing file is switched off during the load, and the caller's
    // setting is put back afterwards.
    const bool popupNotify = files->isPopupNotify();
    files->setPopupNotify(false);
    const std::string fullPath = files->fullPathForFilename(name.c_str());
    unsigned long size = 0;
    unsigned char* bytes = files->getFileData(fullPath.c_str(), "rb", &size);
    files->setPopupNotify(popupNotify);
    // Missing and empty files both end as an empty buffer, so callers cannot tell them apart.
    if (bytes == nullptr || size == 0) {
        delete[] bytes;
        return DataBuffer();
    }
    return DataBuffer::takeover(bytes, size);
}

bool FileUtils::createDirectory(const std::string& path)
{
    bool allExist = true;
    // Only parts followed by a slash are made: "saves/slot/a.sav" creates "saves" and
    // "saves/slot", while "saves/slot" creates just "saves". Pass a trailing slash to have the
    // last part made too.
    for (std::string::size_type slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (parent.empty() || parent == "/" || parent == "~") {
            continue;
        }
        // mkdir also fails when the directory is already there, so a failure counts only if no
        // directory stands at that path. The loop goes on after an error.
        if (mkdir(parent.c_str(), 0775) != 0 && !isDirectory(parent)) {
            qvutil::logError("Cannot create directory " + parent + ": " + std::strerror(errno));
            allExist = false;
        }
    }
    return allExist;
}

bool FileUtils::copyFile(const std::string& from, const std::string& to)
{
    if (from == to) {
        return false;
    }
    std::ifstream source(from, std::ios::binary);
    if (!source.is_open()) {
        qvutil::logError("Cannot open file " + from + " for copying");
        return false;
    }
    AtomicFile target;
    if (!target.open(to)) {
        return false;
    }
    std::ostream& out = *target.getStream();
    char chunk[16384];
    // The last, partly filled read sets the fail state yet still delivers bytes, hence the second
    // test. A file of 20000 bytes is written as 16384 and then 3616; the next read gets 0 and ends
    // the loop.
    while (source.read(chunk, sizeof chunk) || source.gcount() > 0) {
        out.write(chunk, source.gcount());
    }
    // Reaching the end sets only the eof and fail bits; bad means a real read error, and then the
    // copy is not committed.
    if (source.bad()) {
        qvutil::logError("Cannot read file " + from + " for copying");
        return false;
    }
    return target.commit();
}

bool FileUtils::moveFile(const std::string& from, const std::string& to)
{
    // Overwrites an existing target without asking, and fails when the two paths lie on different
    // file systems.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::moveDirectory(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::deleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

// Empties the tree from the inside out, since rmdir takes only empty directories. Results of the
// inner deletions are not looked at: whatever remains, such as a symbolic link, which neither list
// contains, makes the final rmdir fail.
bool FileUtils::deleteDirectory(const std::string& path)
{
    for (const std::string& file : listFiles(path)) {
        deleteFile(file);
    }
    for (const std::string& directory : listDirectories(path)) {
        deleteDirectory(directory);
    }
    return rmdir(path.c_str()) == 0;
}

int FileUtils::removeStaleTemporaries(const std::string& directory, int64_t minimumAgeSeconds)
{
    static const std::string kSuffix = ".tmp";
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    int removed = 0;
    for (const std::string& path : listFiles(directory)) {
        struct stat info;
        // The order of the tests matters: lstat fills `info` before the age is computed from it.
        // With a minimum of 3600, a file changed 100 seconds ago is kept, and so is one dated in
        // the future.
        if (path.size() <= kSuffix.size() || path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0 ||
            lstat(path.c_str(), &info) != 0 || now - static_cast<int64_t>(info.st_mtime) < minimumAgeSeconds) {
            continue;
        }
        if (unlink(path.c_str()) == 0) {
            qvutil::logWarning("Removed " + path + ", left by a write that never finished");
            ++removed;
        }
    }
    return removed;
}

std::vector<std::string> FileUtils::listFiles(const std::string& directory)
{
    return listEntries(directory, EntryKind::File);
}

std::vector<std::string> FileUtils::listDirectories(const std::string& directory)
{
    return listEntries(directory, EntryKind::Directory);
}

} // namespace ostrevia
