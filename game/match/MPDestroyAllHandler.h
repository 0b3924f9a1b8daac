#ifndef ASHVALE_MATCH_MPDESTROYALLHANDLER_H
#define ASHVALE_MATCH_MPDESTROYALLHANDLER_H

#include "game/core/IGameEventReceiver.h"
#include "game/match/AbstractRuleHandler.h"

namespace kite {
class KTArray;
}

namespace ashvale {

// The rule of pass-and-play and online matches: a side loses when none of its units is left or
// when it has surrendered.
class MPDestroyAllHandler : public AbstractRuleHandler, public IGameEventReceiver {
public:
    MPDestroyAllHandler();
    ~MPDestroyAllHandler() override;

    static MPDestroyAllHandler* createWithPlayers(GameScene* scene, kite::KTArray* players);
    bool initWithPlayers(GameScene* scene, kite::KTArray* players);

    void handleEvent(const Message& message) override;
    void dispose() override;
    bool checkAndHandlePlayerState(Player* player);

private:
    kite::KTArray* players;
};

} // namespace ashvale

#endif
