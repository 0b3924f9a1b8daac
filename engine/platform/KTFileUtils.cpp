/*
 * Finds resources by name, reads them from disk or from zip archives, and replaces files so that
 * an interrupted write leaves the old content in place. A lookup passes the name through the
 * optional dictionary, then tries the search paths with the resolution folders in order and
 * remembers the hit in m_fullPathCache. The set methods clear that cache, because the same name
 * may then lead to another file. init has to run before the first lookup, since it fills in the
 * default entries of both lists.
 */
#include "engine/platform/KTFileUtils.h"

#include <minizip/unzip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/KTLog.h"

namespace kite {

namespace {

// One flag for the whole process, however many KTFileUtils objects exist.
bool s_popupNotify = true;

} // namespace

KTFileUtils::KTFileUtils() : m_filenameLookupDict(nullptr) {}

KTFileUtils::~KTFileUtils()
{
    if (m_filenameLookupDict) {
        m_filenameLookupDict->release();
    }
}

int64_t KTFileUtils::getClassTypeInfo()
{
    // The hash is computed on the first call only. typeid names KTFileUtils itself, not the
    // object's dynamic type, so a subclass that doesn't override this gets the same id.
    static const int64_t id = getHashCodeByString(typeid(KTFileUtils).name());
    return id;
}

bool KTFileUtils::init()
{
    // The root is copied here, so m_defaultResRootPath must be set beforehand. The empty
    // resolution entry stands for the folder itself, without a resolution subfolder.
    m_searchPathArray.push_back(m_defaultResRootPath);
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

void KTFileUtils::purgeCachedEntries()
{
    m_fullPathCache.clear();
}

// The caller owns the buffer and releases it with free when useMalloc is true, else with delete[].
// Failure is a null pointer, not a size of 0: an empty file gives a non-null buffer and size 0.
unsigned char* KTFileUtils::getFileData(const char* fileName, const char* mode, unsigned long* size, bool useMalloc)
{
    unsigned long ignoredSize = 0;
    if (!size) {
        size = &ignoredSize;
    }
    *size = 0;
    unsigned char* buffer = nullptr;
    size_t bytesRead = 0;
    if (fileName && mode) {
        const std::string fullPath = fullPathForFilename(fileName);
        FILE* file = std::fopen(fullPath.c_str(), mode);
        if (file) {
            // Only regular files: a directory opens but has no readable length.
            struct stat info;
            // The length is taken from the open stream rather than the path, so it belongs to the
            // very file being read.
            if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
                *size = static_cast<unsigned long>(info.st_size);
                // malloc(0) may return null, which would look like a failure, so an empty file
                // asks for one byte. new[] of length 0 needs no such help.
                buffer = useMalloc ? static_cast<unsigned char*>(std::malloc(*size > 0 ? *size : 1))
                                   : new (std::nothrow) unsigned char[*size];
                if (buffer) {
                    bytesRead = std::fread(buffer, 1, *size, file);
                }
            }
            std::fclose(file);
        }
    }
    if (buffer && bytesRead == *size) {
        return buffer;
    }
    KTLog("Warning: %s", (std::string("Get data from file(") + (fileName ? fileName : "") + ") failed!").c_str());
    // The buffer must go back to the allocator it came from. Both calls accept null, which it
    // still is when the file did not open.
    if (useMalloc) {
        std::free(buffer);
    } else {
        delete[] buffer;
    }
    return nullptr;
}

// The caller releases the result with delete[]. Null means that the archive or entry was not
// found, was damaged or could not be allocated.
unsigned char* KTFileUtils::getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size)
{
    unsigned long ignoredSize = 0;
    if (!size) {
        size = &ignoredSize;
    }
    *size = 0;
    if (!zipFilePath || !*zipFilePath || !fileName) {
        return nullptr;
    }
    unzFile zip = unzOpen(zipFilePath);
    if (!zip) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    unz_file_info info;
    // The 1 asks for a case-sensitive name match. The chain stops at the first failure, so the
    // entry is open only inside this block.
    if (unzLocateFile(zip, fileName, 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        // The claimed length is checked before allocating, so a damaged header cannot demand a
        // huge block.
        if (isPlausibleInflatedLength(info.uncompressed_size, info.compressed_size, info.compression_method != 0)) {
            buffer = new (std::nothrow) unsigned char[info.uncompressed_size];
        } else {
            KTLog("Error: %s", (std::string("zip entry ") + fileName + " in " + zipFilePath +
                                " claims more bytes than its data holds")
                                   .c_str());
        }
        // A damaged entry reads short or fails its checksum; its bytes are not handed out.
        if (buffer) {
            const int bytesRead = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(info.uncompressed_size));
            // Closing reports a checksum mismatch once the entry has been read to its end, so its
            // result counts as much as the length. It stands first in the condition so that the
            // entry is closed after a failed read too.
            if (unzCloseCurrentFile(zip) == UNZ_OK && bytesRead >= 0 &&
                static_cast<unsigned long>(bytesRead) == info.uncompressed_size) {
                *size = info.uncompressed_size;
            } else {
                KTLog("Error: %s", (std::string("damaged zip entry ") + fileName + " in " + zipFilePath).c_str());
                delete[] buffer;
                buffer = nullptr;
            }
        } else {
            // The length was refused or the allocation failed, but the entry is still open.
            unzCloseCurrentFile(zip);
        }
    }
    unzClose(zip);
    return buffer;
}

