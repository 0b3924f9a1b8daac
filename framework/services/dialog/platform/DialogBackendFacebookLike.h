/*
 * Declares the alert backend that keeps a persistent flag for its like button.
 */
#pragma once

#include "framework/services/dialog/platform/DialogBackendAlert.h"

namespace qvplatform {

// The like-page prompt: opens the game's page on the social network and remembers the like.
class DialogBackendFacebookLike : public DialogBackendAlert {
public:
    static constexpr const char* kClassName = "DialogBackendFacebookLike";
    // The flag is stored under this name between starts; renaming it would make saved likes go
    // unnoticed.
    static constexpr const char* kHasLikedKey = "dialog.facebook.has.liked";
    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;

    // Returns the flag without setting mHasLikeButtonPressed; the init assigns the result.
    bool loadPreferencesData(const BackendData& backendData);
    void savePreferencesData(bool hasLiked);

protected:
    // Used as the prefix of log lines; it is shorter than kClassName, the name used for
    // registration.
    const char* getClassTag() const override { return "DialogBackendFacebook"; }
    std::string getBackButton() const override { return mDialogBackButton; }
    std::string getActionButton() const override { return mDialogLikeButton; }
    std::string getSetupDetails() const override;
    bool shouldShow(int64_t type) const override;
    void onActionButtonClicked() override;

private:
    // The copy in memory that shouldShow reads; a press updates it along with the user defaults.
    bool mHasLikeButtonPressed = false;
    std::string mDialogBackButton;
    std::string mDialogLikeButton;
    std::string mFacebookUrl;
};

}  // namespace qvplatform
