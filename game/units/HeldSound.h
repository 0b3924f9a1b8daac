#ifndef ASHVALE_UNITS_HELDSOUND_H
#define ASHVALE_UNITS_HELDSOUND_H

#include "engine/base/KTObject.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

// A combat sound played once through the game's sound system at full volume and held only while
// it plays; a new one lets the held one play on unheld.
class HeldSound : public kite::KTObject {
public:
    HeldSound();
    ~HeldSound() override;

    void play(const char* name);
    // Stops the player; forgets it when it is the held one. Also the players' finish callback.
    void stop(qvutil::AudioPlayer* player);
    qvutil::AudioPlayer* getPlayer() const { return player; }
    // Lets the held sound go without stopping it.
    void drop();

private:
    qvutil::AudioPlayer* player;
};

} // namespace ashvale

#endif
