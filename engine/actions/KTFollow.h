#ifndef KITE_ACTIONS_KTFOLLOW_H
#define KITE_ACTIONS_KTFOLLOW_H

#include "engine/actions/KTAction.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// Keeps its target positioned so that the followed node stays in the middle of the screen,
// optionally clamped so that a boundary rectangle never leaves the screen.
class KTFollow : public KTAction {
public:
    KTFollow();
    ~KTFollow() override;

    // The zero rectangle means no boundary.
    static KTFollow* create(KTNode* followedNode, const KTRect& rect = KTRect());
    bool initWithTarget(KTNode* followedNode, const KTRect& rect = KTRect());

    KTObject* copyWithZone(KTZone* zone) override;
    void step(float dt) override;
    bool isDone() override;
    void stop() override;

    bool isBoundarySet() const { return boundarySet; }
    void setBoudarySet(bool value) { boundarySet = value; }

protected:
    KTNode* followedNode;
    bool boundarySet;
    bool boundaryFullyCovered;
    KTPoint halfScreenSize;
    KTPoint fullScreenSize;
    float leftBoundary;
    float rightBoundary;
    float topBoundary;
    float bottomBoundary;
};

} // namespace kite

#endif
