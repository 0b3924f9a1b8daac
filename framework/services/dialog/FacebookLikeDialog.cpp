/*
 * Prepares the texts and the address of the like prompt and takes over the state of an old file.
 * updateBackendData() first renews the shared default strings, then stores those whose keys the
 * module lacks, and finally turns the old file into a backend key if that key is not set.
 */
#include "framework/services/dialog/FacebookLikeDialog.h"

#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvinternal {

const std::string FacebookLikeDialog::BACKEND_KEY_ENABLE_DEBUG_LOGS = "facebook.debug.logs";
const std::string FacebookLikeDialog::BACKEND_KEY_TITLE = "facebook.title";
const std::string FacebookLikeDialog::BACKEND_KEY_MESSAGE = "facebook.message";
const std::string FacebookLikeDialog::BACKEND_KEY_BACK_BUTTON = "facebook.back.button";
const std::string FacebookLikeDialog::BACKEND_KEY_LIKE_BUTTON = "facebook.like.button";
const std::string FacebookLikeDialog::BACKEND_KEY_LIKE_URL = "facebook.like.url";
const std::string FacebookLikeDialog::BACKEND_KEY_PROPERTY_HAS_LIKED = "facebook.has.liked";

// Shared by every module of this type and overwritten at each update, so they hold the texts of
// the latest one.
std::string FacebookLikeDialog::defaultTitle;
std::string FacebookLikeDialog::defaultMessage;
std::string FacebookLikeDialog::defaultBackButton;
std::string FacebookLikeDialog::defaultLikeButton;
std::string FacebookLikeDialog::defaultLikeUrl;

FacebookLikeDialog::FacebookLikeDialog(const std::string& moduleIdentifier, const std::string& backendType,
                                       DialogConnector* connector)
    : DialogDecorator(moduleIdentifier, backendType, connector)
{
}

void FacebookLikeDialog::generateDefaultValues()
{
    defaultTitle = qvutil::Language::getString("T_FACEBOOK_LIKE_HEADER");
    defaultMessage = qvutil::Language::getString("T_FACEBOOK_LIKE_TEXT");
    defaultBackButton = qvutil::Language::getString("T_FACEBOOK_LIKE_LATER");
    defaultLikeButton = qvutil::Language::getString("T_FACEBOOK_LIKE_YES");
    defaultLikeUrl = kLikeUrl;
}

void FacebookLikeDialog::updateBackendData()
{
    generateDefaultValues();
    // Taken before the defaults are stored, so the tests below see what was set beforehand.
    const BackendData copy = qvutil::DialogManager::sharedInstance()->getBackendData(moduleIdentifier);
    fillMissing(copy, {{BACKEND_KEY_TITLE, defaultTitle},
                       {BACKEND_KEY_MESSAGE, defaultMessage},
                       {BACKEND_KEY_BACK_BUTTON, defaultBackButton},
                       {BACKEND_KEY_LIKE_BUTTON, defaultLikeButton},
                       {BACKEND_KEY_LIKE_URL, defaultLikeUrl}});
    unsigned char bytes[5];
    // The order matters: takeOldStateFile deletes the file, so it runs only when the key is unset.
    // Only the fifth byte counts; a file of four bytes leaves it 0, and nothing is stored.
    if (copy.count(BACKEND_KEY_PROPERTY_HAS_LIKED) == 0 && takeOldStateFile(kOldStateFile, bytes, sizeof(bytes)) &&
        bytes[4] != 0) {
        store(BACKEND_KEY_PROPERTY_HAS_LIKED, "1");
    }
}

}  // namespace qvinternal
