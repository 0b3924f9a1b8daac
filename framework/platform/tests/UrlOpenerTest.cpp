/*
 * Checks which addresses UrlOpener accepts and how it hands them to an external program. The
 * environment variable ASHVALE_URL_OPENER names that program, so the tests put a recording script
 * or a plain Unix command in its place and no browser starts. Results are read from the exit
 * status, from the script's record file, or from a callback that arrives through MainQueue::run().
 */
#include "framework/platform/UrlOpener.h"

#include "framework/platform/MainQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace qvinternal {
namespace {

TEST(UrlOpenerTest, OnlyWebAndMailAddressesAreOpenable)
{
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case, and an accepted scheme isn't enough: a line
    // break inside the address makes it unopenable.
    const Case cases[] = {
        {"https://example.org/a?b=c", true}, {"HTTP://example.org", true}, {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false}, {"--help", false},
        {"example.org", false},             {"https://a\nb", false},       {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlOpener::isOpenable(c.url), c.openable) << c.url;
    }
}

TEST(UrlOpenerTest, OpenerGetsTheAddressAsItsOnlyArgumentWithoutAShell)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-opener-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(&pattern[0]);
    std::filesystem::path script = folder / "opener";
    std::filesystem::path record = folder / "arguments";
    // The script writes its argument count and then each argument, every item followed by a bar,
    // because printf repeats its format until the arguments run out. One argument therefore gives
    // "1|", the address and "|".
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("ASHVALE_URL_OPENER", script.c_str(), 1);

    // A shell would split this at the space and the semicolon and run the command in the
    // parentheses, so the record equals the address only if it was passed on untouched.
    const std::string url = "https://example.org/?q=a b;$(touch x)&r='1'";
    EXPECT_EQ(UrlOpener::openAndWait(url), 0);
    std::ifstream in(record);
    std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments, "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));

    // A refused address gives -1, distinct from the 0 of an opener that ran and succeeded.
    EXPECT_EQ(UrlOpener::openAndWait("file:///etc/passwd"), -1);
    // Local pages: only existing .html files named by absolute paths.
    std::ofstream(folder / "page.html") << "<html></html>";
    // The first path lacks the .html ending, the second isn't absolute and the third names no
    // file.
    EXPECT_FALSE(UrlOpener::openLocalPage("/etc/passwd"));
    EXPECT_FALSE(UrlOpener::openLocalPage("page.html"));
    EXPECT_FALSE(UrlOpener::openLocalPage((folder / "missing.html").string()));
    EXPECT_TRUE(UrlOpener::openLocalPage((folder / "page.html").string()));
    // Later tests in this process would otherwise inherit a path to the deleted script.
    unsetenv("ASHVALE_URL_OPENER");
    std::filesystem::remove_all(folder);
}

TEST(UrlOpenerTest, BundlePagesArePlainNamesOfTheBundlesPagesFolder)
{
    const std::string privacy = UrlOpener::bundlePagePath(UrlOpener::kPrivacyPolicyPage);
    // Only the tail is compared, because the folder in front of it depends on where the bundle
    // lies.
    EXPECT_EQ("/pages/privacy.html", privacy.substr(privacy.size() - std::string("/pages/privacy.html").size()));
    EXPECT_TRUE(std::filesystem::path(privacy).is_absolute());
    EXPECT_FALSE(UrlOpener::bundlePagePath(UrlOpener::kAboutPage).empty());
    // After "bundle:" only the name of an existing page passes: a parent step, a subfolder, a bare
    // extension, a missing extension, an absent page and a query are each refused, as are other
    // schemes.
    for (const char* refused : {"bundle:../privacy.html", "bundle:pages/privacy.html", "bundle:.html", "bundle:privacy",
                                "bundle:missing.html", "bundle:privacy.html?x=1", "https://example.org/privacy.html",
                                "file:///etc/passwd"}) {
        EXPECT_EQ("", UrlOpener::bundlePagePath(refused)) << refused;
    }
    EXPECT_FALSE(UrlOpener::openAddress("bundle:../../etc/passwd.html"));
}

}  // namespace
// Whether a page opened is told once on the main queue: the opener's exit status, and no for an
// address refused before any opener starts.
TEST(UrlOpenerTest, TheOutcomeFollowsTheOpenersExitStatus)
{
    // The commands true and false exit with 0 and 1. The last two cases pair a succeeding opener
    // with a refused address, so their failure can't come from the exit status.
    const struct {
        const char* opener;
        const char* address;
        bool opened;
    } cases[] = {{"true", "https://example.org", true},
                 {"false", "https://example.org", false},
                 {"true", "file:///etc/passwd", false},
                 {"true", "bundle:missing.html", false}};
    for (const auto& c : cases) {
        setenv("ASHVALE_URL_OPENER", c.opener, 1);
        int told = 0;
        // Starts as the opposite of the expected value, so a callback that never ran can't pass
        // for a right answer.
        bool opened = !c.opened;
        UrlOpener::openAddress(c.address, [&](bool result) {
            ++told;
            opened = result;
        });
        // The opener's process ends on its own; the queue hears of it then.
        for (int turn = 0; turn < 1000000 && told == 0; ++turn) {
            qvplatform::MainQueue::run();
            std::this_thread::yield();
        }
        // One more run after the first answer gives a repeated callback the chance to show up in
        // the count.
        qvplatform::MainQueue::run();
        EXPECT_EQ(1, told) << c.opener << " " << c.address;
        EXPECT_EQ(c.opened, opened) << c.opener << " " << c.address;
    }
    unsetenv("ASHVALE_URL_OPENER");
}

}  // namespace qvinternal
