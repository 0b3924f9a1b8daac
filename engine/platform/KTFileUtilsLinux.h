#ifndef KITE_PLATFORM_KTFILEUTILSLINUX_H
#define KITE_PLATFORM_KTFILEUTILSLINUX_H

#include <string>

#include "engine/platform/KTFileUtils.h"

namespace kite {

class KTPropertyList;

// The desktop file utilities: resources come from the bundle, the "resources" folder beside the
// executable; the writable and caches folders follow the XDG base directories.
class KTFileUtilsLinux : public KTFileUtils {
public:
    KTFileUtilsLinux();

    std::string getWritablePath() override;
    bool isFileExist(const std::string& path) override;

    KTDictionary* createKTDictionaryWithContentsOfFile(const std::string& fileName) override;
    KTDictionary* createKTDictionaryWithData(const char* data, unsigned int length) override;
    bool writeToFile(KTDictionary* dictionary, const std::string& fullPath) override;
    KTArray* createKTArrayWithContentsOfFile(const std::string& fileName) override;

    // Points resource lookup at another bundle folder (tests use a temporary one).
    void setBundlePath(const std::string& path);
    const std::string& getBundlePath() const { return m_bundlePath; }

    // The application's caches folder ($XDG_CACHE_HOME or ~/.cache), without a trailing "/".
    static std::string getCachesDirectory();

protected:
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& fileName) override;

private:
    std::string m_bundlePath;
};

} // namespace kite

#endif
