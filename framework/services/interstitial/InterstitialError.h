#pragma once

#include <cstdint>

namespace qvutil {

// Why an interstitial request failed.
enum InterstitialError : int32_t {
    INTERSTITIAL_ERROR_TIMEOUT = 0,
    INTERSTITIAL_ERROR_NO_FILL = 1,
    INTERSTITIAL_ERROR_INVALID_REQUEST = 2,
    INTERSTITIAL_ERROR_NOT_AVAILABLE = 3,
};

}  // namespace qvutil
