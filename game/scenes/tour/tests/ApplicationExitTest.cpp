#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/scenes/MainMenu.h"
#include "game/scenes/tour/tests/TourDriver.h"

namespace {
// Set in a child that ends by the exit alone: the game's tables are freed by the application's
// termination, which that way of ending skips, so only memory faults count there.
bool gSkipLeakCheck = false;
} // namespace

// Read by the leak checker as the process ends.
extern "C" int __lsan_is_turned_off()
{
    return gSkipLeakCheck ? 1 : 0;
}

namespace ashvale {
namespace tour {
namespace {

namespace fs = std::filesystem;

// Exit codes of the child process, beside the sanitizers' own.
constexpr int kNotStarted = 2;
constexpr int kFolderLeft = 3;

// Starts the application as the screen benchmarks do, lets it reach the main menu and ends the
// process: through the application's termination in the program's order, with its temporary
// folder removed (`terminate`), or by the process's exit alone, where the framework's singletons
// and the work they queue are released by the exit handlers (`home` is then the caller's).
[[noreturn]] void startAndExit(bool terminate, const std::string& home)
{
    auto* driver = new TourDriver(home, "", 1);
    const std::string used = driver->home();
    if (used.empty() || !driver->start() || driver->waitForScene<MainMenu>(600) == nullptr) {
        std::exit(kNotStarted);
    }
    if (terminate) {
        delete driver;
        std::exit(fs::exists(used) ? kFolderLeft : 0);
    }
    // The driver stays reachable for the exit handlers, which are what this case tests.
    [[maybe_unused]] static TourDriver* running;
    running = driver;
    gSkipLeakCheck = true;
    std::exit(0);
}

// The exit once freed the released services' backends into maps of other files already destroyed
// ("double free or corruption" after the screen benchmark's results); under the sanitizers such a
// fault makes the child abort, and a leak after the termination makes it fail.
TEST(ApplicationExit, EndsWithoutAFaultAndLeavesNoFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startAndExit(true, ""), ::testing::ExitedWithCode(0), "") << "terminated";

    // The child process leaves this folder behind; the test's home holds it.
    const char* testHome = std::getenv("HOME");
    const fs::path home = fs::path(testHome != nullptr ? testHome : fs::temp_directory_path()) / "application-exit";
    EXPECT_EXIT(startAndExit(false, home.string()), ::testing::ExitedWithCode(0), "") << "exit alone";
    std::error_code error;
    fs::remove_all(home, error);
}

} // namespace
} // namespace tour
} // namespace ashvale
