/*
 * Holds the known languages as constant rows, which the lookups scan from top to bottom. The order
 * of the rows is therefore also the order of the shipped codes.
 */
#include "framework/core/LanguageTable.h"

namespace qvutil {

namespace {

// German and Russian write day.month.year whatever the system's time conventions (often only the C
// ones are installed).
const char* const kDayMonthYear = "%d.%m.%Y";
const char* const kDayMonthYearTime = "%d.%m.%Y %H:%M:%S";

} // namespace

const std::vector<LanguageInfo>& LanguageTable::all()
{
    // Built on the first call and kept until exit, so references and row pointers handed out stay
    // valid meanwhile.
    static const std::vector<LanguageInfo> table = {
        {"en", true, "US", nullptr, nullptr, false},
        {"de", true, "DE", kDayMonthYear, kDayMonthYearTime, false},
        {"ru", true, "RU", kDayMonthYear, kDayMonthYearTime, true},
        {"tr", false, nullptr, nullptr, nullptr, true},
        {"ja", false, nullptr, nullptr, nullptr, true},
        {"zh", false, nullptr, nullptr, nullptr, true},
        {"ko", false, nullptr, nullptr, nullptr, true},
    };
    return table;
}

const LanguageInfo* LanguageTable::find(const std::string& code)
{
    for (const LanguageInfo& info : all()) {
        // Compares text, not pointers, and case counts: "DE" or "de_AT" finds no row.
        if (code == info.code) {
            return &info;
        }
    }
    return nullptr;
}

std::vector<std::string> LanguageTable::shippedCodes()
{
    std::vector<std::string> codes;
    for (const LanguageInfo& info : all()) {
        if (info.shipped) {
            codes.emplace_back(info.code);
        }
    }
    return codes;
}

} // namespace qvutil
