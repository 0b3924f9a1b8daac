#pragma once

namespace qvinternal {

// The more-games callback ids.
enum MoreGamesCallbacks {
    MOREGAMES_CALLBACK_PLAY_BUTTON_CLICKED = 0,
};

}  // namespace qvinternal
