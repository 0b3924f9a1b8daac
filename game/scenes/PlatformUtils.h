#ifndef ASHVALE_SCENES_PLATFORMUTILS_H
#define ASHVALE_SCENES_PLATFORMUTILS_H

namespace kite {
class KTNode;
}

// Platform hooks of the game.
class PlatformUtils {
public:
    // Live tiles do not exist on this platform.
    static void updateLiveTiles();
    // A row of 20 bullets, filled up to the player's progress through the ranks: three bullets for
    // each of ranks 1 to 4, two for each of ranks 5 to 8; the last one always stays empty.
    static kite::KTNode* createBulletNode(int xp);
};

#endif
