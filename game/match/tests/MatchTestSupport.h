#ifndef ASHVALE_MATCH_TESTS_MATCHTESTSUPPORT_H
#define ASHVALE_MATCH_TESTS_MATCHTESTSUPPORT_H

#include "game/units/Player.h"

namespace ashvale {
namespace test {

// A computer side as far as the base class and the turn order see it: it ends its turns only
// when told to.
class ComputerPlayer : public Player {
public:
    bool getIsAI() override { return true; }
    bool canSeeReplay() override { return false; }
};

} // namespace test
} // namespace ashvale

#endif
