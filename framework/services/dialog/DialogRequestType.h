#pragma once

#include <cstdint>

namespace qvutil {

// How insistently a dialog is asked for; each backend decides by it whether to show.
enum DialogRequestType : int32_t {
    DIALOG_REQUEST_AUTOMATIC = 0,
    DIALOG_REQUEST_UNLESS_DONE = 1,
    DIALOG_REQUEST_FORCED = 2,
};

}  // namespace qvutil
