#ifndef QVUTIL_LANGUAGEPARSEROSXSTRINGS_H
#define QVUTIL_LANGUAGEPARSEROSXSTRINGS_H

#include "framework/core/LanguageParser.h"

namespace qvutil {

// Parser of ".strings" files: statements of the form "KEY" = "text"; ended by a semicolon right
// after the closing quote. Tries folder/lang_COUNTRY.strings, folder/lang.strings and then the
// fallback's language.
class LanguageParserOSXStrings : public LanguageParser {
public:
    ~LanguageParserOSXStrings() override {}
    void parseLanguageFile(std::string folder, const Locale& locale, const Locale& fallbackLocale,
                           Language* target, Callback callback) override;

    // Cuts the statements out of a whole file's bytes and hands each to `splitLine`.
    void parseData(const char* bytes, unsigned long length, Language* target, Callback callback);
    // Key between the first two quotes, value between the third and the last quote.
    void splitLine(const std::string& statement, Language* target, Callback callback);
};

}  // namespace qvutil

#endif
