#ifndef ASHVALE_MATCH_HUMANPLAYER_H
#define ASHVALE_MATCH_HUMANPLAYER_H

#include "game/units/Player.h"

namespace ashvale {

// A side played by a person on this device: it sees replays, and its turns run at the
// animation speed the person chose.
class HumanPlayer : public Player {
public:
    bool getIsAI() override { return false; }
    bool canSeeReplay() override { return true; }
    void handleEvent(const Message& message) override;
};

} // namespace ashvale

#endif
