#ifndef ASHVALE_MATCH_MAPTOUCHLAYER_H
#define ASHVALE_MATCH_MAPTOUCHLAYER_H

#include "engine/base/KTLayer.h"
#include "game/core/IGameEventReceiver.h"

namespace ashvale {

class HexMap;

// The map's taps and drags while the map's touch input and map control, which own the real
// handling, are not written: a tap on a visible unit goes to that unit (task 6), a tap on another
// tile to the selected unit (task 12), a tap off the map unselects; a drag pans the map. Taps wait
// while the interface is blocked, a unit walks or a combat runs.
class MapTouchLayer : public kite::KTLayer, public IGameEventReceiver {
public:
    MapTouchLayer();
    ~MapTouchLayer() override;

    static MapTouchLayer* createWithMap(HexMap* map);
    bool initWithMap(HexMap* map);

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void handleEvent(const Message& message) override;

    // The tap at a point in window coordinates (GL, origin lower left).
    void tapAt(const kite::KTPoint& point);

private:
    HexMap* map;
    kite::KTPoint touchStart;
    bool dragging;
    int runningActions;
};

} // namespace ashvale

#endif
