/*
 * Checks the matrix and vector functions against results worked out by hand, and the matrix stacks
 * built on them. Points are column vectors, so in a product the right-hand matrix acts first, and
 * storage runs down the columns. Failure is part of the contract: inversion returns null and keeps
 * the output, while a projection or view that can't be built returns null and writes the identity.
 * The stacks are global state and are freed around each test that uses them.
 */
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/kmMat4.h"
#include "engine/base/kmVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kPi = 3.14159265f;

// Builds a matrix from rows as written on paper; storage is column-major.
kmMat4 fromRows(std::initializer_list<float> rows)
{
    kmMat4 m;
    int i = 0;
    for (float value : rows) {
        // Turns the row-by-row index into a column-major one: value 3, in row 0 and column 3, goes
        // to (3 % 4) * 4 + 3 / 4 = 12. The list has to hold exactly 16 values; fewer would leave
        // elements unset and more would write past the end.
        m.mat[(i % 4) * 4 + i / 4] = value;
        ++i;
    }
    return m;
}

// A tolerance of 0 asks for equal values, which suits results made from small whole numbers. The
// message turns the storage index back into row and column.
void expectMatrix(const kmMat4& actual, const kmMat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.mat[i], expected.mat[i], tolerance)
            << "row " << i % 4 << " column " << i / 4;
    }
}

kmMat4 identity()
{
    kmMat4 m;
    return *kmMat4Identity(&m);
}

kmVec3 transform(const kmMat4& m, float x, float y, float z)
{
    kmVec3 v;
    kmVec3Fill(&v, x, y, z);
    // The vector is input and output at once, so the function has to read its coordinates before
    // writing them.
    return *kmVec3TransformCoord(&v, &v, &m);
}

void expectVec(const kmVec3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST(MathKitMatrixTest, StorageIsColumnMajor)
{
    kmMat4 m;
    kmMat4Translation(&m, 7, 8, 9);
    EXPECT_EQ(m.mat[12], 7);
    EXPECT_EQ(m.mat[13], 8);
    EXPECT_EQ(m.mat[14], 9);
    expectMatrix(m, fromRows({1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1}), 0);
    expectVec(transform(m, 1, 2, 3), 8, 10, 12);
}

TEST(MathKitMatrixTest, MultiplyAppliesTheRightOperandFirst)
{
    const kmMat4 a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const kmMat4 b = fromRows({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 0, 0, 2, 0, 1});
    kmMat4 product;
    kmMat4Multiply(&product, &a, &b);
    // The first row, 1 2 3 4, times the first column of b, 2 0 1 0, gives 2 + 3 = 5; times the
    // second column, 0 1 0 2, it gives 2 + 8 = 10.
    expectMatrix(product, fromRows({5, 10, 1, 10, 17, 22, 5, 26, 29, 34, 9, 42, 41, 46, 13, 58}), 0);

    kmMat4 scale;
    kmMat4 move;
    kmMat4Scaling(&scale, 2, 3, 4);
    kmMat4Translation(&move, 1, 1, 1);
    kmMat4 scaleThenMove;
    kmMat4Multiply(&scaleThenMove, &move, &scale);
    // The scaling takes (1, 1, 1) to (2, 3, 4) and the move then adds 1 to each. In the other
    // order the result would be (4, 6, 8).
    expectVec(transform(scaleThenMove, 1, 1, 1), 3, 4, 5);

    // Writing into an operand must not disturb the product.
    kmMat4 inPlace = a;
    kmMat4Multiply(&inPlace, &inPlace, &b);
    expectMatrix(inPlace, product, 0);
    inPlace = b;
    kmMat4Multiply(&inPlace, &a, &inPlace);
    expectMatrix(inPlace, product, 0);
}

TEST(MathKitMatrixTest, InverseOfInvertibleMatrices)
{
    kmMat4 rotation;
    kmMat4 move;
    kmMat4 scale;
    kmMat4RotationZ(&rotation, 0.6f);
    kmMat4Translation(&move, 5, -3, 2);
    kmMat4Scaling(&scale, 2, 0.25f, 8);
    kmMat4 composed;
    // The inner call runs first and returns the address of composed, which the outer call then
    // reads as its right operand and overwrites.
    kmMat4Multiply(&composed, &move, kmMat4Multiply(&composed, &rotation, &scale));

    kmMat4 perspective;
    kmMat4PerspectiveProjection(&perspective, 60, 1.5f, 0.1f, 1000);
    const kmMat4 dense = fromRows({4, 7, 2, 1, 3, 6, 1, 0, 2, 5, 3, 2, 1, 0, 0, 1});

    for (const kmMat4& m : {composed, perspective, dense}) {
        kmMat4 inverse;
        ASSERT_EQ(kmMat4Inverse(&inverse, &m), &inverse);
        kmMat4 product;
        // Rounding differs between the three matrices, so the product is compared with the
        // identity at a wider tolerance than usual.
        kmMat4Multiply(&product, &m, &inverse);
        expectMatrix(product, identity(), 1e-4f);
    }

    kmMat4 inverse;
    kmMat4Inverse(&inverse, &move);
    expectMatrix(inverse, fromRows({1, 0, 0, -5, 0, 1, 0, 3, 0, 0, 1, -2, 0, 0, 0, 1}), 0);

    // The 960x640 screen projection has a tiny determinant but is well conditioned.
    kmMat4 ortho;
    // The determinant is about -6.4e-9, from 2/960 * 2/640 * -2/2048. A fixed threshold for
    // calling a matrix singular would easily reject it, and with it the way from screen corner (1,
    // 1) back to (960, 640).
    kmMat4OrthographicProjection(&ortho, 0, 960, 0, 640, -1024, 1024);
    ASSERT_NE(kmMat4Inverse(&inverse, &ortho), nullptr);
    expectVec(transform(inverse, 1, 1, 0), 960, 640, 0, 1e-3f);
}

TEST(MathKitMatrixTest, InverseOfSingularMatrixLeavesOutputUntouched)
{
    kmMat4 flat;
    kmMat4Scaling(&flat, 1, 0, 1);
    // The second row is twice the first, so the matrix is singular without having a zero row, as
    // flat and zero do.
    const kmMat4 dependentRows = fromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5});
    kmMat4 zero = {};
    for (const kmMat4& m : {flat, dependentRows, zero}) {
        // The nines stand out from any result, so a partly written output would show.
        kmMat4 out = fromRows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        const kmMat4 before = out;
        EXPECT_EQ(kmMat4Inverse(&out, &m), nullptr);
        expectMatrix(out, before, 0);
    }
}

