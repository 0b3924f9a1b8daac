#include "framework/core/LanguageParserOSXStrings.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Compatibility.h"
#include "framework/core/Language.h"
#include "framework/core/Locale.h"

#include <vector>

namespace qvutil {

void LanguageParserOSXStrings::parseLanguageFile(std::string folder, const Locale& locale,
                                                 const Locale& fallbackLocale, Language* target, Callback callback)
{
    std::vector<std::string> candidates;
    if (!locale.getCountry().empty()) {
        candidates.push_back(locale.getLanguage() + "_" + locale.getCountry());
    }
    candidates.push_back(locale.getLanguage());
    candidates.push_back(fallbackLocale.getLanguage());

    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    // A missing candidate is expected; it must not raise the engine's notice.
    bool popupNotify = fileUtils->isPopupNotify();
    fileUtils->setPopupNotify(false);
    unsigned char* bytes = nullptr;
    long length = 0;
    for (const std::string& name : candidates) {
        std::string path = fileUtils->fullPathForFilename((folder + "/" + name + ".strings").c_str());
        // The tables of a region or language the bundle lacks are not read in vain (no warning).
        if (!fileUtils->isFileExist(path)) {
            continue;
        }
        length = 0;
        bytes = Compatibility::readFileData(path, &length, false);
        if (bytes != nullptr && length > 0) {
            break;
        }
        Compatibility::destroyFileData(bytes);
        bytes = nullptr;
    }
    fileUtils->setPopupNotify(popupNotify);
    if (bytes != nullptr) {
        parseData(reinterpret_cast<const char*>(bytes), static_cast<unsigned long>(length), target, callback);
        Compatibility::destroyFileData(bytes);
    }
}

void LanguageParserOSXStrings::parseData(const char* bytes, unsigned long length, Language* target,
                                         Callback callback)
{
    unsigned long start = 0;
    for (unsigned long i = 1; i < length; ++i) {
        if (bytes[i] == ';' && bytes[i - 1] == '"') {
            splitLine(std::string(bytes + start, i - start), target, callback);
            start = i + 1;
        }
    }
}

void LanguageParserOSXStrings::splitLine(const std::string& statement, Language* target, Callback callback)
{
    const std::string::size_type npos = std::string::npos;
    std::string::size_type q1 = statement.find('"');
    std::string::size_type last = statement.rfind('"');
    if (q1 == npos) {
        return;
    }
    std::string::size_type q2 = statement.find('"', q1 + 1);
    std::string key = q2 == npos ? statement.substr(q1 + 1) : statement.substr(q1 + 1, q2 - q1 - 1);
    // With fewer than three quotes the value starts where the search for the third one wraps to:
    // the first quote for one quote, the statement's start for two.
    std::string::size_type q3 = q2 == npos ? q1 : statement.find('"', q2 + 1);
    std::string::size_type valueStart = q3 == npos ? 0 : q3 + 1;
    std::string value = valueStart <= last ? statement.substr(valueStart, last - valueStart) : std::string();
    (target->*callback)(key, value);
}

}  // namespace qvutil
