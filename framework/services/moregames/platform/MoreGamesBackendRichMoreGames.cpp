/*
 * Decides what a display request shows and keeps the downloaded content current. A request renews
 * the copy of the start page, puts the page on screen and then starts a download whose result
 * serves a later request. Without content no page appears: the download starts and the play button
 * is reported at once, so the game can go on. The page is shared by all modules of this backend,
 * and the play-button path is what removes it.
 */
#include "framework/services/moregames/platform/MoreGamesBackendRichMoreGames.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/WorkerThread.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/moregames/platform/MGViewController.h"
#include "framework/services/moregames/platform/MoreGamesManager.h"
#include "framework/services/moregames/platform/MoreGamesThread.h"

#include <filesystem>
#include <memory>

namespace qvplatform {

namespace {

namespace fs = std::filesystem;

// The one page on screen, held with a reference of its own from displayMoreGames until
// onPlayButtonClicked.
MGViewController* mgViewController = nullptr;

}  // namespace

void MoreGamesBackendRichMoreGames::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName,
                                                      []() { return new MoreGamesBackendRichMoreGames(); });
}

bool MoreGamesBackendRichMoreGames::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                             const BackendData& backendData)
{
    moduleIdentifier_ = moduleIdentifier;
    serverAddress = FrameworkWrapper::getStringProperty(kServerKey, backendData, kDefaultServer);
    // The paths appended later begin with a slash, so the address must not end with one. An
    // address of slashes alone becomes empty and is refused below.
    while (!serverAddress.empty() && serverAddress.back() == '/') {
        serverAddress.pop_back();
    }
    if (serverAddress.empty()) {
        FrameworkWrapper::logError("MoreGamesBackendRichMoreGames(" + moduleIdentifier + "): no content server is named in \"" +
                                   kServerKey + "\"");
        return false;
    }
    // Downloaded pages are unpacked and opened: they come over an authenticated connection only.
    if (serverAddress.compare(0, 8, "https://") != 0) {
        FrameworkWrapper::logError("MoreGamesBackendRichMoreGames(" + moduleIdentifier +
                                   "): the content server must be an https address, not \"" + serverAddress + "\"");
        return false;
    }
    return true;
}

void MoreGamesBackendRichMoreGames::dispose()
{
    moduleIdentifier_.clear();
}

std::string MoreGamesBackendRichMoreGames::contentFolder()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "mg/";
}

std::string MoreGamesBackendRichMoreGames::localIndexPath()
{
    return contentFolder() + "index.html";
}

std::string MoreGamesBackendRichMoreGames::localRenamedPath()
{
    // The question mark and the ampersand are part of the file's name on disk, not a query added
    // to it.
    return contentFolder() + "index?source=" + FrameworkWrapper_getPackageName() + "&.html";
}

bool MoreGamesBackendRichMoreGames::hasContent()
{
    std::error_code error;
    if (!fs::exists(localIndexPath(), error)) {
        return false;
    }
    // An existing copy is kept even when the start page is newer, which is why displayMoreGames
    // deletes it first.
    if (!fs::exists(localRenamedPath(), error)) {
        fs::copy_file(localIndexPath(), localRenamedPath(), error);
        if (error) {
            FrameworkWrapper::logError("ERROR COPYING INDEX.HTML");
        }
    }
    return fs::exists(localRenamedPath(), error);
}

MGViewController* MoreGamesBackendRichMoreGames::getViewController()
{
    return mgViewController;
}

void MoreGamesBackendRichMoreGames::displayMoreGames()
{
    std::error_code error;
    // The copy is deleted only while the start page exists to make a new one from; hasContent then
    // copies the current page, including one unpacked since the last display.
    if (fs::exists(localIndexPath(), error) && fs::exists(localRenamedPath(), error)) {
        fs::remove(localRenamedPath(), error);
        if (error) {
            FrameworkWrapper::logError("ERROR DELETING INDEX.HTML");
        }
    }
    if (!hasContent()) {
        startDownload();
        onPlayButtonClicked(moduleIdentifier_);
        return;
    }
    // A second request while the page is up changes nothing; the page keeps the identifier of the
    // module that opened it.
    if (mgViewController != nullptr) {
        return;
    }
    mgViewController = MGViewController::create();
    if (mgViewController == nullptr) {
        onPlayButtonClicked(moduleIdentifier_);
        return;
    }
    // create() returns an autoreleased page, so this reference keeps the static pointer valid;
    // onPlayButtonClicked gives it back.
    mgViewController->retain();
    mgViewController->setCallbackIdentifier(moduleIdentifier_);
    FrameworkWrapper::addSubView(mgViewController);
    startDownload();
}

void MoreGamesBackendRichMoreGames::startDownload()
{
    // The stored checksum is read before the work is queued, since the worker must not touch the
    // user defaults.
    const std::string stored = kite::KTUserDefault::sharedUserDefault()->getStringForKey(kChecksumKey, "");
    auto worker = std::make_shared<MoreGamesThread>(serverAddress, contentFolder(), stored);
    // The task captures the worker and not the backend. The worker holds copies of the address,
    // folder and checksum, so the task does not depend on the backend's lifetime.
    qvutil::WorkerThread::sharedInstance()->scheduleFunction([worker]() {
        // False covers both a failure and content that is already current; in either case the
        // stored checksum stays as it is.
        if (!worker->work()) {
            return;
        }
        // The user defaults belong to the main thread.
        const std::string checksum = worker->getChecksum();
        MainQueue::async([checksum]() {
            kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
            defaults->setStringForKey(kChecksumKey, checksum);
            defaults->flush();
        });
    });
}

void MoreGamesBackendRichMoreGames::onPlayButtonClicked(const std::string& moduleIdentifier)
{
    // Reporting comes first because the identifier may be a reference to the page's own member,
    // which the release below can destroy.
    MoreGamesManager::fireOnPlayButtonClicked(moduleIdentifier);
    if (mgViewController != nullptr) {
        mgViewController->removeFromParentAndCleanup(true);
        mgViewController->release();
        mgViewController = nullptr;
    }
}

}  // namespace qvplatform
