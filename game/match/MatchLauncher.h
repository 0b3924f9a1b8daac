#ifndef ASHVALE_MATCH_MATCHLAUNCHER_H
#define ASHVALE_MATCH_MATCHLAUNCHER_H

#include "game/model/MatchModes.h"

namespace ashvale {

class GameScene;

// Opens a pass-and-play match of a level straight from the command line (`--level ID`), for
// playing and looking at a match without the menus.
class MatchLauncher {
public:
    // The level of the small multiplayer map, opened when no level is given.
    static const int kDefaultLevel = 17700;

    // The level id of `--level ID`, kDefaultLevel without arguments, -1 for arguments it does
    // not understand.
    static int levelFromArguments(int argc, const char* const* argv);
    // Loads the level data and the sheets a match draws with; false when the level data is missing.
    static bool loadContent();
    // A pass-and-play match of the level played by `modes` (a person's match by default). The side
    // of faction `first` moves first, as the side an online opener takes does; 0 names the
    // level's first player.
    static GameScene* createPassAndPlayMatch(int levelId, const MatchModes& modes = MatchModes(), int first = 0);
    // Loads the content and runs a pass-and-play match of the level in the director; false when
    // there is nothing to run.
    static bool openMatch(int levelId);
};

} // namespace ashvale

#endif
