/*
 * Checks orbit actions by where they leave the camera's eye. One test lets the action manager
 * drive the orbit frame by frame, where the first step counts no time; the others start the action
 * by hand and give it a time directly, so no clock is involved. Results are read back through the
 * node's own camera, which keeps its centre and eye between calls.
 */
#include "engine/actions/KTActionCamera.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/KTReverseTime.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTCamera.h"

namespace kite {
namespace test {
namespace {

using CameraActionTest = ActionTest;

struct Eye {
    float x;
    float y;
    float z;
};

Eye eyeOf(KTNode* node)
{
    Eye eye{};
    node->getCamera()->getEyeXYZ(&eye.x, &eye.y, &eye.z);
    return eye;
}

TEST_F(CameraActionTest, OrbitWithNaNRadiusKeepsTheEyesDistanceWhileTurning)
{
    KTNode* node = runningNode();
    node->getCamera()->setCenterXYZ(1.0f, 2.0f, 3.0f);
    node->getCamera()->setEyeXYZ(1.0f, 2.0f, 8.0f);
    // NaN for the radius and for its growth means "keep what the camera has": the distance from
    // eye to centre, here 8 - 3 = 5 along z.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // From the eye straight above the centre (zenith 0) down to the x axis (zenith 90).
    node->runAction(KTOrbitCamera::create(1.0f, nan, 0.0f, nan, 90.0f, 0.0f, 0.0f));
    // Steps of 0.5 in a duration of 1 give the times 0, 0.5 and 1, so zeniths of 0, 45 and 90
    // degrees. Halfway, x is 1 + 5 * 0.7071 = 4.54.
    const Eye expected[] = {{1.0f, 2.0f, 8.0f},
                            {1.0f + 5.0f * std::sin(0.7853982f), 2.0f, 3.0f + 5.0f * std::cos(0.7853982f)},
                            {6.0f, 2.0f, 3.0f}};
    for (const Eye& want : expected) {
        step(0.5f);
        Eye eye = eyeOf(node);
        EXPECT_NEAR(eye.x, want.x, 1e-3f);
        EXPECT_NEAR(eye.y, want.y, 1e-3f);
        EXPECT_NEAR(eye.z, want.z, 1e-3f);
        EXPECT_NEAR(std::sqrt((eye.x - 1.0f) * (eye.x - 1.0f) + (eye.y - 2.0f) * (eye.y - 2.0f) +
                              (eye.z - 3.0f) * (eye.z - 3.0f)),
                    5.0f, 1e-3f);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CameraActionTest, OrbitGrowsItsRadiusAndTurnsAroundTheZAxis)
{
    KTNode* node = KTNode::create();
    float unit = KTCamera::getZEye();
    // Radius 2 growing by 2 (in eye distances), in the x-y plane, from azimuth 0 to 90.
    KTOrbitCamera* orbit = KTOrbitCamera::create(1.0f, 2.0f, 2.0f, 90.0f, 0.0f, 0.0f, 90.0f);
    orbit->startWithTarget(node);
    // At time 1 the radius is 2 + 2 = 4 and the azimuth 90, which puts the eye on the y axis.
    orbit->update(1.0f);
    Eye eye = eyeOf(node);
    EXPECT_NEAR(eye.x / unit, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.y / unit, 4.0f, 1e-3f);

    float radius = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    // An eye with no z offset has zenith pi/2, and a negative x gives azimuth pi. The radius comes
    // back in eye distances, hence the factor below.
    node->getCamera()->setEyeXYZ(-3.0f, 0.0f, 0.0f);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_NEAR(radius * unit, 3.0f, 1e-5f);
    EXPECT_NEAR(zenith, 1.5707964f, 1e-5f);
    EXPECT_NEAR(azimuth, 3.1415927f, 1e-5f);
}

TEST_F(CameraActionTest, CopiesAndReverses)
{
    KTOrbitCamera* orbit = KTOrbitCamera::create(2.0f, 1.0f, 0.5f, 10.0f, 20.0f, 30.0f, 40.0f);
    orbit->setTag(7);
    auto* copy = static_cast<KTOrbitCamera*>(orbit->copy()->autorelease());
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);

    KTNode* first = KTNode::create();
    KTNode* second = KTNode::create();
    orbit->startWithTarget(first);
    orbit->update(0.7f);
    // Each action gets its own node, so that neither can read an eye the other has moved.
    copy->startWithTarget(second);
    copy->update(0.7f);
    Eye a = eyeOf(first);
    Eye b = eyeOf(second);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);

    KTActionInterval* reverse = orbit->reverse();
    EXPECT_EQ(typeid(*reverse), typeid(KTReverseTime));
    EXPECT_FLOAT_EQ(reverse->getDuration(), 2.0f);
}

} // namespace
} // namespace test
} // namespace kite
