#pragma once

#include "framework/services/moregames/MoreGamesBackend.h"

#include <string>

namespace qvplatform {

class MGViewController;

// The more-games backend of type "richmoregames": shows the downloaded start page ("index.html" in
// the folder "mg/" of the writable folder) with the continue button, and keeps the content current
// from the content server in the background. Backend data: "moregames.server.url", the server's
// address, which must be https (the content is downloaded, unpacked and opened).
class MoreGamesBackendRichMoreGames : public qvinternal::MoreGamesBackend {
public:
    static constexpr const char* kClassName = "MoreGamesBackendRichMoreGames";
    static constexpr const char* kType = "richmoregames";
    static constexpr const char* kServerKey = "moregames.server.url";
    // No default: the game has no content server of its own, so a module of this type needs its
    // server named in its backend data.
    static constexpr const char* kDefaultServer = "";
    // The user default holding the checksum of the content now unpacked.
    static constexpr const char* kChecksumKey = "mg_md5";

    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override {}
    void dispose() override;
    void displayMoreGames() override;

    // Reports the play button and removes the page on screen.
    static void onPlayButtonClicked(const std::string& moduleIdentifier);
    // The content folder, ending with "/".
    static std::string contentFolder();
    static std::string localIndexPath();
    // The copy of the start page that a display shows.
    static std::string localRenamedPath();
    // Whether the start page exists, making its copy when that is missing.
    static bool hasContent();
    // The page on screen, or null.
    static MGViewController* getViewController();

private:
    // Refreshes the content for the next display on the framework's worker thread.
    void startDownload();

    std::string moduleIdentifier_;
    std::string serverAddress;
};

}  // namespace qvplatform
