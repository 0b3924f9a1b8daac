/*
 * Feeds XML from strings and temporary files to the parser and compares the callbacks it makes
 * with an expected list. A delegator turns each callback into one line of text and checks that the
 * context passed along is the parser itself. Failing input has to return false and leave the list
 * empty, even where the document starts out well formed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/KTSAXParser.h"
#include "engine/platform/KTFileUtils.h"

using kite::KTSAXParser;

namespace {

// Records every event as one line of text.
class RecordingDelegator : public kite::KTSAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override
    {
        std::string line = std::string("start ") + name;
        // Attribute names and values alternate in one array that ends with a null pointer. An
        // element without attributes must still pass an array, holding just that null.
        for (const char** att = atts; *att; ++att) {
            line += std::string(" ") + *att;
        }
        record(ctx, line);
    }
    void endElement(void* ctx, const char* name) override { record(ctx, std::string("end ") + name); }
    void textHandler(void* ctx, const char* text, int length) override
    {
        // The length decides where the text ends; the delegator does not count on a terminating
        // null.
        record(ctx, "text [" + std::string(text, static_cast<size_t>(length)) + "]");
    }

    KTSAXParser* expectedContext = nullptr;
    std::vector<std::string> events;

private:
    void record(void* ctx, const std::string& line)
    {
        EXPECT_EQ(ctx, expectedContext);
        events.push_back(line);
    }
};

class KTSAXParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed init ends the setup here, and googletest then skips the test body.
        ASSERT_TRUE(parser.init("UTF-8"));
        parser.setDelegator(&delegator);
        delegator.expectedContext = &parser;
    }

    std::string temporaryFile(const std::string& content)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-sax-XXXXXX").string();
        // mkstemp replaces the X characters in place, so pattern holds the real path afterwards
        // and must be writable.
        const int fd = mkstemp(&pattern[0]);
        EXPECT_GE(fd, 0);
        // Only the name is needed; the stream below opens the file again to write the content.
        close(fd);
        std::ofstream(pattern, std::ios::binary) << content;
        files.push_back(pattern);
        return pattern;
    }

    void TearDown() override
    {
        for (const std::string& file : files) {
            std::remove(file.c_str());
        }
        kite::KTFileUtils::purgeFileUtils();
    }

    KTSAXParser parser;
    RecordingDelegator delegator;
    std::vector<std::string> files;
};

const char* const kMap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- a comment -->\n"
    "<map version=\"1.0\" width=\"2\">\n"
    "  <layer a=\"1\" b=\"2\"><data encoding=\"base64\">  AAEC &amp; </data></layer>\n"
    "  <empty/>\n"
    "</map>\n";

// The declaration, the comment and the whitespace between elements give no events. Inside data the
// spaces at both ends are kept and the entity arrives decoded. The self-closing element gives a
// start and an end.
const std::vector<std::string> kMapEvents = {
    "start map version 1.0 width 2", "start layer a 1 b 2", "start data encoding base64",
    "text [  AAEC & ]",              "end data",            "end layer",
    "start empty",                   "end empty",           "end map",
};

TEST_F(KTSAXParserTest, ReplaysElementsAttributesAndText)
{
    EXPECT_TRUE(parser.parseString(kMap));
    EXPECT_EQ(delegator.events, kMapEvents);
}

TEST_F(KTSAXParserTest, ParsesFilesByPath)
{
    EXPECT_TRUE(parser.parseFile(temporaryFile(kMap)));
    EXPECT_EQ(delegator.events, kMapEvents);
}

TEST_F(KTSAXParserTest, ParsesOnlyTheGivenLength)
{
    const std::string twoDocuments = "<a>x</a>trailing garbage <<<";
    // The first document, "<a>x</a>", is exactly 8 characters long. Reading one more would meet
    // the garbage and fail.
    EXPECT_TRUE(parser.parse(twoDocuments.c_str(), 8));
    EXPECT_EQ(delegator.events, std::vector<std::string>({"start a", "text [x]", "end a"}));
}

TEST_F(KTSAXParserTest, ReportsDocumentsThatDoNotParse)
{
    const std::string map(kMap);
    const std::string broken[] = {
        map.substr(0, map.size() / 2),
        "<a><b></a></b>",
        "<a x=\"1></a>",
        "no markup",
    };
    for (const std::string& document : broken) {
        SCOPED_TRACE(document);
        delegator.events.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(parser.parseString(document));
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Kite: Error: XML parse failed", 0), 0u);
        // The second document opens a and b correctly before it goes wrong. No event for them
        // means that the parser reports nothing until the whole document has been accepted.
        EXPECT_TRUE(delegator.events.empty());
    }
    ::testing::internal::CaptureStdout();
    // Dropping 8 characters cuts off the closing map tag with the line breaks around it.
    EXPECT_FALSE(parser.parseFile(temporaryFile(map.substr(0, map.size() - 8))));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(KTSAXParserTest, EmptyOrMissingInputGivesFalseWithoutEvents)
{
    EXPECT_FALSE(parser.parseString(""));
    EXPECT_FALSE(parser.parseFile(temporaryFile("")));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(parser.parseFile("/no/such/file.tmx"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(delegator.events.empty());
}

} // namespace
