#pragma once

namespace qvutil {

// The values of the turn-based multiplayer service. They come from the backend and are passed
// through as integers; the names give the meanings the game acts on.
class MultiplayerTypes {
public:
    enum TurnbasedGameState {
        // Not a playable match.
        GAME_STATE_INVALID = 0,
        // Over; lost when the local player's participant state is PARTICIPANT_STATE_LOST.
        GAME_STATE_ENDED = 1,
        // Completed; opened only to show its end.
        GAME_STATE_COMPLETED = 2,
        // Over; lost when the local player's participant state is PARTICIPANT_STATE_LOST_COMPLETED.
        GAME_STATE_OVER = 3,
        GAME_STATE_LOCAL_TURN = 4,
        GAME_STATE_REMOTE_TURN = 5,
    };

    enum TurnbasedMatchResult {
        MATCH_RESULT_LOST = 1,
        MATCH_RESULT_DRAWN = 2,
        MATCH_RESULT_WON = 3,
    };

    // Participant states, plain integers as getParticipantState answers them.
    static constexpr int PARTICIPANT_STATE_LEFT = 3;
    static constexpr int PARTICIPANT_STATE_LOST = 4;
    static constexpr int PARTICIPANT_STATE_WON = 5;
    static constexpr int PARTICIPANT_STATE_LOST_COMPLETED = 6;
    // No backend can tell: no module, the manager not initialised, or the no-op backend.
    static constexpr int PARTICIPANT_STATE_UNKNOWN = 7;
    static constexpr int PARTICIPANT_STATE_DRAWN = 8;
};

}  // namespace qvutil
