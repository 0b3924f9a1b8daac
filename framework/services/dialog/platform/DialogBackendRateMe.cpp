/*
 * Decides when to ask the player for a rating and remembers the answer. The state is a rated flag,
 * the time of the next prompt and an index into a sorted list of waits; it is loaded during init
 * and saved after each change. "Later" moves to the next wait, while "rate now" sets the flag and
 * opens the store address. The waits must be parsed before the state is loaded, because a first
 * start already schedules a prompt from them.
 */
#include "framework/services/dialog/platform/DialogBackendRateMe.h"

#include "engine/base/KTTime.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/dialog/DialogManager.h"

#include <algorithm>
#include <cctype>

namespace qvplatform {

namespace {

// The store's pages of an application; opened in the browser on this platform.
const char* const kReviewPage =
    "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=";
// Both addresses end where the identifier belongs, so the init simply appends it: 123 gives an
// address ending in "id123".
const char* const kApplicationPage = "https://itunes.apple.com/app/id";

// The leading decimal digits of a text, 0 without any.
int64_t leadingNumber(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            break;
        }
        value = value * 10 + (c - '0');
        // Checked after each digit, so the value never exceeds INT32_MAX before the next
        // multiplication and the 64-bit arithmetic cannot overflow, however long the text is.
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return value;
}

}  // namespace

void DialogBackendRateMe::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new DialogBackendRateMe(); });
}

std::vector<int64_t> DialogBackendRateMe::parseTimeouts(const BackendData& backendData)
{
    auto found = backendData.find("rateme.timeout");
    if (found == backendData.end()) {
        // Seconds, unlike the setting: 15 minutes, then 1, 3 and 7 days.
        return {900, 86400, 259200, 604800};
    }
    std::vector<int64_t> timeouts;
    const std::string& text = found->second;
    size_t start = 0;
    // Each part between semicolons adds one entry, even an empty one: "1440;15" ends up as {900,
    // 86400} after sorting, and "15;" as {0, 900}. The list thus never comes back empty, which
    // updateNextNotificationTime relies on.
    while (true) {
        const size_t end = text.find(';', start);
        // Minutes to seconds in 64 bits: large settings must not wrap into the past.
        timeouts.push_back(leadingNumber(text.substr(start, end - start)) * 60);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The index moves upward only, so ascending order is what makes the waits grow.
    std::sort(timeouts.begin(), timeouts.end());
    return timeouts;
}

double DialogBackendRateMe::currentTime()
{
    kite::kt_timeval now{};
    kite::KTTime::gettimeofdayKite(&now, nullptr);
    return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

bool DialogBackendRateMe::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                   const BackendData& backendData)
{
    readCommon(moduleIdentifier, backendData, "rateme.debug.logs", "rateme.title", "rateme.message");
    mRateNowButton = FrameworkWrapper::getStringProperty("rateme.rate.button", backendData, "");
    mRateLaterButton = FrameworkWrapper::getStringProperty("rateme.later.button", backendData, "");
    mRateMeUrl = FrameworkWrapper::getStringProperty("rateme.url", backendData, "");
    mTimeouts = parseTimeouts(backendData);
    const std::string application =
        FrameworkWrapper::getStringProperty("rateme.application.identifier", backendData, "");
    // An explicit address wins; the identifier only serves to build one when there is none. The
    // version check picks the review page for systems before 7.0.
    if (mRateMeUrl.empty() && !application.empty()) {
        mRateMeUrl = (FrameworkWrapper_compareSDKVersion("7.0") < 0 ? kReviewPage : kApplicationPage) + application;
    }
    loadPreferencesData(backendData);
    std::vector<std::string> missing;
    requireText(mDialogTitle, "dialog title, use %@ to set a dialog title", "rateme.title", missing);
    requireText(mDialogMessage, "dialog message, use %@ to set a dialog message", "rateme.message", missing);
    requireText(mRateLaterButton, "rate later button text, use %@ to set the rate later button text",
                "rateme.later.button", missing);
    requireText(mRateNowButton, "rate now button text, use %@ to set the rate now button text", "rateme.rate.button",
                missing);
    // With all texts present, a missing address counts as a choice to switch the prompt off: a
    // debug line instead of an error. If a text is missing too, the address joins the error report
    // below.
    if (missing.empty() && mRateMeUrl.empty()) {
        mOffByConfiguration = true;
        FrameworkWrapper::logDebug(std::string(getClassTag()) + "(" + mModuleIdentifier +
                                   "): no store address (rateme.url, rateme.application.identifier); the prompt is off");
        return false;
    }
    requireText(mRateMeUrl, "application identifier, use %@ to set an url", "rateme.application.identifier",
                missing);
    return reportMissing(missing);
}

void DialogBackendRateMe::loadPreferencesData(const BackendData& backendData)
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    mHasRated = defaults->getBoolForKey(kHasRatedKey, false);
    mNextNotificationTime = defaults->getDoubleForKey(kNextNotificationTimeKey, 0.0);
    mTimeoutIndex = defaults->getIntegerForKey(kTimeoutIndexKey, 0);
    // All three at their defaults means nothing has been saved yet, so the backend data are asked,
    // including a state that RateMeDialog took from its old file.
    if (!mHasRated && mTimeoutIndex == 0 && mNextNotificationTime == 0.0) {
        mHasRated = FrameworkWrapper::getBooleanProperty("rateme.has.rated", backendData, false);
        mTimeoutIndex = FrameworkWrapper::getIntegerProperty("rateme.timeout.index", backendData, -1);
        mNextNotificationTime =
            static_cast<double>(FrameworkWrapper::getLongProperty("rateme.next.notification.time", backendData, 0));
        if (mHasRated || mTimeoutIndex != 0 || mNextNotificationTime != 0.0) {
            savePreferencesData();
        }
    }
    // No prompt has been scheduled yet. Starting from -1 makes the update below pick the first
    // wait: with the default list and a current time of 1000, the index becomes 0 and the next
    // time 1900. Later starts find a time other than 0 and leave the schedule alone.
    if (mNextNotificationTime == 0.0 && mTimeoutIndex <= 0) {
        mTimeoutIndex = -1;
        updateNextNotificationTime();
        savePreferencesData();
    }
}

