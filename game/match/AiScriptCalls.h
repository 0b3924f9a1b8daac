#ifndef ASHVALE_MATCH_AISCRIPTCALLS_H
#define ASHVALE_MATCH_AISCRIPTCALLS_H

namespace ashvale {

class AiPlayer;
class Player;

// What mission scripts may ask of the computer opponent, by player index as the scripts name
// players. The script bindings call these.
class AiScriptCalls {
public:
    // A squad's script target; a computer player's squad takes it at once, and the player keeps
    // it to set again at the next turn start of another player.
    static bool setTargetTile(int playerIndex, int squadId, int x, int y);
    // At the squad's next pass while its side is on turn, else at once; false for a human side.
    static bool changeSquadState(int playerIndex, int squadId, int stateId);
    // The squad's guard area; a column or row below 1 is ignored.
    static bool setGuardArea(int playerIndex, int squadId, int x, int y, int radius);

private:
    static Player* playerAt(int index);
};

} // namespace ashvale

#endif
