#ifndef QVUTIL_LANGUAGETABLE_H
#define QVUTIL_LANGUAGETABLE_H

#include <string>
#include <vector>

namespace qvutil {

// One language the program knows by its code.
struct LanguageInfo {
    // The language's code, as the locale names it ("de").
    const char* code;
    // A string table of the language ships with the game: "--language" takes it.
    bool shipped;
    // The country of a chosen language when the environment names none of its own ("DE"); null for
    // a language that is not shipped.
    const char* homeCountry;
    // strftime formats of a date and of a date with its time, written so whatever conventions the
    // system has installed; null where the user's own conventions apply.
    const char* dateFormat;
    const char* dateTimeFormat;
    // The shipped fonts lack the language's script: its texts use the system font.
    bool systemFont;
};

// The languages in one table, read by the start-up, the platform's dates, the fonts and the tests:
// a language is added or changed here, beside its string table in content/l10n.
class LanguageTable {
public:
    static const std::vector<LanguageInfo>& all();
    // The row of exactly this code; null when the table has none.
    static const LanguageInfo* find(const std::string& code);
    // The codes of the shipped languages, in the table's order.
    static std::vector<std::string> shippedCodes();
};

} // namespace qvutil

#endif
