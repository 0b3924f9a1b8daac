#ifndef QVINTERNAL_PLATFORM_URLOPENER_H
#define QVINTERNAL_PLATFORM_URLOPENER_H

#include <functional>
#include <string>

namespace qvinternal {

// Hands web and mail addresses to the desktop's opener (xdg-open, or the program named by
// ASHVALE_URL_OPENER), started directly with the address as its one argument, never through a
// shell. Our own pages in the bundle's "pages" folder are named "bundle:NAME.html" and opened as
// local files. Addresses of any other scheme are refused: an address may come from outside data.
class UrlOpener {
public:
    static constexpr const char* kBundlePageScheme = "bundle:";
    // The bundle's privacy policy and about page.
    static constexpr const char* kPrivacyPolicyPage = "bundle:privacy.html";
    static constexpr const char* kAboutPage = "bundle:about.html";

    // Whether a page opened, told once on the main queue: the opener started and ended without an
    // error (xdg-open ends with one on a desktop without a web browser).
    using Outcome = std::function<void(bool opened)>;

    // The file of a "bundle:NAME.html" address (a plain name of letters, digits, '-' and '_'),
    // empty for any other address or a page the bundle lacks.
    static std::string bundlePagePath(const std::string& address);
    // Opens a web, mail or bundle page address; false when it is refused or no opener starts.
    static bool openAddress(const std::string& address, Outcome outcome = nullptr);
    // Whether `url` is an http, https or mailto address without control characters.
    static bool isOpenable(const std::string& url);
    // Starts the opener and returns at once; the child is reaped in the background.
    static bool open(const std::string& url, Outcome outcome = nullptr);
    // Opens a page the program wrote itself, as a file address: an existing regular ".html" file
    // named by an absolute path. Never for a path taken from outside data.
    static bool openLocalPage(const std::string& path, Outcome outcome = nullptr);
    // Starts the opener and waits for it; its exit status, or -1 when it could not run.
    static int openAndWait(const std::string& url);
};

}  // namespace qvinternal

#endif
