#pragma once

namespace qvinternal {

// The callback ids of the in-app purchase service's answers, with their argument texts.
enum BillingCallbacks {
    // itemId, quantity
    BILLING_CALLBACK_PURCHASE_SUCCESS = 0,
    // itemId, error code
    BILLING_CALLBACK_PURCHASE_FAILURE = 1,
    // itemId, quantity
    BILLING_CALLBACK_PURCHASE_RESTORED = 2,
    BILLING_CALLBACK_RESTORE_FINISHED = 3,
    // "1" or "0"
    BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE = 4,
    BILLING_CALLBACK_ITEM_INFORMATION_COMPLETE = 5,
    // itemId, title, price
    BILLING_CALLBACK_ITEM_INFORMATION = 6,
};

}  // namespace qvinternal