void DialogBackendRateMe::savePreferencesData() const
{
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    defaults->setBoolForKey(kHasRatedKey, mHasRated);
    defaults->setDoubleForKey(kNextNotificationTimeKey, mNextNotificationTime);
    defaults->setIntegerForKey(kTimeoutIndexKey, static_cast<int>(mTimeoutIndex));
    defaults->flush();
}

void DialogBackendRateMe::updateNextNotificationTime()
{
    // Steps forward and stays on the last entry: with the four default waits the index goes 0, 1,
    // 2, 3, 3, so the prompt then returns every 7 days at the earliest. The clamp also catches a
    // saved index from a longer list.
    ++mTimeoutIndex;
    if (mTimeoutIndex >= static_cast<int64_t>(mTimeouts.size())) {
        mTimeoutIndex = static_cast<int64_t>(mTimeouts.size()) - 1;
    }
    mNextNotificationTime = currentTime() + static_cast<double>(mTimeouts[static_cast<size_t>(mTimeoutIndex)]);
}

std::string DialogBackendRateMe::getSetupDetails() const
{
    return "    Title: " + mDialogTitle + "\n    Message: " + mDialogMessage + "\n    Rate Later Button: " +
           mRateLaterButton + "\n    Rate Now Button: " + mRateNowButton + "\n    RateMe URL: " + mRateMeUrl + "\n";
}

bool DialogBackendRateMe::shouldShow(int64_t type) const
{
    if (type == qvutil::DIALOG_REQUEST_AUTOMATIC) {
        // An automatic request needs both an unrated game and an elapsed wait; the type below
        // ignores the wait, and other types show the prompt even after a rating.
        return !mHasRated && currentTime() >= mNextNotificationTime;
    }
    if (type == qvutil::DIALOG_REQUEST_UNLESS_DONE) {
        return !mHasRated;
    }
    return true;
}

void DialogBackendRateMe::onActionButtonClicked()
{
    // Saved before the report and before the store opens, so the flag holds even if the player
    // does not come back to the game. Pressing the button is what counts, not an actual rating.
    mHasRated = true;
    savePreferencesData();
    report(qvutil::DialogManager::kButtonAction);
    qvutil::Framework::openURL(mRateMeUrl);
}

void DialogBackendRateMe::onCancelButtonClicked()
{
    // The new wait counts from this press, not from the showing, and is saved before the listeners
    // hear of the button.
    updateNextNotificationTime();
    savePreferencesData();
    report(qvutil::DialogManager::kButtonBack);
}

}  // namespace qvplatform
