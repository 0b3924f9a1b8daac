#ifndef KITE_BASE_KTCAMERA_H
#define KITE_BASE_KTCAMERA_H

#include "engine/base/KTObject.h"
#include "engine/base/kmMat4.h"

namespace kite {

// A look-at matrix applied after a node's own transform; rebuilt only when eye, centre or up
// changed.
class KTCamera : public KTObject {
public:
    KTCamera();

    bool init();
    void restore();
    // Multiplies the current GL matrix by the look-at matrix.
    void locate();

    void setEyeXYZ(float x, float y, float z);
    void setCenterXYZ(float x, float y, float z);
    void setUpXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void getCenterXYZ(float* x, float* y, float* z) const;
    void getUpXYZ(float* x, float* y, float* z) const;

    bool isDirty() const { return dirty; }
    const char* description();

    // The eye's default distance: the smallest float step, so that the default camera changes
    // nothing.
    static float getZEye();

private:
    float eyeX, eyeY, eyeZ;
    float centerX, centerY, centerZ;
    float upX, upY, upZ;
    bool dirty;
    kmMat4 lookupMatrix;
};

} // namespace kite

#endif
