#ifndef ASHVALE_MATCH_ENDTURNQUESTION_H
#define ASHVALE_MATCH_ENDTURNQUESTION_H

namespace ashvale {

class Player;

// Ending a turn while units could still move or attack asks first, once a turn; the player's
// setting ("match.ask.idle.units" in the framework's settings, on unless set to "no") turns the
// question off.
class EndTurnQuestion {
public:
    static constexpr const char* kSetting = "match.ask.idle.units";

    static bool isOn();
    static void setOn(bool on);
    // The units of `player` on the map that could still act this turn: alive, not a building,
    // with an action left and either able to move (fuel where they use it) or an enemy in range.
    static int unitsThatCanAct(Player* player);
};

} // namespace ashvale

#endif
