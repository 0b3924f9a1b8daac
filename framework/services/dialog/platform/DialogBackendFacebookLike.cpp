/*
 * Asks the player to visit the like page and stops asking once the like button has been pressed.
 * The init reads the texts and the address, restores the flag and fails if a text or the address
 * is empty. The flag lives in the user defaults, with the backend data as a second source, and
 * shouldShow consults the copy in memory.
 */
#include "framework/services/dialog/platform/DialogBackendFacebookLike.h"

#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvplatform {

void DialogBackendFacebookLike::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new DialogBackendFacebookLike(); });
}

bool DialogBackendFacebookLike::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                         const BackendData& backendData)
{
    readCommon(moduleIdentifier, backendData, "facebook.debug.logs", "facebook.title", "facebook.message");
    mDialogBackButton = FrameworkWrapper::getStringProperty("facebook.back.button", backendData, "");
    mDialogLikeButton = FrameworkWrapper::getStringProperty("facebook.like.button", backendData, "");
    mFacebookUrl = FrameworkWrapper::getStringProperty("facebook.like.url", backendData, "");
    // Runs before the texts are checked, so a flag from the backend data is saved even when this
    // init fails.
    mHasLikeButtonPressed = loadPreferencesData(backendData);
    std::vector<std::string> missing;
    requireText(mDialogTitle, "dialog title, use %@ to set a dialog title", "facebook.title", missing);
    requireText(mDialogMessage, "dialog message, use %@ to set a dialog message", "facebook.message", missing);
    requireText(mDialogBackButton, "back button text, use %@ to set the back button text", "facebook.back.button",
                missing);
    requireText(mDialogLikeButton, "like button text, use %@ to set the like button text", "facebook.like.button",
                missing);
    requireText(mFacebookUrl, "like url, use %@ to set the like url", "facebook.like.url", missing);
    return reportMissing(missing);
}

bool DialogBackendFacebookLike::loadPreferencesData(const BackendData& backendData)
{
    // The user defaults win. A flag found only in the backend data is copied over, so the next
    // start finds it here.
    if (kite::KTUserDefault::sharedUserDefault()->getBoolForKey(kHasLikedKey, false)) {
        return true;
    }
    if (FrameworkWrapper::getBooleanProperty("facebook.has.liked", backendData, false)) {
        savePreferencesData(true);
        return true;
    }
    return false;
}

void DialogBackendFacebookLike::savePreferencesData(bool hasLiked)
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    defaults->setBoolForKey(kHasLikedKey, hasLiked);
    defaults->flush();
}

std::string DialogBackendFacebookLike::getSetupDetails() const
{
    return "    Title: " + mDialogTitle + "\n    Message: " + mDialogMessage + "\n    Back Button: " +
           mDialogBackButton + "\n    Like Button: " + mDialogLikeButton + "\n    Like URL: " + mFacebookUrl + "\n";
}

bool DialogBackendFacebookLike::shouldShow(int64_t type) const
{
    // Type 2 shows the prompt even after a like; other types show it only until the button has
    // been pressed.
    return type == 2 || !mHasLikeButtonPressed;
}

void DialogBackendFacebookLike::onActionButtonClicked()
{
    // The press itself counts as the like, as no answer comes back from the page. The flag is
    // saved before the page opens, so leaving the game for it does not lose the flag, and further
    // presses skip the write.
    if (!mHasLikeButtonPressed) {
        mHasLikeButtonPressed = true;
        savePreferencesData(true);
    }
    qvutil::Framework::openURL(mFacebookUrl);
    report(qvutil::DialogManager::kButtonAction);
}

}  // namespace qvplatform
