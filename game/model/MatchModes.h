#ifndef ASHVALE_MODEL_MATCHMODES_H
#define ASHVALE_MODEL_MATCHMODES_H

#include <functional>

#include "game/model/SerializableUnit.h"

namespace ashvale {

// The ways a match is played that change its rules or what it writes, given to the match when it
// is made and held by it: two matches made with different modes may live side by side. A
// person's match on this device is made with the defaults.
struct MatchModes {
    // Computer against computer (`--autoplay`): every side is a computer player, and the match
    // shows no overlay or end-turn button and writes no save of its own.
    bool autoplay = false;
    // The computer players of an autoplay match watch the replays of the turns before theirs, as an
    // online copy shows its player the other side's turn.
    bool watchReplays = false;
    // Autoplay plays an online match as its two copies play it, without the online service: an
    // online state is read as a check reads one.
    bool onlineCopies = false;
    // A match made from a state without the online match it belongs to, its sides as the state
    // holds them (no purse or stake of this device's player): it takes no input, shows nothing,
    // and saves and sends nothing.
    bool checking = false;
    // The computer sides play with the computer's allowances (ammunition, fuel and flying time that
    // never run out, digging in and hiding for nothing). The online autoplay's computers play
    // people's sides without them.
    bool computerAllowances = true;
    // The computer's plans stay out of what is written and recorded, as a person's copy holds
    // none: squads, their orders and memory are written empty, and each unit's record passes
    // through `personView`, which shows the squad and state fields a person's copy holds.
    bool computerPlansHidden = false;
    std::function<void(SerializableUnit&)> personView;
};

} // namespace ashvale

#endif
