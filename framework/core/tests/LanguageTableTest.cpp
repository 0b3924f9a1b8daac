#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/LanguageTable.h"

namespace qvutil {
namespace {

namespace fs = std::filesystem;

// A language is shipped exactly when its string table is in the content: a table added without a
// row (or a row without a table) would leave "--language" and the tests of every language short.
TEST(LanguageTableTest, TheShippedLanguagesAreTheStringTablesOfTheContent)
{
    std::set<std::string> tables;
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(ASHVALE_SOURCE_DIR) / "content" / "l10n")) {
        if (file.path().extension() == ".strings") {
            tables.insert(file.path().stem().string());
        }
    }
    const std::vector<std::string> shipped = LanguageTable::shippedCodes();
    EXPECT_EQ(tables, std::set<std::string>(shipped.begin(), shipped.end()));
    std::set<std::string> codes;
    for (const LanguageInfo& info : LanguageTable::all()) {
        EXPECT_TRUE(codes.insert(info.code).second) << info.code << " has two rows";
        EXPECT_EQ(info.shipped, info.homeCountry != nullptr) << info.code;
        EXPECT_EQ(info.dateFormat == nullptr, info.dateTimeFormat == nullptr) << info.code;
        EXPECT_EQ(LanguageTable::find(info.code), &info);
    }
    EXPECT_EQ(LanguageTable::find("de_AT"), nullptr);
}

} // namespace
} // namespace qvutil
