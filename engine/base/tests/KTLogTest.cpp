/*
 * Captures standard output to check that a log call formats its arguments, adds the "Kite: "
 * prefix and a newline, and cuts long messages.
 */
#include "engine/base/KTLog.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace {

TEST(KTLogTest, PrintsOnePrefixedLine)
{
    ::testing::internal::CaptureStdout();
    KTLog("Error: %s", "no file");
    KTLog("%d+%d", 2, 3);
    EXPECT_EQ("Kite: Error: no file\nKite: 2+3\n", ::testing::internal::GetCapturedStdout());
}

TEST(KTLogTest, CutsLongMessagesAtTheLimit)
{
    std::string longText(kKTMaxLogLength + 100, 'x');
    ::testing::internal::CaptureStdout();
    KTLog("%s", longText.c_str());
    std::string printed = ::testing::internal::GetCapturedStdout();
    // The limit counts the message alone; prefix and newline come on top.
    EXPECT_EQ("Kite: " + std::string(kKTMaxLogLength, 'x') + "\n", printed);
}

}  // namespace
}  // namespace kite
