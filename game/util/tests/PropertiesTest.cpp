/*
 * Checks how Properties reads, merges and writes key and value lines, from buffers, streams and
 * files. Most tests fill an object and compare its entire content through entriesOf, so an extra
 * entry fails as surely as a missing one. The file test writes to a temporary directory and reads
 * the result into a second object.
 */
#include "game/util/Properties.h"

#include "game/util/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ostrevia::DataBuffer;
using ostrevia::Properties;

namespace {

std::map<std::string, std::string> entriesOf(const Properties& properties)
{
    return std::map<std::string, std::string>(properties.begin(), properties.end());
}

} // namespace

TEST(Properties, Parsing)
{
    struct Case {
        std::string text;
        char delimiter;
        std::map<std::string, std::string> entries;
    };
    // The first delimiter splits a line, so "k=v=w" gives k and "v=w", and a line without one is
    // dropped. Comment marks count after leading blanks too. A lone carriage return ends a line,
    // and the later of two equal keys wins. With '/' as delimiter, "//" is no comment but an empty
    // key with the value "/".
    const std::vector<Case> cases = {
        {"a=1\n# b=2\n  c =  three words  \r\nd\n//e=5\n=6", '=', {{"", "6"}, {"a", "1"}, {"c", "three words"}}},
        {"//", '=', {}},
        {"//", '/', {{"", "/"}}},
        {"// x=1", '=', {}},
        {"#x=1\n\t#y=2", '=', {}},
        {"k=v=w", '=', {{"k", "v=w"}}},
        {"k=", '=', {{"k", ""}}},
        {"a=1\ra=2", '=', {{"a", "2"}}},
        {"key: value\nother:x", ':', {{"key", "value"}, {"other", "x"}}},
        {"\v\f key \t= value\t\f", '=', {{"key", "value"}}},
        {"", '=', {}},
        {"no delimiter here", '=', {}},
    };
    for (const Case& c : cases) {
        Properties properties;
        // Reading succeeds even when the text yields no entries.
        EXPECT_TRUE(properties.readFromBuffer(c.text, c.delimiter));
        EXPECT_EQ(entriesOf(properties), c.entries) << c.text;
    }
}

TEST(Properties, ReadersMergeIntoExistingEntries)
{
    Properties properties;
    properties.readFromBuffer(std::string("a=1\nb=2"));
    // Reading adds to what is there, and b changes from 2 to 3 because the later value wins.
    properties.readFromBuffer(DataBuffer(std::string("b=3\nc=4")));
    std::istringstream stream("d = 5");
    EXPECT_TRUE(properties.readFromStream(&stream));
    const unsigned char bytes[] = {'e', '=', '6'};
    EXPECT_TRUE(properties.readFromBuffer(bytes, sizeof bytes));
    EXPECT_EQ(entriesOf(properties),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}, {"c", "4"}, {"d", "5"}, {"e", "6"}}));
    EXPECT_EQ(properties.getKeys(), (std::set<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(properties.hasProperty("c"));
    properties.removeProperty("c");
    properties.removeProperty("absent");
    EXPECT_FALSE(properties.hasProperty("c"));
    const Properties copy = properties;
    properties.clear();
    EXPECT_TRUE(properties.getKeys().empty());
    // The copy keeps a, b, d and e although the original was cleared, so the two share no entries.
    EXPECT_EQ(copy.getKeys().size(), 4u);
}

TEST(Properties, WritesInKeyOrder)
{
    Properties properties;
    // Added out of order on purpose, so the output shows that writing sorts by key.
    properties["b"] = "2";
    properties["a"] = "1";
    std::ostringstream out;
    EXPECT_TRUE(properties.writeToStream(&out));
    EXPECT_EQ(out.str(), "a = 1\nb = 2\n");
    std::ostringstream colon;
    properties.writeToStream(&colon, ':');
    EXPECT_EQ(colon.str(), "a : 1\nb : 2\n");
}

TEST(Properties, DebugListsEveryEntry)
{
    Properties properties;
    properties["k"] = "v";
    testing::internal::CaptureStdout();
    properties.debug("P");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "P : Properties::debug() [START]\nP : Properties::debug() : k=v\n");
}

TEST(Properties, FileRoundTrip)
{
    char pattern[] = "/tmp/properties-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/settings.properties";

    Properties written;
    written["name"] = "two words";
    // An empty value must survive the round trip as an entry, not disappear.
    written["empty"] = "";
    ASSERT_TRUE(written.writeToFile(file));

    Properties read;
    EXPECT_TRUE(read.readFromFile(file));
    EXPECT_EQ(entriesOf(read), entriesOf(written));

    Properties missing;
    EXPECT_FALSE(missing.readFromFile(dir + "/missing.properties"));
    std::ofstream(dir + "/empty.properties").close();
    // An empty file fails like a missing one, although readFromBuffer accepts empty text.
    EXPECT_FALSE(missing.readFromFile(dir + "/empty.properties"));
    // Writing does not create missing parent directories.
    EXPECT_FALSE(written.writeToFile(dir + "/no/such/dir/file"));

    EXPECT_TRUE(ostrevia::FileUtils::deleteDirectory(dir));
}