TEST(MathKitMatrixTest, OrthographicMatchesGlOrtho)
{
    kmMat4 m;
    ASSERT_EQ(kmMat4OrthographicProjection(&m, 0, 480, 0, 320, -1024, 1024), &m);
    expectMatrix(m, fromRows({2.0f / 480, 0, 0, -1, 0, 2.0f / 320, 0, -1, 0, 0, -2.0f / 2048, 0,
                              0, 0, 0, 1}));
    expectVec(transform(m, 0, 0, 0), -1, -1, 0);
    // Depth is scaled by -2 / 2048, so z = -1024 ends at 1 and z = 1024 at -1: the view looks down
    // the negative z axis.
    expectVec(transform(m, 480, 320, -1024), 1, 1, 1);
    expectVec(transform(m, 240, 160, 1024), 0, 0, -1);

    kmMat4 offCentre;
    kmMat4OrthographicProjection(&offCentre, -2, 6, 1, 5, 1, 3);
    // The width is 8, giving 2 / 8 = 0.25 and the offset -(6 - 2) / 8 = -0.5. The height is 4,
    // giving 0.5 and -(5 + 1) / 4 = -1.5. The depth is 2, giving -1 and -(3 + 1) / 2 = -2.
    expectMatrix(offCentre, fromRows({0.25f, 0, 0, -0.5f, 0, 0.5f, 0, -1.5f, 0, 0, -1, -2, 0, 0, 0, 1}));
}

TEST(MathKitMatrixTest, PerspectiveMatchesGluPerspective)
{
    kmMat4 m;
    ASSERT_EQ(kmMat4PerspectiveProjection(&m, 90, 2, 1, 3), &m);
    // f = cot(45 degrees) = 1; depth terms (far + near) / (near - far) = -2 and
    // 2 far near / (near - far) = -3.
    expectMatrix(m, fromRows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}));
    expectVec(transform(m, 0, 0, -1), 0, 0, -1);
    expectVec(transform(m, 0, 0, -3), 0, 0, 1);
    // At distance 1 a 90 degree view reaches 1 upwards, and with an aspect of 2 it reaches 2
    // sideways, so this point is the top right corner of the near plane.
    expectVec(transform(m, 2, 1, -1), 1, 1, -1);

    kmMat4PerspectiveProjection(&m, 60, 1, 0.5f, 10);
    // The angle is the full vertical one in degrees: cot(60 / 2) is the square root of 3.
    EXPECT_NEAR(m.mat[5], 1.7320508f, 1e-5f);
}

