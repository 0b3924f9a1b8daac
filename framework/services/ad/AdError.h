#pragma once

#include <cstdint>

namespace qvutil {

// Why a banner could not be had; the banner backend reports 1 to 4.
using AdError = int32_t;

}  // namespace qvutil
