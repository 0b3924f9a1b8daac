#ifndef ASHVALE_MAP_MAPMOUSEINPUTCOMPONENT_H
#define ASHVALE_MAP_MAPMOUSEINPUTCOMPONENT_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTMouseDelegate.h"
#include "game/core/Component.h"

namespace ashvale {

// The desktop player's mouse and zoom keys on the map, sent as the same map tasks as the
// gestures: a wheel step zooms about the pointer (15), a right- or middle-button drag pans (13,
// 16, then 14 and 17 like a finger) and +/- zoom about the window's centre (15). The left button
// reaches the map as a touch. Input waits like the touches do. The other keys of a match drive
// the cursor (the game scene).
class MapMouseInputComponent : public Component, public kite::KTMouseDelegate, public kite::KTKeypadDelegate {
public:
    MapMouseInputComponent();
    ~MapMouseInputComponent() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void enableComponent() override;
    void disableComponent() override;

    bool ktMouseButtonPressed(int button, float x, float y) override;
    void ktMouseButtonReleased(int button, float x, float y) override;
    void ktMouseWheelMoved(int delta) override;
    void ktMouseMoved(float x, float y) override;
    void ktKeyDown(kite::ktKeypadCode key) override;

    // Zoom factor of one wheel step or key press; the inverse zooms out.
    static constexpr float kZoomStep = 1.1f;

private:
    void zoomAbout(float factor, const kite::KTPoint& centre);

    GameObject* owner;
    kite::KTPoint pointer;
    kite::KTPoint lastDragPoint;
    int dragButton;
    bool dragMoved;
};

} // namespace ashvale

#endif
