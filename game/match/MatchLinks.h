#ifndef ASHVALE_MATCH_MATCHLINKS_H
#define ASHVALE_MATCH_MATCHLINKS_H

#include <functional>

#include "engine/actions/KTCallFunc.h"

namespace kite {
class KTNode;
class KTObject;
class KTScene;
} // namespace kite

namespace qvutil {
class TurnbasedMatch;
} // namespace qvutil

namespace ashvale {

class GameScene;
class Player;
struct StartSettings;

// The screens a match leads to, made by the scenes above it: game/scenes/MatchWiring fills them
// when the program's objects are made; the loading scene of an online match is the scenes' own
// link (SceneLinks::loadingOnlineMatch names this one), filled with the others at start-up. An
// empty link makes the step do nothing (a null scene).
struct MatchLinks {
    // The result screen of a single-player match.
    static inline kite::KTScene* (*endScene)(GameScene* scene, bool lost) = nullptr;
    // The result screen of an online match, for its local player; pays the pot unless it was claimed.
    static inline kite::KTScene* (*onlineResult)(qvutil::TurnbasedMatch* match, bool won, Player* local,
                                                  int levelId, const StartSettings& settings, float prizePool,
                                                  bool prizePoolClaimed) = nullptr;
    // The match loading scene for a new match of a level.
    static inline kite::KTScene* (*loadingGame)(int levelId, const StartSettings& settings, bool flag) = nullptr;
    // The match loading scene of an online match the multiplayer service holds pending.
    static inline std::function<kite::KTScene*(qvutil::TurnbasedMatch*)> loadingOnlineMatch;
    // The pass-and-play level selection.
    static inline kite::KTScene* (*localLevelSelection)() = nullptr;
    // The main menu with its two flags.
    static inline kite::KTScene* (*mainMenu)(bool fromGame, bool skipIntro) = nullptr;
    // The pass-and-play game-over popup, shown at once over `content`: OK runs `restart` and
    // cancel (the back key too) runs `quit` on `target`; `scene` takes the controller back when it
    // has closed. Null when it cannot be made.
    static inline kite::KTNode* (*gameOverPopup)(kite::KTNode* content, kite::KTObject* target,
                                                 kite::SEL_CallFunc restart, kite::SEL_CallFunc quit,
                                                 GameScene* scene) = nullptr;
    // Paints the menu backdrop into a node: tank, logo type, clouds, fog.
    static inline void (*menuBackground)(kite::KTNode* node, bool withTank, int logo, bool withClouds,
                                         bool withFog) = nullptr;
};

} // namespace ashvale

#endif
