/*
 * Runs WindowOptions::take over a table of command lines and compares the parsed size, the flags
 * and what is left of the arguments. On success take removes its own options from the vector it is
 * given and leaves the other arguments in order; on failure it reports the default 960x640 and
 * removes nothing.
 */
#include "framework/platform/WindowOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvplatform::WindowOptions;
using Arguments = std::vector<std::string>;

TEST(WindowOptionsTest, TheWindowOptionsLeaveTheGamesCommandLine)
{
    // Each case lists the input, the expected options and, in rest, the expected vector after the
    // call.
    struct Case {
        Arguments arguments;
        int width;
        int height;
        bool fullscreen;
        bool failed;
        Arguments rest;
    };
    // The limits are inclusive: 480x320 is accepted and 479x320 is refused. The width 99999999999
    // is beyond a 32-bit int, whose largest value is 2147483647, and must be refused, not wrapped.
    const std::vector<Case> cases = {
        {{"ashvale"}, 960, 640, false, false, {"ashvale"}},
        {{"ashvale", "--window", "1280x720"}, 1280, 720, false, false, {"ashvale"}},
        {{"ashvale", "--fullscreen", "--level", "3"}, 960, 640, true, false, {"ashvale", "--level", "3"}},
        {{"ashvale", "--level", "3", "--window", "1024x768", "--fullscreen"}, 1024, 768, true, false,
         {"ashvale", "--level", "3"}},
        {{"ashvale", "--window", "480x320"}, 480, 320, false, false, {"ashvale"}},
        // Too small, malformed, missing or absurd sizes are refused, and the command line stays.
        {{"ashvale", "--window", "479x320"}, 960, 640, false, true, {"ashvale", "--window", "479x320"}},
        {{"ashvale", "--window", "1280"}, 960, 640, false, true, {"ashvale", "--window", "1280"}},
        {{"ashvale", "--window", "x720"}, 960, 640, false, true, {"ashvale", "--window", "x720"}},
        {{"ashvale", "--window", "-1280x720"}, 960, 640, false, true, {"ashvale", "--window", "-1280x720"}},
        {{"ashvale", "--window", "1280x720px"}, 960, 640, false, true, {"ashvale", "--window", "1280x720px"}},
        {{"ashvale", "--window", "99999999999x720"}, 960, 640, false, true,
         {"ashvale", "--window", "99999999999x720"}},
        {{"ashvale", "--window"}, 960, 640, false, true, {"ashvale", "--window"}},
    };
    for (const Case& c : cases) {
        // take changes its argument, so it works on a copy and the case keeps the original for the
        // trace.
        Arguments arguments = c.arguments;
        const WindowOptions options = WindowOptions::take(arguments);
        // Names the command line in every failure message, since all cases share the same checks.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(c.width, options.width);
        EXPECT_EQ(c.height, options.height);
        EXPECT_EQ(c.fullscreen, options.fullscreen);
        EXPECT_EQ(c.failed, options.failed);
        // The error text is filled exactly when the parse failed.
        EXPECT_EQ(c.failed, !options.error.empty());
        EXPECT_EQ(c.rest, arguments);
    }
}

}  // namespace
