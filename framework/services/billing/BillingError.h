#pragma once

#include <cstdint>

namespace qvutil {

// Why a purchase failed, as handed to the billing delegates.
enum BillingError : int32_t {
    BILLING_ERROR_USER_CANCELLED = 0,
    BILLING_ERROR_PAYMENT_NOT_ALLOWED = 2,
    BILLING_ERROR_ITEM_UNAVAILABLE = 3,
    BILLING_ERROR_CLIENT_INVALID = 4,
    BILLING_ERROR_UNKNOWN = 7,
};

}  // namespace qvutil
