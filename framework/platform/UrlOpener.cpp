/*
 * Starts an external program on an address after checking it, and reports how that ended. Web and
 * mail addresses pass through spawnOpener(), which applies isOpenable(); local pages go to
 * spawnProgram() directly, so openLocalPage() has to make its own checks first. Both then reach
 * reap(), which waits on a background thread and sends the outcome to the main queue.
 * openAndWait() alone blocks its caller instead.
 */
#include "framework/platform/UrlOpener.h"

#include "engine/platform/KTFileUtils.h"

#include "framework/core/Log.h"
#include "framework/platform/MainQueue.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

extern char** environ;

namespace qvinternal {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Starts the opener for an address already checked.
pid_t spawnProgram(const std::string& url)
{
    const char* configured = getenv("ASHVALE_URL_OPENER");
    // An empty variable counts as unset. The value is one program name, not a command line, so
    // spaces in it do not separate arguments.
    std::string program = configured != nullptr && configured[0] != '\0' ? configured : "xdg-open";
    // A copy, because argv wants writable character pointers and `url` is const.
    std::string address = url;
    char* argv[] = {&program[0], &address[0], nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        qvutil::logError("Could not start " + program + " to open an address");
        return -1;
    }
    return child;
}

pid_t spawnOpener(const std::string& url)
{
    if (!UrlOpener::isOpenable(url)) {
        qvutil::logError("Refusing to open the address \"" + url + "\": only http, https and mailto are opened");
        return -1;
    }
    return spawnProgram(url);
}

// The path as the path part of a file address: bytes outside the unreserved set are escaped.
std::string fileAddress(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

int waitFor(pid_t child)
{
    int status = 0;
    // A child ended by a signal has no exit status and counts as -1, which reap() reports as not
    // opened.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void tell(const UrlOpener::Outcome& outcome, bool opened)
{
    if (outcome) {
        // Queued rather than called, because reap() gets here from its background thread.
        qvplatform::MainQueue::async([outcome, opened] { outcome(opened); });
    }
}

// The child is reaped in the background; the outcome follows its exit status.
bool reap(pid_t child, UrlOpener::Outcome outcome)
{
    if (child < 0) {
        tell(outcome, false);
        return false;
    }
    // Everything is captured by value, as the detached thread outlives this call. It runs even
    // without an outcome, or the ended child would stay a zombie. True therefore means only that
    // the opener started.
    std::thread([child, outcome]() { tell(outcome, waitFor(child) == 0); }).detach();
    return true;
}

}  // namespace

bool UrlOpener::isOpenable(const std::string& url)
{
    for (char c : url) {
        if (std::iscntrl(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") || startsWithNoCase(url, "mailto:");
}

bool UrlOpener::open(const std::string& url, Outcome outcome)
{
    return reap(spawnOpener(url), std::move(outcome));
}

std::string UrlOpener::bundlePagePath(const std::string& address)
{
    const std::string scheme(kBundlePageScheme);
    const std::string suffix(".html");
    // The length test refuses "bundle:.html", which has no name, and keeps the subtraction on the
    // next line from wrapping below zero.
    if (address.compare(0, scheme.size(), scheme) != 0 || address.size() <= scheme.size() + suffix.size() ||
        address.compare(address.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    // "bundle:about.html" has 17 characters, so the name is the 17 - 7 - 5 = 5 from position 7,
    // "about".
    const std::string name = address.substr(scheme.size(), address.size() - scheme.size() - suffix.size());
    for (char c : name) {
        // Neither '/' nor '.' passes, so a name cannot lead out of the pages folder.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return "";
        }
    }
    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    const std::string path = fileUtils->fullPathForFilename(("pages/" + name + suffix).c_str());
    return fileUtils->isFileExist(path) ? path : "";
}

bool UrlOpener::openAddress(const std::string& address, Outcome outcome)
{
    // The scheme is matched by case here: "Bundle:about.html" goes on to open(), which refuses it.
    if (address.compare(0, std::string(kBundlePageScheme).size(), kBundlePageScheme) != 0) {
        return open(address, std::move(outcome));
    }
    const std::string path = bundlePagePath(address);
    if (path.empty()) {
        qvutil::logError("Refusing to open the page \"" + address + "\": the bundle has no such page");
        // A refusal here never reaches reap(), so the outcome has to be told on this path too.
        tell(outcome, false);
        return false;
    }
    return openLocalPage(path, std::move(outcome));
}

bool UrlOpener::openLocalPage(const std::string& path, Outcome outcome)
{
    std::error_code error;
    const std::filesystem::path page(path);
    // The error_code overload gives false for a path that cannot be examined, where the other one
    // would throw.
    if (!page.is_absolute() || page.extension() != ".html" || !std::filesystem::is_regular_file(page, error)) {
        qvutil::logError("Refusing to open the page \"" + path + "\": only existing .html files are opened");
        tell(outcome, false);
        return false;
    }
    return reap(spawnProgram(fileAddress(path)), std::move(outcome));
}

int UrlOpener::openAndWait(const std::string& url)
{
    pid_t child = spawnOpener(url);
    return child < 0 ? -1 : waitFor(child);
}

}  // namespace qvinternal
