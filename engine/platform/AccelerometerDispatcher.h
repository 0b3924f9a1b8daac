#ifndef KITE_PLATFORM_ACCELEROMETERDISPATCHER_H
#define KITE_PLATFORM_ACCELEROMETERDISPATCHER_H

#include "engine/base/KTAccelerometerDelegate.h"

namespace kite {

class UIAccelerationSimulation;

// Interface orientations, as the platform numbers them.
enum {
    kInterfaceOrientationPortrait = 1,
    kInterfaceOrientationPortraitUpsideDown = 2,
    kInterfaceOrientationLandscapeRight = 3,
    kInterfaceOrientationLandscapeLeft = 4,
};

// Takes readings from the platform accelerometer, turns them to the interface orientation and
// hands them to the engine's one delegate. One per process.
class AccelerometerDispatcher {
public:
    static AccelerometerDispatcher* sharedAccelerometerDispather();
    static void purgeSharedDispatcher();

    // Stores the delegate; a delegate switches the platform accelerometer's readings on (which
    // starts the simulation the first time), null switches them off.
    void addDelegate(KTAccelerometerDelegate* delegate);
    // Seconds between readings; kept until the accelerometer is switched on.
    void setAccelerometerInterval(double interval);
    // A reading of the platform accelerometer.
    void accelerometerDidAccelerate(const UIAccelerationSimulation& reading);

    KTAccelerometerDelegate* delegate_() const { return delegate; }
    void setDelegate_(KTAccelerometerDelegate* value) { delegate = value; }
    const KTAcceleration& acceleration_() const { return acceleration; }
    void setAcceleration_(const KTAcceleration& value) { acceleration = value; }

    // The window is landscape, with the home side to the right, unless told otherwise.
    int getInterfaceOrientation() const { return interfaceOrientation; }
    void setInterfaceOrientation(int orientation) { interfaceOrientation = orientation; }

private:
    AccelerometerDispatcher() = default;

    KTAccelerometerDelegate* delegate = nullptr;
    KTAcceleration acceleration;
    int interfaceOrientation = kInterfaceOrientationLandscapeRight;
    double updateInterval = 0.0;
};

} // namespace kite

#endif
