#include <cstdlib>

#include <gtest/gtest.h>

// These tests run the game without a sound device: no OpenAL driver may open, so the sound
// engine falls back to its silent player, which keeps time on the engine's scheduler.
int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
