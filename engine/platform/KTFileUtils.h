#ifndef KITE_PLATFORM_KTFILEUTILS_H
#define KITE_PLATFORM_KTFILEUTILS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/KTFileSeam.h"
#include "engine/base/TypeInfo.h"

namespace kite {

class KTArray;
class KTDictionary;

// Turns resource names into full paths through the search paths, the resolution directories
// and the name lookup dictionary; reads whole files and zip entries; converts property lists.
class KTFileUtils : public TypeInfo, public KTFileSeam {
public:
    static KTFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    ~KTFileUtils() override;
    int64_t getClassTypeInfo() override;

    virtual void purgeCachedEntries();
    // The caller owns the buffer: free() it when useMalloc is true, delete[] otherwise.
    unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size,
                               bool useMalloc = false) override;
    // The caller owns the buffer (delete[]).
    virtual unsigned char* getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size);
    virtual std::string fullPathForFilename(const char* fileName);
    virtual void loadFilenameLookupDictionaryFromFile(const char* fileName);
    virtual void setFilenameLookupDictionary(KTDictionary* dictionary);
    // The text stays valid until the autorelease pool is drained.
    virtual const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& paths);
    virtual void addSearchPath(const char* path);
    virtual void removeSearchPath(const char* path);
    virtual const std::vector<std::string>& getSearchPaths();
    // The writable folder, ending with "/".
    virtual std::string getWritablePath() = 0;
    virtual bool isFileExist(const std::string& path) = 0;
    virtual bool isAbsolutePath(const std::string& path);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();
    virtual bool init();

    void removeAllPaths();

    // Writes to a temporary file beside the target and renames it into place, so a crash never
    // leaves a half-written file; false (logged) when any step fails.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    // Flushes the folder that holds the path to the disk, so that a rename into it survives a
    // power cut; false (logged) when the folder cannot be synced.
    static bool syncFolderOf(const std::string& path);
    // Flushes a file's (or folder's) written bytes to the disk; false when that failed.
    static bool syncToDisk(const std::string& path);

    // Whether `storedLength` bytes of stored or deflated data can give `claimedLength` bytes:
    // deflate expands at most about 1032 times. Claims beyond are refused before allocating.
    static bool isPlausibleInflatedLength(uint64_t claimedLength, uint64_t storedLength, bool deflated);

protected:
    KTFileUtils();

    virtual std::string getNewFilename(const char* fileName);
    virtual std::string getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& fileName);

public:
    // Property lists; the created objects carry one reference that the caller owns.
    KTDictionary* createKTDictionaryWithContentsOfFile(const std::string& fileName) override;
    KTDictionary* createKTDictionaryWithData(const char* data, unsigned int length) override;
    bool writeToFile(KTDictionary* dictionary, const std::string& fullPath) override;
    KTArray* createKTArrayWithContentsOfFile(const std::string& fileName) override;

protected:
    std::string normalizedSearchPath(const std::string& path);

    KTDictionary* m_filenameLookupDict;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_defaultResRootPath;
    std::unordered_map<std::string, std::string> m_fullPathCache;
};

} // namespace kite

#endif