std::string KTFileUtils::fullPathForFilename(const char* fileName)
{
    if (!fileName) {
        return std::string();
    }
    const std::string name(fileName);
    // Absolute paths bypass the dictionary, the search and the cache, and are not checked for
    // existence.
    if (isAbsolutePath(name)) {
        return name;
    }
    const auto cached = m_fullPathCache.find(name);
    if (cached != m_fullPathCache.end()) {
        return cached->second;
    }
    const std::string newName = getNewFilename(fileName);
    // The search path is the outer loop, so an earlier path wins at any resolution. With paths
    // "/a/" and "/b/" and resolutions "hd/" and "", "x.png" is tried as /a/hd/x.png, /a/x.png,
    // /b/hd/x.png, /b/x.png.
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            const std::string fullPath = getPathForFilename(newName, resolution, searchPath);
            if (!fullPath.empty()) {
                // Stored under the name asked for, not its replacement, since that is the key
                // looked up above.
                m_fullPathCache[name] = fullPath;
                return fullPath;
            }
        }
    }
    // A miss is not cached, so a file created later is found by the next call.
    return name;
}

void KTFileUtils::loadFilenameLookupDictionaryFromFile(const char* fileName)
{
    const std::string fullPath = fullPathForFilename(fileName);
    if (fullPath.empty()) {
        return;
    }
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFile(fullPath.c_str());
    if (!dictionary) {
        return;
    }
    // The cast gives null for a missing entry or one of another type. Every early return leaves
    // the current lookup dictionary in force.
    KTDictionary* metadata = dynamic_cast<KTDictionary*>(dictionary->objectForKey("metadata"));
    if (!metadata || metadata->valueForKey("version")->intValue() != 1) {
        return;
    }
    KTDictionary* filenames = dynamic_cast<KTDictionary*>(dictionary->objectForKey("filenames"));
    if (filenames) {
        setFilenameLookupDictionary(filenames);
    }
}

void KTFileUtils::setFilenameLookupDictionary(KTDictionary* dictionary)
{
    m_fullPathCache.clear();
    // Retaining before releasing matters when the dictionary already held is passed again: the
    // other order could destroy it first. Null removes the lookup.
    if (dictionary) {
        dictionary->retain();
    }
    if (m_filenameLookupDict) {
        m_filenameLookupDict->release();
    }
    m_filenameLookupDict = dictionary;
}

const char* KTFileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile)
{
    const std::string relative(relativeFile ? relativeFile : "");
    const size_t slash = relative.rfind('/');
    // The folder keeps its slash: "maps/one.tmx" with "tiles.png" gives "maps/tiles.png". The
    // result is not checked for existence.
    const std::string directory = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
    return KTString::create(directory + getNewFilename(fileName))->getCString();
}

void KTFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders)
{
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    // Each entry is a copy because it may gain a slash: paths are joined by plain concatenation,
    // so "hd" must become "hd/".
    for (std::string order : orders) {
        if (order.empty()) {
            hasEmpty = true;
        } else if (order.back() != '/') {
            order += '/';
        }
        m_searchResolutionsOrderArray.push_back(order);
    }
    // Without an empty entry, files outside the resolution folders would not be found; it goes
    // last as the fallback.
    if (!hasEmpty) {
        m_searchResolutionsOrderArray.push_back("");
    }
}

void KTFileUtils::addSearchResolutionsOrder(const char* order)
{
    m_searchResolutionsOrderArray.push_back(order ? order : "");
}

const std::vector<std::string>& KTFileUtils::getSearchResolutionsOrder()
{
    return m_searchResolutionsOrderArray;
}

