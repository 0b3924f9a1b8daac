#ifndef KITE_BASE_KTACCELEROMETERDELEGATE_H
#define KITE_BASE_KTACCELEROMETERDELEGATE_H

namespace kite {

// One reading: acceleration in g along the three axes and when it was taken, in seconds.
class KTAcceleration {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

// Receives acceleration readings; at most one delegate at a time.
class KTAccelerometerDelegate {
public:
    virtual ~KTAccelerometerDelegate() = default;
    virtual void didAccelerate(KTAcceleration*) {}
};

} // namespace kite

#endif
