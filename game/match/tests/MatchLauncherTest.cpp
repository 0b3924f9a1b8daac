/*
 * Feeds MatchLauncher::levelFromArguments a table of command lines and checks the number it
 * returns for each: the default level without an option, the level given, or -1 for arguments it
 * does not accept.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/match/MatchLauncher.h"

namespace ashvale {
namespace {

TEST(MatchLauncherTest, TheLevelComesFromTheArguments)
{
    struct Case {
        std::vector<const char*> arguments;
        int level;
    };
    const Case cases[] = {
        {{"ashvale"}, MatchLauncher::kDefaultLevel},
        {{"ashvale", "--level", "17700"}, 17700},
        {{"ashvale", "--level", "0"}, 0},
        {{"ashvale", "--level"}, -1},
        {{"ashvale", "--level", "12x"}, -1},
        {{"ashvale", "--level", ""}, -1},
        {{"ashvale", "--level", "-3"}, -1},
        {{"ashvale", "--level", "99999999999"}, -1},
        {{"ashvale", "--map", "7"}, -1},
        {{"ashvale", "--level", "7", "extra"}, -1},
    };
    for (const Case& item : cases) {
        // The program name counts too, so "--level" without a value goes in as 2 arguments.
        EXPECT_EQ(MatchLauncher::levelFromArguments(static_cast<int>(item.arguments.size()), item.arguments.data()),
                  item.level)
            << item.arguments.size() << " arguments";
    }
}

} // namespace
} // namespace ashvale
