/*
 * Checks the triangles that a draw node collects from dots, segments and polygons, and the pixels
 * they turn into. Shapes append their vertices to one growing buffer, clear empties it, and visit
 * draws all of it. The first two tests read that buffer directly; the last one visits the node and
 * looks at the window.
 */
#include "engine/render/KTDrawNode.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/tests/DrawingFixture.h"

namespace kite {
namespace test {
namespace {

using DrawNodeTest = DrawingTest;

TEST_F(DrawNodeTest, ShapesAppendTrianglesAndTheBufferAtLeastDoubles)
{
    KTDrawNode* node = KTDrawNode::create();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(512u, node->getBufferCapacity());
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), node->getBlendFunc().src);
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA), node->getBlendFunc().dst);

    // A dot takes 6 vertices, so 85 dots fill 510 of the 512 places without growth. The next dot
    // needs 516, which takes the capacity to 1024.
    for (int i = 0; i < 85; ++i) {
        node->drawDot(KTPoint(i, i), 1, ktColor4F{1, 0, 0, 1});
    }
    EXPECT_EQ(510, node->getBufferCount());
    EXPECT_EQ(512u, node->getBufferCapacity());
    node->drawDot(KTPoint(0, 0), 1, ktColor4F{1, 0, 0, 1});
    EXPECT_EQ(516, node->getBufferCount());
    EXPECT_EQ(1024u, node->getBufferCapacity());

    // The count returns to 0, so the segment drawn next starts at index 0, where its first vertex
    // is read below.
    node->clear();
    EXPECT_EQ(0, node->getBufferCount());
    node->drawSegment(KTPoint(0, 0), KTPoint(10, 0), 2, ktColor4F{0, 1, 0, 0.5f});
    EXPECT_EQ(18, node->getBufferCount());
    const ktV2F_C4B_T2F& first = node->getBuffer()[0];
    // c0 = b - (n + t) r with n = (0, 1), t = (-1, 0): (12, -2); colour bytes truncated.
    EXPECT_FLOAT_EQ(12.0f, first.vertices.x);
    EXPECT_FLOAT_EQ(-2.0f, first.vertices.y);
    // Half opacity is 0.5 x 255 = 127.5, and truncation makes it 127 where rounding would give
    // 128.
    EXPECT_EQ(127, first.colors.a);
    EXPECT_FLOAT_EQ(1.0f, first.texCoords.u);
    EXPECT_FLOAT_EQ(-1.0f, first.texCoords.v);
}

TEST_F(DrawNodeTest, PolygonEdgesReachHalfAPointBothWaysWithoutABorder)
{
    KTDrawNode* node = KTDrawNode::create();
    KTPoint square[4] = {KTPoint(0, 0), KTPoint(0, 10), KTPoint(10, 10), KTPoint(10, 0)};
    // Four corners give 30 vertices: 2 triangles for the fill and 2 for each of the 4 edges, 10
    // triangles of 3 vertices.
    node->drawPolygon(square, 4, ktColor4F{0, 0, 1, 1}, 0, ktColor4F{0, 0, 0, 0});
    ASSERT_EQ(30, node->getBufferCount());
    // Both start values lie outside the square's range, so the first vertex replaces them.
    float minX = 100;
    float maxX = -100;
    for (int i = 0; i < node->getBufferCount(); ++i) {
        minX = std::min(minX, node->getBuffer()[i].vertices.x);
        maxX = std::max(maxX, node->getBuffer()[i].vertices.x);
    }
    EXPECT_NEAR(-0.5f, minX, 1e-4f);
    EXPECT_NEAR(10.5f, maxX, 1e-4f);
    // The fill is inset by half a point.
    EXPECT_NEAR(0.5f, std::fabs(node->getBuffer()[0].vertices.x), 1e-4f);

    node->clear();
    node->drawPolygon(square, 4, ktColor4F{0, 0, 1, 1}, 2, ktColor4F{1, 0, 0, 1});
    EXPECT_EQ(30, node->getBufferCount());
    EXPECT_FLOAT_EQ(0.0f, node->getBuffer()[0].vertices.x) << "no inset with a border";
    // The count staying at 30 shows that the call appended nothing, as the buffer was not cleared
    // before it.
    node->drawPolygon(square, 1, ktColor4F{0, 0, 1, 1}, 2, ktColor4F{1, 0, 0, 1});
    EXPECT_EQ(30, node->getBufferCount()) << "one vertex is no polygon";
}

TEST_F(DrawNodeTest, DrawsItsBufferInOneCallAndUploadsChanges)
{
    KTDrawNode* node = KTDrawNode::create();
    node->drawDot(KTPoint(50, 50), 10, ktColor4F{1, 0, 0, 1});
    KTPoint square[4] = {KTPoint(100, 100), KTPoint(100, 140), KTPoint(140, 140), KTPoint(140, 100)};
    node->drawPolygon(square, 4, ktColor4F{0, 0, 1, 1}, 3, ktColor4F{0, 1, 0, 1});
    // The draw counter is global and keeps running, so only the difference across the visit means
    // something.
    unsigned long draws = g_uNumberOfDraws;
    node->visit();
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);
    EXPECT_TRUE(pixelNear(pointPixel(50, 50), kRed));
    // The point (58, 58) is about 11.3 away from the centre, beyond the radius of 10, yet inside
    // the square around the dot. It stays empty only if the corners of that square are left
    // transparent.
    EXPECT_TRUE(pixelNear(pointPixel(58, 58), kNothing)) << "the dot is round";
    EXPECT_TRUE(pixelNear(pointPixel(120, 120), kBlue));
    EXPECT_TRUE(pixelNear(pointPixel(120, 141), kGreen)) << "border outside the edge";
    EXPECT_TRUE(pixelNear(pointPixel(120, 150), kNothing));

    // The buffer has been drawn once already, so the second visit must pick up the new contents.
    // Clearing the window as well makes sure that the pixels checked next come from this visit
    // alone.
    node->clear();
    node->drawDot(KTPoint(200, 50), 10, ktColor4F{0, 1, 0, 1});
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit();
    EXPECT_TRUE(pixelNear(pointPixel(50, 50), kNothing));
    EXPECT_TRUE(pixelNear(pointPixel(200, 50), kGreen));
    // It starts at -1 so that a query which writes nothing cannot pass for 0. While a buffer is
    // bound, GL reads vertex pointers as offsets into it, which would break later drawing from
    // client memory.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound) << "client-memory drawing after the node still works";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
} // namespace test
} // namespace kite
