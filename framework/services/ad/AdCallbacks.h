#pragma once

namespace qvinternal {

// The banner ad callback ids; only the failure carries an argument, its code as decimal text.
enum AdCallbacks {
    AD_CALLBACK_RECEIVED = 0,
    AD_CALLBACK_FAILED = 1,
    AD_CALLBACK_PRESENT = 2,
    AD_CALLBACK_DISMISSED = 3,
    AD_CALLBACK_LEAVE_APPLICATION = 4,
    AD_CALLBACK_REMOVE_AD_BUTTON_PRESSED = 5,
};

}  // namespace qvinternal
