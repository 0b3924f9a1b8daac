#ifndef ASHVALE_MATCH_WINDOWANCHORS_H
#define ASHVALE_MATCH_WINDOWANCHORS_H

#include <vector>

#include "engine/base/KTGeometry.h"

namespace kite {
class KTNode;
}

namespace ashvale {

// Carries what a screen laid out for one window size over to another, as each piece was placed:
// a node in the left third of the old window keeps its distance from the left edge, one in the
// right third from the right edge, one between them from the middle (and the same from the
// bottom and top). A node as wide or as high as the old window (a layer of the whole window, a
// bar along an edge) grows with it, and a layer of the whole window carries its own children over
// the same way. Nodes laid out afresh by their owner are left alone.
class WindowAnchors {
public:
    static void follow(kite::KTNode* parent, const kite::KTSize& from, const kite::KTSize& to,
                       const std::vector<kite::KTNode*>& skipped = {});

    // The distance a point of the old window moves along one side: 0, half or all of the change,
    // by the third of the old side it stands in.
    static float shift(float at, float from, float to);
};

} // namespace ashvale

#endif