// Each case would divide by zero: no width, no depth, no aspect, no angle, or near equal to far.
// The result is still a usable matrix, so m needs no setting before the call.
TEST(MathKitMatrixTest, DegenerateProjectionsGiveIdentity)
{
    kmMat4 m;
    EXPECT_EQ(kmMat4OrthographicProjection(&m, 1, 1, 0, 10, -1, 1), nullptr);
    expectMatrix(m, identity(), 0);
    EXPECT_EQ(kmMat4OrthographicProjection(&m, 0, 1, 0, 10, 2, 2), nullptr);
    expectMatrix(m, identity(), 0);
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 60, 0, 0.1f, 10), nullptr);
    expectMatrix(m, identity(), 0);
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 0, 1, 0.1f, 10), nullptr);
    expectMatrix(m, identity(), 0);
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 60, 1, 5, 5), nullptr);
    expectMatrix(m, identity(), 0);

    kmVec3 eye = {1, 2, 3};
    kmVec3 up = {0, 1, 0};
    EXPECT_EQ(kmMat4LookAt(&m, &eye, &eye, &up), nullptr);
    expectMatrix(m, identity(), 0);
    // This centre is straight above the eye, so the view direction is parallel to up and their
    // cross product gives no sideways axis.
    kmVec3 above = {1, 7, 3};
    EXPECT_EQ(kmMat4LookAt(&m, &eye, &above, &up), nullptr);
    expectMatrix(m, identity(), 0);
}

TEST(MathKitMatrixTest, LookAtMatchesGluLookAt)
{
    kmVec3 eye;
    kmVec3 centre;
    kmVec3 up;
    kmMat4 m;
    kmVec3Fill(&eye, 240, 160, 277);
    kmVec3Fill(&centre, 240, 160, 0);
    kmVec3Fill(&up, 0, 1, 0);
    ASSERT_EQ(kmMat4LookAt(&m, &eye, &centre, &up), &m);
    expectMatrix(m, fromRows({1, 0, 0, -240, 0, 1, 0, -160, 0, 0, 1, -277, 0, 0, 0, 1}));

    // Looking from +x at the origin: the view's right is -z and its forward (-z) is world -x.
    kmVec3Fill(&eye, 5, 0, 0);
    kmVec3Fill(&centre, 0, 0, 0);
    // An up vector of length 3 must give the same axes as one of length 1, so its length may not
    // reach the matrix.
    kmVec3Fill(&up, 0, 3, 0);
    kmMat4LookAt(&m, &eye, &centre, &up);
    expectMatrix(m, fromRows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, -5, 0, 0, 0, 1}));
    expectVec(transform(m, 0, 0, 0), 0, 0, -5);
    expectVec(transform(m, 0, 0, -2), 2, 0, -5);

    // The camera's default eye sits a single epsilon above its centre.
    kmVec3Fill(&eye, 0, 0, 1.1920929e-07f);
    kmVec3Fill(&up, 0, 1, 0);
    // So short a distance must still count as a direction, unlike an eye exactly at its centre.
    // The move by the epsilon itself disappears in the default tolerance.
    ASSERT_NE(kmMat4LookAt(&m, &eye, &centre, &up), nullptr);
    expectMatrix(m, identity());
}

TEST(MathKitMatrixTest, Rotations)
{
    kmMat4 m;
    kmMat4RotationZ(&m, kPi / 2);
    // Angles are in radians and turn right-handed: a quarter turn about z takes x to y, about x
    // takes y to z, and about y takes z to x.
    expectVec(transform(m, 1, 0, 0), 0, 1, 0);
    kmMat4RotationX(&m, kPi / 2);
    expectVec(transform(m, 0, 1, 0), 0, 0, 1);
    kmMat4RotationY(&m, kPi / 2);
    expectVec(transform(m, 0, 0, 1), 1, 0, 0);

    const kmVec3 diagonal = {2, 2, 2};
    // A third of a turn about the diagonal passes x on to y. The axis is not of unit length, so it
    // has to be normalised on the way.
    kmMat4RotationAxisAngle(&m, &diagonal, 2 * kPi / 3);
    expectVec(transform(m, 1, 0, 0), 0, 1, 0);
    const kmVec3 none = {0, 0, 0};
    // An axis without length has no direction to turn about and gives the identity whatever the
    // angle.
    kmMat4RotationAxisAngle(&m, &none, 1);
    expectMatrix(m, identity(), 0);
}

TEST(MathKitVectorTest, VectorHelpers)
{
    kmVec3 a;
    kmVec3 b;
    kmVec3 out;
    kmVec3Fill(&a, 1, 2, 3);
    kmVec3Fill(&b, -2, 0, 4);
    EXPECT_EQ(kmVec3Dot(&a, &b), 10);
    expectVec(*kmVec3Cross(&out, &a, &b), 8, -10, 4, 0);
    expectVec(*kmVec3Add(&out, &a, &b), -1, 2, 7, 0);
    expectVec(*kmVec3Subtract(&out, &a, &b), 3, 2, -1, 0);
    kmVec3Fill(&out, 0, 3, 4);
    EXPECT_EQ(kmVec3Length(&out), 5);
    expectVec(*kmVec3Normalize(&out, &out), 0, 0.6f, 0.8f);
    kmVec3Fill(&out, 0, 0, 0);
    // A zero vector stays zero when normalised, instead of becoming not-a-number through a
    // division by its length.
    expectVec(*kmVec3Normalize(&out, &out), 0, 0, 0, 0);
}