std::string KTFileUtils::normalizedSearchPath(const std::string& path)
{
    // With the root "/res/", "img" becomes "/res/img/", "/data" becomes "/data/", and an empty
    // path becomes the root itself.
    std::string result = isAbsolutePath(path) ? path : m_defaultResRootPath + path;
    if (!result.empty() && result.back() != '/') {
        result += '/';
    }
    return result;
}

void KTFileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const std::string& path : paths) {
        const std::string normalized = normalizedSearchPath(path);
        // A root listed by the caller keeps its position; otherwise it is appended below as the
        // last resort.
        hasDefaultRoot = hasDefaultRoot || normalized == m_defaultResRootPath;
        m_searchPathArray.push_back(normalized);
    }
    if (!hasDefaultRoot) {
        m_searchPathArray.push_back(m_defaultResRootPath);
    }
}

void KTFileUtils::addSearchPath(const char* path)
{
    // Appended at the end, so hits already cached would still win and the cache can stay.
    m_searchPathArray.push_back(normalizedSearchPath(path ? path : ""));
}

void KTFileUtils::removeSearchPath(const char* path)
{
    // Normalised as when it was added, so "img" matches the stored "/res/img/".
    const auto found =
        std::find(m_searchPathArray.begin(), m_searchPathArray.end(), normalizedSearchPath(path ? path : ""));
    if (found != m_searchPathArray.end()) {
        m_searchPathArray.erase(found);
    }
}

void KTFileUtils::removeAllPaths()
{
    m_searchPathArray.clear();
}

const std::vector<std::string>& KTFileUtils::getSearchPaths()
{
    return m_searchPathArray;
}

bool KTFileUtils::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

void KTFileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool KTFileUtils::isPopupNotify()
{
    return s_popupNotify;
}

std::string KTFileUtils::getNewFilename(const char* fileName)
{
    const std::string name(fileName ? fileName : "");
    if (m_filenameLookupDict) {
        KTString* replacement = dynamic_cast<KTString*>(m_filenameLookupDict->objectForKey(name));
        // An entry that is empty or not a string counts as no replacement.
        if (replacement && replacement->length() > 0) {
            return replacement->getCString();
        }
    }
    return name;
}

std::string KTFileUtils::getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                            const std::string& searchPath)
{
    const size_t slash = fileName.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // The resolution folder goes between the name's own folder and the file: "img/a.png" with
    // "hd/" and "/res/" gives "/res/img/hd/a.png".
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string KTFileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName)
{
    const std::string path = directory + fileName;
    return isFileExist(path) ? path : std::string();
}

KTDictionary* KTFileUtils::createKTDictionaryWithContentsOfFile(const std::string& /*fileName*/)
{
    return nullptr;
}

KTDictionary* KTFileUtils::createKTDictionaryWithData(const char* /*data*/, unsigned int /*length*/)
{
    return nullptr;
}

bool KTFileUtils::writeToFile(KTDictionary* /*dictionary*/, const std::string& /*fullPath*/)
{
    return false;
}

KTArray* KTFileUtils::createKTArrayWithContentsOfFile(const std::string& /*fileName*/)
{
    return nullptr;
}

bool KTFileUtils::isPlausibleInflatedLength(uint64_t claimedLength, uint64_t storedLength, bool deflated)
{
    // Deflate expands by at most about 1032 to 1 and stored data not at all; the 1024 leaves slack
    // for tiny entries. For 100 stored bytes the limit is 104224 when deflated and 1124 when not.
    return claimedLength <= storedLength * (deflated ? 1032 : 1) + 1024;
}

bool KTFileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size)
{
    // The temporary file lies in the target's folder, so the rename stays within one file system
    // and replaces the target in one step.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = false;
    if (file) {
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
        // fclose comes first in the expression so that the file is closed even after a failed
        // write.
        written = std::fclose(file) == 0 && written;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) {
        // The rename is a change to the folder, which needs its own sync to survive a power loss.
        // If that fails the result is false although the new file is already in place.
        return syncFolderOf(path);
    }
    // The target has not been touched at this point; only the temporary file is removed.
    std::remove(temporary.c_str());
    KTLog("Error: %s", ("could not write " + path).c_str());
    return false;
}

bool KTFileUtils::syncToDisk(const std::string& path)
{
    // Read-only, because a folder cannot be opened for writing and syncFolderOf passes folders
    // here.
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    const bool synced = descriptor >= 0 && fsync(descriptor) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return synced;
}

bool KTFileUtils::syncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "save.dat" gives ".", "/save.dat" gives "/", and "/a/save.dat" gives "/a".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (!syncToDisk(folder)) {
        KTLog("Error: %s", ("could not sync the folder " + folder).c_str());
        return false;
    }
    return true;
}

} // namespace kite
