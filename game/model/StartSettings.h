#ifndef ASHVALE_MODEL_STARTSETTINGS_H
#define ASHVALE_MODEL_STARTSETTINGS_H

#include <cstdint>
#include <string>

#include "game/model/GameMode.h"

namespace ashvale {

class DataReader;
class DataWriter;

// The settings a match was started with; copied into the game scene and stored in its save game.
struct StartSettings {
    GameMode gameMode = GAME_MODE_CAMPAIGN;
    // Set by the level popup when it offered its multiplayer settings; kept, not read by the match.
    int32_t settingsFlag = 0;
    // 1 German, 2 Soviet: the side of this faction moves first. 0 means no choice.
    int32_t faction = 0;
    // Start gold of both sides in pass-and-play.
    int32_t startGold = 0;
    // Travels with the settings; never saved.
    std::string label;
    // The online match a rematch repeats; empty when none. Never saved.
    std::string rematchMatchId;

    void write(DataWriter* stream, int version) const;
    // Reads nothing for versions below 4.
    void read(DataReader* stream, int version);
};

} // namespace ashvale

#endif
