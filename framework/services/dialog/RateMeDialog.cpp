/*
 * Prepares the backend data of the rate-me prompt: it offers localized fallback texts and then
 * moves the state of the old binary file into the new stores. The file is decoded by readOldState
 * and written both to the backend data and, if they are still blank, to the user defaults.
 * DialogBackendRateMe::loadPreferencesData reads the user defaults first and falls back to the
 * backend data.
 */
#include "framework/services/dialog/RateMeDialog.h"

#include "engine/platform/KTUserDefault.h"
#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/platform/DialogBackendRateMe.h"

namespace qvinternal {

const std::string RateMeDialog::BACKEND_KEY_ENABLE_DEBUG_LOGS = "rateme.debug.logs";
const std::string RateMeDialog::BACKEND_KEY_TITLE = "rateme.title";
const std::string RateMeDialog::BACKEND_KEY_MESSAGE = "rateme.message";
const std::string RateMeDialog::BACKEND_KEY_RATE_NOW_BUTTON = "rateme.rate.button";
const std::string RateMeDialog::BACKEND_KEY_RATE_LATER_BUTTON = "rateme.later.button";
const std::string RateMeDialog::BACKEND_KEY_APPLICATION_ID = "rateme.application.identifier";
const std::string RateMeDialog::BACKEND_KEY_RATE_URL = "rateme.url";
const std::string RateMeDialog::BACKEND_KEY_RATE_TIMEOUT = "rateme.timeout";
const std::string RateMeDialog::BACKEND_KEY_PROPERTY_HAS_RATED = "rateme.has.rated";
const std::string RateMeDialog::BACKEND_KEY_PROPERTY_TIMEOUT_INDEX = "rateme.timeout.index";
const std::string RateMeDialog::BACKEND_KEY_PROPERTY_NEXT_NOTIFICATION_TIME = "rateme.next.notification.time";

std::string RateMeDialog::defaultTitle;
std::string RateMeDialog::defaultMessage;
std::string RateMeDialog::defaultRateNowButton;
std::string RateMeDialog::defaultRateLaterButton;

RateMeDialog::RateMeDialog(const std::string& moduleIdentifier, const std::string& backendType,
                           DialogConnector* connector)
    : DialogDecorator(moduleIdentifier, backendType, connector)
{
}

void RateMeDialog::generateDefaultValues()
{
    defaultTitle = qvutil::Language::getString("T_RATING_HEADER");
    defaultMessage = qvutil::Language::getString("T_RATING_TEXT");
    defaultRateNowButton = qvutil::Language::getString("T_RATING_YES");
    defaultRateLaterButton = qvutil::Language::getString("T_RATING_LATER");
}

// Layout: byte 4 is the rated flag, bytes 5 to 12 the time and bytes 13 to 16 the index; bytes 0
// to 3 are not looked at. The caller has to pass at least 17 bytes.
RateMeDialog::OldState RateMeDialog::readOldState(const unsigned char* bytes)
{
    OldState state;
    state.hasRated = bytes[4] != 0;
    uint64_t time = 0;
    // Goes from the highest byte down, which makes the result independent of the machine's byte
    // order. With bytes[5] = 0x10, bytes[6] = 0x0E and zeros after them, the time is 0x0E10 =
    // 3600.
    for (int i = 7; i >= 0; --i) {
        time = (time << 8) | bytes[5 + i];
    }
    uint32_t index = 0;
    for (int i = 3; i >= 0; --i) {
        index = (index << 8) | bytes[13 + i];
    }
    state.nextNotificationTime = static_cast<int64_t>(time);
    state.timeoutIndex = static_cast<int32_t>(index);
    return state;
}

void RateMeDialog::updateBackendData()
{
    generateDefaultValues();
    const BackendData copy = qvutil::DialogManager::sharedInstance()->getBackendData(moduleIdentifier);
    fillMissing(copy, {{BACKEND_KEY_TITLE, defaultTitle},
                       {BACKEND_KEY_MESSAGE, defaultMessage},
                       {BACKEND_KEY_RATE_NOW_BUTTON, defaultRateNowButton},
                       {BACKEND_KEY_RATE_LATER_BUTTON, defaultRateLaterButton}});
    // A rated entry, whatever its value, means the backend data hold a state already; the old file
    // is then left alone.
    if (copy.count(BACKEND_KEY_PROPERTY_HAS_RATED) != 0) {
        return;
    }
    unsigned char bytes[17];
    if (!takeOldStateFile(kOldStateFile, bytes, sizeof(bytes))) {
        return;
    }
    const OldState state = readOldState(bytes);
    // An all-zero state says nothing beyond the defaults, so nothing is stored for it.
    if (!state.hasRated && state.nextNotificationTime == 0 && state.timeoutIndex == 0) {
        return;
    }
    store(BACKEND_KEY_PROPERTY_HAS_RATED, state.hasRated ? "1" : "0");
    store(BACKEND_KEY_PROPERTY_NEXT_NOTIFICATION_TIME, std::to_string(state.nextNotificationTime));
    store(BACKEND_KEY_PROPERTY_TIMEOUT_INDEX, std::to_string(state.timeoutIndex));
    // The file is gone now; the backend data alone would lose the state whenever the backend does
    // not start, so it goes into the user defaults too, unless they hold a state already.
    using qvplatform::DialogBackendRateMe;
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    // The three values are checked together, because a single one that differs from its default
    // shows that a newer state exists, and mixing it with old values would corrupt the schedule.
    if (!defaults->getBoolForKey(DialogBackendRateMe::kHasRatedKey, false) &&
        defaults->getIntegerForKey(DialogBackendRateMe::kTimeoutIndexKey, 0) == 0 &&
        defaults->getDoubleForKey(DialogBackendRateMe::kNextNotificationTimeKey, 0.0) == 0.0) {
        defaults->setBoolForKey(DialogBackendRateMe::kHasRatedKey, state.hasRated);
        defaults->setDoubleForKey(DialogBackendRateMe::kNextNotificationTimeKey,
                                  static_cast<double>(state.nextNotificationTime));
        defaults->setIntegerForKey(DialogBackendRateMe::kTimeoutIndexKey, state.timeoutIndex);
        defaults->flush();
    }
}

}  // namespace qvinternal
