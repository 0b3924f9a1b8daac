/*
 * Links the accelerometer simulation to a single delegate. Setting a delegate registers the shared
 * dispatcher with the simulation, whose readings then come back here, have x and y turned to the
 * interface orientation and go on to the delegate.
 */
#include "engine/platform/AccelerometerDispatcher.h"

#include "engine/platform/AccelerometerSimulation.h"

namespace kite {

namespace {
AccelerometerDispatcher* s_pAccelerometerDispatcher = nullptr;
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (!s_pAccelerometerDispatcher) {
        s_pAccelerometerDispatcher = new AccelerometerDispatcher();
    }
    return s_pAccelerometerDispatcher;
}

void AccelerometerDispatcher::purgeSharedDispatcher()
{
    delete s_pAccelerometerDispatcher;
    s_pAccelerometerDispatcher = nullptr;
}

void AccelerometerDispatcher::addDelegate(KTAccelerometerDelegate* newDelegate)
{
    delegate = newDelegate;
    if (newDelegate) {
        AccelerometerSimulation* simulation = AccelerometerSimulation::getAccelerometer();
        // Passes on an interval that was chosen before the simulation existed.
        simulation->setUpdateInterval(updateInterval);
        simulation->setDelegate(this);
    } else if (AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer()) {
        // Switching off never starts the simulation.
        simulation->setDelegate(nullptr);
    }
}

void AccelerometerDispatcher::setAccelerometerInterval(double interval)
{
    updateInterval = interval;
    if (AccelerometerSimulation* simulation = AccelerometerSimulation::existingAccelerometer()) {
        simulation->setUpdateInterval(interval);
    }
}

void AccelerometerDispatcher::accelerometerDidAccelerate(const UIAccelerationSimulation& reading)
{
    if (!delegate) {
        return;
    }
    acceleration.x = reading.x();
    acceleration.y = reading.y();
    acceleration.z = reading.z();
    acceleration.timestamp = reading.timestamp();

    // Copies are needed because the cases overwrite x before they work out y. In landscape right,
    // (0.2, 0.5) becomes (-0.5, 0.2); reading the field again would give -0.5 for y too.
    const double x = acceleration.x;
    const double y = acceleration.y;
    switch (interfaceOrientation) {
    case kInterfaceOrientationPortraitUpsideDown:
        acceleration.x = -y;
        acceleration.y = -x;
        break;
    case kInterfaceOrientationLandscapeRight:
        acceleration.x = -y;
        acceleration.y = x;
        break;
    case kInterfaceOrientationLandscapeLeft:
        acceleration.x = y;
        acceleration.y = -x;
        break;
    default:
        break;
    }
    // The delegate gets a pointer to the dispatcher's own field, which the next reading
    // overwrites.
    delegate->didAccelerate(&acceleration);
}

} // namespace kite
