/*
 * Implements the Linux side of the file utilities: it finds resources under a bundle folder, works
 * out the writable and caches folders, and converts property lists to and from engine objects.
 * Loading runs from a file name through the shared object's path lookup to a parsed
 * KTPropertyList, which is then rebuilt recursively as strings, arrays and dictionaries; writing
 * takes the reverse way. The shared object is created on first use and lasts until it is purged.
 */
#include "engine/platform/KTFileUtilsLinux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/KTLog.h"
#include "engine/platform/KTPropertyList.h"

namespace kite {

namespace {

// Last component of both the data and the caches path; with another name, files stored under the
// old folder are no longer found.
const char* const kApplicationFolder = "ashvale";

KTFileUtils* s_sharedFileUtils = nullptr;

// True for folders as well as files, since stat succeeds on both.
bool pathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string executableDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0) {
        return ".";
    }
    // readlink reports a length and adds no terminator, so the unused zero bytes are cut off
    // before the last slash is searched.
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

// An empty HOME counts as unset; then the user database is asked, and /tmp is the last resort.
std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

// $variable when it holds an absolute path (the XDG rule), else ~/fallback; then the application's folder.
std::string applicationDirectory(const char* variable, const char* fallback)
{
    const char* base = std::getenv(variable);
    // With the variable unset or relative, HOME=/home/user and the fallback ".cache", the result
    // is /home/user/.cache/ashvale.
    const std::string root = base && base[0] == '/' ? std::string(base) : homeDirectory() + "/" + fallback;
    return root + "/" + kApplicationFolder;
}

bool makeDirectories(const std::string& path)
{
    // Creates each parent before its child: "/a/b" gives "/a", then the whole path once no slash
    // is left. The search starts at 1 because the leading slash would give an empty prefix.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // A component that is already there is no failure, so repeated calls succeed.
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// Numbers and booleans arrive as their texts; dates and data are left out (null).
KTObject* createEngineObject(const KTPropertyList& value)
{
    switch (value.getType()) {
    case KTPropertyList::Type::kString:
    case KTPropertyList::Type::kInteger:
    case KTPropertyList::Type::kReal:
    case KTPropertyList::Type::kBoolean:
        return new KTString(value.describe());
    case KTPropertyList::Type::kArray: {
        KTArray* array = new KTArray();
        for (const KTPropertyList& item : value.getItems()) {
            // An item without an engine form is skipped, so the items after it move down one
            // index.
            if (KTObject* object = createEngineObject(item)) {
                array->addObject(object);
                // Drops the reference from creation once the array has been given the object; the
                // caller owns just the outermost object.
                object->release();
            }
        }
        return array;
    }
    case KTPropertyList::Type::kDictionary: {
        KTDictionary* dictionary = new KTDictionary();
        for (size_t i = 0; i < value.getKeys().size(); ++i) {
            if (KTObject* object = createEngineObject(value.getValues()[i])) {
                dictionary->setObject(object, value.getKeys()[i]);
                object->release();
            }
        }
        return dictionary;
    }
    default:
        return nullptr;
    }
}

// Dictionaries, arrays and strings are written; anything else is left out (false).
bool convertEngineObject(KTObject* object, KTPropertyList& value)
{
    if (KTString* string = dynamic_cast<KTString*>(object)) {
        value = KTPropertyList::makeString(string->getCString());
        return true;
    }
    if (KTArray* array = dynamic_cast<KTArray*>(object)) {
        value = KTPropertyList(KTPropertyList::Type::kArray);
        for (unsigned int i = 0; i < array->count() && array->objectAtIndex(i); ++i) {
            KTPropertyList item;
            if (convertEngineObject(array->objectAtIndex(i), item)) {
                value.addItem(item);
            }
        }
        return true;
    }
    if (KTDictionary* dictionary = dynamic_cast<KTDictionary*>(object)) {
        value = KTPropertyList(KTPropertyList::Type::kDictionary);
        for (KTDictElement* element = dictionary->firstElement(); element; element = element->next()) {
            // Integer keys have no text and cannot be written.
            KTPropertyList entry;
            // The key test comes first, so a value under an empty key is never converted.
            if (*element->getStrKey() && convertEngineObject(element->getObject(), entry)) {
                value.setObject(element->getStrKey(), entry);
            }
        }
        return true;
    }
    return false;
}

// Resolves the name through the shared object, so search paths apply here too; a missing file
// gives false before any parsing.
bool readPropertyListFile(const std::string& fileName, KTPropertyList& value)
{
    const std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(fileName.c_str());
    if (!KTFileUtils::sharedFileUtils()->isFileExist(fullPath)) {
        return false;
    }
    return KTPropertyList::readFromFile(fullPath, value);
}

} // namespace

KTFileUtils* KTFileUtils::sharedFileUtils()
{
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new KTFileUtilsLinux();
        // The pointer is already set when init runs, so a call to this function from within init
        // gets the same object.
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

// Gives code that knows just the seam interface the same object as sharedFileUtils.
KTFileSeam* KTFileSeam::shared()
{
    return KTFileUtils::sharedFileUtils();
}

// Pointers obtained earlier become invalid; the next sharedFileUtils call builds a new object with
// the default bundle path.
void KTFileUtils::purgeFileUtils()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

KTFileUtilsLinux::KTFileUtilsLinux() : m_bundlePath(executableDirectory() + "/resources") {}

void KTFileUtilsLinux::setBundlePath(const std::string& path)
{
    m_bundlePath = path;
    // Paths resolved under the previous folder must not be served after the switch.
    purgeCachedEntries();
}

std::string KTFileUtilsLinux::getWritablePath()
{
    const std::string directory = applicationDirectory("XDG_DATA_HOME", ".local/share");
    if (!makeDirectories(directory)) {
        KTLog("Error: %s", ("could not create the writable folder " + directory).c_str());
    }
    // The path is returned even when the folder could not be created, so a caller notices that on
    // its first write.
    return directory + "/";
}

// Only computes the path; unlike getWritablePath it creates nothing.
std::string KTFileUtilsLinux::getCachesDirectory()
{
    return applicationDirectory("XDG_CACHE_HOME", ".cache");
}

bool KTFileUtilsLinux::isFileExist(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    if (path[0] == '/') {
        return pathExists(path);
    }
    // A relative path is split for the bundle lookup: "ui/a.plist" becomes "ui/" and "a.plist".
    // With a trailing slash the file part is empty and the answer is false, even for an existing
    // folder.
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return !getFullPathForDirectoryAndFilename(directory, file).empty();
}

std::string KTFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                                 const std::string& fileName)
{
    if (!directory.empty() && directory[0] == '/') {
        // The parts are joined without a separator, so a non-empty directory must end with "/".
        const std::string path = directory + fileName;
        return pathExists(path) ? path : std::string();
    }
    if (fileName.empty()) {
        return std::string();
    }
    const std::string path = m_bundlePath + "/" + directory + fileName;
    return pathExists(path) ? path : std::string();
}

// Returns null when the file is missing, unreadable or has another root type, whereas the two
// other loaders return an empty container.
KTDictionary* KTFileUtilsLinux::createKTDictionaryWithContentsOfFile(const std::string& fileName)
{
    KTPropertyList value;
    if (!readPropertyListFile(fileName, value) || value.getType() != KTPropertyList::Type::kDictionary) {
        return nullptr;
    }
    // The cast holds because the root type was checked above and createEngineObject builds a
    // KTDictionary for it.
    return static_cast<KTDictionary*>(createEngineObject(value));
}

KTDictionary* KTFileUtilsLinux::createKTDictionaryWithData(const char* data, unsigned int length)
{
    KTPropertyList value;
    if (data && KTPropertyList::parse(data, length, value) && value.getType() == KTPropertyList::Type::kDictionary) {
        return static_cast<KTDictionary*>(createEngineObject(value));
    }
    return new KTDictionary();
}

bool KTFileUtilsLinux::writeToFile(KTDictionary* dictionary, const std::string& fullPath)
{
    KTPropertyList value;
    // Nothing is written when the conversion fails, as it does for a null dictionary.
    return convertEngineObject(dictionary, value) && value.writeToFile(fullPath);
}

KTArray* KTFileUtilsLinux::createKTArrayWithContentsOfFile(const std::string& fileName)
{
    KTPropertyList value;
    if (readPropertyListFile(fileName, value) && value.getType() == KTPropertyList::Type::kArray) {
        return static_cast<KTArray*>(createEngineObject(value));
    }
    return new KTArray();
}

} // namespace kite
