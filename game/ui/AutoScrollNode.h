#ifndef ASHVALE_UI_AUTOSCROLLNODE_H
#define ASHVALE_UI_AUTOSCROLLNODE_H

#include "game/ui/KTScrollLayer.h"

namespace ashvale {

// A one-item horizontal scroll layer that ignores touches: an item that fits is centred and still;
// a wider one waits 2.5 s, then slides left by itself forever, its head following its tail.
class AutoScrollNode : public KTScrollLayer
{
public:
    static AutoScrollNode* createWithItem(kite::KTSize viewSize, bool clip, kite::KTNode* item, kite::KTPoint origin,
                                          kite::KTSize endMargin);
    bool initWithItem(kite::KTSize viewSize, bool clip, kite::KTNode* item, kite::KTPoint origin,
                      kite::KTSize endMargin);

    void update(float dt) override;
    void visit() override;

    // Lays the current items out again and starts the wait anew.
    void updateContent();

    float getElapsedTime() const { return elapsed; }

private:
    void placeContent();

    float elapsed = 0.0f;
};

} // namespace ashvale

#endif