TEST(MathKitVectorTest, TransformCoordDividesByW)
{
    const kmMat4 m = fromRows({1, 0, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2});
    // The matrix gives (4, 8, 5) with w = 2, and halving that gives (2, 4, 2.5).
    expectVec(transform(m, 3, 4, 5), 2, 4, 2.5f);
    const kmMat4 toInfinity = fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -1});
    // Here w = x - 1, which is 0 for this point; the coordinates come back undivided instead of
    // infinite.
    expectVec(transform(toInfinity, 1, 2, 3), 1, 2, 3);
}

class MathKitStackTest : public ::testing::Test {
protected:
    // Freeing before as well as after keeps a test from starting with matrices or a mode left by
    // other code.
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }

    static kmMat4 current(kmGLEnum mode)
    {
        kmMat4 m;
        kmGLGetMatrix(mode, &m);
        return m;
    }
};

TEST_F(MathKitStackTest, StacksStartAtIdentityInModelView)
{
    for (kmGLEnum mode : {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE}) {
        expectMatrix(current(mode), identity(), 0);
    }
    // No mode has been chosen yet, so this shows that model-view is the one in force at the start.
    kmGLTranslatef(1, 2, 3);
    expectVec(transform(current(KM_GL_MODELVIEW), 0, 0, 0), 1, 2, 3);
    expectMatrix(current(KM_GL_PROJECTION), identity(), 0);
}

TEST_F(MathKitStackTest, ModesKeepSeparateStacks)
{
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, -1024, 1024);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_TEXTURE);
    kmGLScalef(2, 2, 1);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    kmGLTranslatef(5, 0, 0);

    expectMatrix(current(KM_GL_PROJECTION), ortho, 0);
    expectVec(transform(current(KM_GL_TEXTURE), 1, 1, 1), 2, 2, 1);
    expectVec(transform(current(KM_GL_MODELVIEW), 0, 0, 0), 5, 0, 0);

    // An unknown mode is ignored: the next move still lands on model-view, taking x from 5 to 6,
    // and asking for that mode's matrix gives the identity.
    kmGLMatrixMode(0x1234);
    kmGLTranslatef(1, 0, 0);
    expectVec(transform(current(KM_GL_MODELVIEW), 0, 0, 0), 6, 0, 0);
    expectMatrix(current(0x1234), identity(), 0);
}

TEST_F(MathKitStackTest, PushPopRestoresTheMatrix)
{
    kmGLTranslatef(10, 0, 0);
    const kmMat4 saved = current(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    // Pushing copies the top matrix, so drawing code goes on from where its parent was.
    expectMatrix(current(KM_GL_MODELVIEW), saved, 0);
    kmGLRotatef(90, 0, 0, 1);
    kmGLScalef(2, 2, 2);
    // Multiplication is on the right: scale, then rotate, then translate the point.
    expectVec(transform(current(KM_GL_MODELVIEW), 1, 0, 0), 10, 2, 0);
    kmGLPushMatrix();
    // Replaces just the pushed copy; the pop brings back the rotated and scaled matrix beneath it.
    kmGLLoadIdentity();
    kmGLPopMatrix();
    expectVec(transform(current(KM_GL_MODELVIEW), 1, 0, 0), 10, 2, 0);
    kmGLPopMatrix();
    expectMatrix(current(KM_GL_MODELVIEW), saved, 0);

    // One pop too many keeps the bottom matrix instead of emptying the stack.
    kmGLPopMatrix();
    expectMatrix(current(KM_GL_MODELVIEW), saved, 0);
}

TEST_F(MathKitStackTest, LoadAndMultiplyOnTheCurrentMode)
{
    const kmMat4 a = fromRows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const kmMat4 b = fromRows({1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&a);
    kmGLMultMatrix(&b);
    kmMat4 expected;
    kmMat4Multiply(&expected, &a, &b);
    expectMatrix(current(KM_GL_PROJECTION), expected, 0);
    expectMatrix(current(KM_GL_MODELVIEW), identity(), 0);
}

TEST_F(MathKitStackTest, FreeAllStartsAgainFromIdentity)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLTranslatef(1, 1, 1);
    // Drops the pushed level and also the chosen mode: the next move lands on model-view although
    // projection was in force. The stacks can be used again at once, without a separate start-up
    // call.
    kmGLFreeAll();
    expectMatrix(current(KM_GL_PROJECTION), identity(), 0);
    kmGLTranslatef(4, 0, 0);
    expectVec(transform(current(KM_GL_MODELVIEW), 0, 0, 0), 4, 0, 0);
    expectMatrix(current(KM_GL_PROJECTION), identity(), 0);
}
