#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// These tests run the game without a sound device: no OpenAL driver may open, so the sound
// engine falls back to its silent player, which keeps time on the engine's scheduler.
int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    // The music volume comes from the player profile, which reads its files from here.
    char pattern[] = "/tmp/ashvale-sound-XXXXXX";
    const std::string root = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(root);
    return result;
}
