#pragma once

#include "framework/services/dialog/platform/DialogBackendAlert.h"

#include <vector>

namespace qvplatform {

// The rate-me prompt on a schedule: automatic requests show once the next notification time has
// come; every "later" moves on to the next interval (the last one repeats), rating ends the prompts.
class DialogBackendRateMe : public DialogBackendAlert {
public:
    static constexpr const char* kClassName = "DialogBackendRateMe";
    static constexpr const char* kHasRatedKey = "dialog.rateme.has.rated";
    static constexpr const char* kNextNotificationTimeKey = "dialog.rateme.next.notification.time";
    static constexpr const char* kTimeoutIndexKey = "dialog.rateme.timeout.index";
    static void registerBackendClass();

    // Refuses without a store address (neither "rateme.url" nor "rateme.application.identifier"):
    // with every text present, that is the configuration leaving the prompt off, told in a debug
    // line only.
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    bool isOffByConfiguration() const override { return mOffByConfiguration; }

    // The schedule in seconds, ascending, from "rateme.timeout" (minutes separated by ";").
    static std::vector<int64_t> parseTimeouts(const BackendData& backendData);
    // Seconds since 1970 on the engine's wall clock.
    static double currentTime();

    void loadPreferencesData(const BackendData& backendData);
    void savePreferencesData() const;
    void updateNextNotificationTime();

    const std::vector<int64_t>& getTimeouts() const { return mTimeouts; }
    bool hasRated() const { return mHasRated; }
    int64_t getTimeoutIndex() const { return mTimeoutIndex; }
    double getNextNotificationTime() const { return mNextNotificationTime; }
    const std::string& getRateMeUrl() const { return mRateMeUrl; }

protected:
    const char* getClassTag() const override { return "DialogBackendRateme"; }
    std::string getBackButton() const override { return mRateLaterButton; }
    std::string getActionButton() const override { return mRateNowButton; }
    std::string getSetupDetails() const override;
    bool shouldShow(int64_t type) const override;
    void onActionButtonClicked() override;
    void onCancelButtonClicked() override;

private:
    std::string mRateNowButton;
    std::string mRateLaterButton;
    std::string mRateMeUrl;
    std::vector<int64_t> mTimeouts;
    bool mHasRated = false;
    int64_t mTimeoutIndex = 0;
    double mNextNotificationTime = 0.0;
    bool mOffByConfiguration = false;
};

}  // namespace qvplatform
