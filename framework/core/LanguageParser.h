#ifndef QVUTIL_LANGUAGEPARSER_H
#define QVUTIL_LANGUAGEPARSER_H

#include <string>

namespace qvutil {

class Language;
class Locale;

// Reads one language file and hands every entry, in file order, to `callback` on `target`.
class LanguageParser {
public:
    using Callback = void (Language::*)(std::string key, std::string value);

    virtual ~LanguageParser() {}
    virtual void parseLanguageFile(std::string folder, const Locale& locale, const Locale& fallbackLocale,
                                   Language* target, Callback callback) = 0;
};

}  // namespace qvutil

#endif
