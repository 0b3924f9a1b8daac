/*
 * Forwards both calls to the shared accelerometer dispatcher and keeps no state of its own, so
 * every KTAccelerometer object steers the same dispatcher.
 */
#include "engine/platform/KTAccelerometer.h"

#include "engine/platform/AccelerometerDispatcher.h"

namespace kite {

void KTAccelerometer::setDelegate(KTAccelerometerDelegate* delegate)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(delegate);
}

void KTAccelerometer::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

} // namespace kite
