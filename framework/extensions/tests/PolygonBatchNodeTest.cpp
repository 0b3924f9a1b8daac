/*
 * Checks a batch node that gathers quads and polygons of one texture in shared vertex and index
 * arrays and draws them together. Adding or reserving returns an entry with the start and count of
 * the slots taken, and the tests compare these entries and what the slots hold. An index node
 * keeps one entry for itself and rewrites it when its frame, visibility or colour changes. The
 * last test draws the arrays and reads pixels back.
 */
#include "framework/extensions/PolygonBatchNode.h"

#include "engine/actions/KTAnimation.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/tests/SpriteTestSupport.h"
#include "framework/extensions/PolygonBatchIndexNode.h"

#include <vector>

namespace qvutil {
namespace {

using kite::KTRect;
using kite::KTSize;
using kite::KTSpriteFrame;
using kite::PolygonData;

class PolygonBatchNodeTest : public kite::test::SpriteDrawingTest {
protected:
    // A frame of the quadrant texture; with `corners` > 0 it carries a polygon of that many
    // vertices and `indices` indices (a fan, zero-padded).
    KTSpriteFrame* frame(const KTRect& rect, bool rotated = false, size_t corners = 0, size_t indices = 0)
    {
        KTSpriteFrame* made = KTSpriteFrame::createWithTexture(texture, rect, rotated, {0, 0}, rect.size);
        if (corners > 0) {
            std::vector<PolygonData::Vertex> vertices;
            for (size_t i = 0; i < corners; ++i) {
                // Corner i lies at i, 2i with texture coordinates 0.1i, 0.2i, so vertices can be
                // told apart by their values.
                vertices.push_back({float(i), float(2 * i), 0.1f * i, 0.2f * i});
            }
            std::vector<int16_t> list(indices, 0);
            for (size_t i = 0; i < indices; ++i) {
                // The indices wrap round and stay below the number of corners: 9 indices over 5
                // corners give 0 1 2 3 4 0 1 2 3.
                list[i] = static_cast<int16_t>(i % corners);
            }
            made->setPolygonData(std::move(vertices), std::move(list));
        }
        return made;
    }

    // Returns a copy, so a slice taken earlier can be compared with the batch after it has
    // changed.
    std::vector<uint16_t> indicesOf(const PolygonBatchNodeBase::SpriteEntry& entry) const
    {
        const auto& all = batch->getIndices();
        return std::vector<uint16_t>(all.begin() + entry.indexStart, all.begin() + entry.indexStart + entry.indexCount);
    }

    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        texture = quadrantTexture();
        batch = PolygonBatchNode::create(texture);
    }

    kite::KTTexture2D* texture = nullptr;
    PolygonBatchNode* batch = nullptr;
};

TEST_F(PolygonBatchNodeTest, FrameWithoutPolygonIsAQuadOfTwoTriangles)
{
    PolygonBatchNode* single = PolygonBatchNode::create(frame({0, 8, 8, 8}));
    ASSERT_NE(nullptr, single);
    ASSERT_EQ(4u, single->getVerticesCount());
    // The triangles share corners 1 and 2, the bottom-right to top-left diagonal, and both run
    // counter-clockwise.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 1, 3, 2}), single->getIndices());
    const auto& v = single->getVertices();
    // Bottom-left, bottom-right, top-left, top-right.
    const float expected[4][4] = {{0, 0, 0, 1}, {8, 0, 0.5f, 1}, {0, 8, 0, 0.5f}, {8, 8, 0.5f, 0.5f}};
    // The frame starts at 0, 8 in a texture of 16 by 16. Texture y counts downwards, so the top
    // edge has v = 8 / 16 = 0.5 and the bottom edge v = 16 / 16 = 1, while vertex y counts
    // upwards.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i][0], v[i].vertices.x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], v[i].vertices.y) << i;
        EXPECT_FLOAT_EQ(expected[i][2], v[i].texCoords.u) << i;
        EXPECT_FLOAT_EQ(expected[i][3], v[i].texCoords.v) << i;
        EXPECT_EQ(255, v[i].colors.a);
    }
    // The cast picks the overload: a bare nullptr would fit both the texture and the frame
    // version.
    EXPECT_EQ(nullptr, PolygonBatchNode::create(static_cast<KTSpriteFrame*>(nullptr)));
}

TEST_F(PolygonBatchNodeTest, RotatedFrameSwapsTheTextureCorners)
{
    batch->addSpriteFrame(frame({0, 0, 8, 4}, true), kite::KTPoint(10, 20));
    const auto& v = batch->getVertices();
    // Rotated: right = (0 + 4) / 16, bottom = (0 + 8) / 16.
    EXPECT_FLOAT_EQ(0.0f, v[0].texCoords.u);     // bottom-left (left, top)
    EXPECT_FLOAT_EQ(0.0f, v[0].texCoords.v);
    EXPECT_FLOAT_EQ(0.0f, v[1].texCoords.u);     // bottom-right (left, bottom)
    EXPECT_FLOAT_EQ(0.5f, v[1].texCoords.v);
    EXPECT_FLOAT_EQ(0.25f, v[2].texCoords.u);    // top-left (right, top)
    EXPECT_FLOAT_EQ(0.0f, v[2].texCoords.v);
    EXPECT_FLOAT_EQ(0.25f, v[3].texCoords.u);    // top-right (right, bottom)
    EXPECT_FLOAT_EQ(0.5f, v[3].texCoords.v);
    // The given point is added to the frame's own corners, and the bottom-left one is at 0, 0
    // because the frame has no offset.
    EXPECT_FLOAT_EQ(10.0f, v[0].vertices.x);
    EXPECT_FLOAT_EQ(20.0f, v[0].vertices.y);
}

TEST_F(PolygonBatchNodeTest, SlotRangesThroughReservationsAndRemoval)
{
    const auto quad = batch->addSpriteFrame(frame({0, 0, 8, 8}), nullptr);
    const auto polygon = batch->addSpriteFrame(frame({0, 0, 8, 8}, false, 5, 9), nullptr);
    const auto vertices = batch->reserveVertices(3);
    const auto indices = batch->reserveIndices(2);
    // Ranges follow one another: the quad takes vertices 0 to 3 and indices 0 to 5, the polygon 4
    // to 8 and 6 to 14. A reservation of one kind leaves start and count of the other kind at 0.
    const struct {
        PolygonBatchNodeBase::SpriteEntry entry;
        unsigned long vertexStart, vertexCount, indexStart, indexCount;
    } cases[] = {
        {quad, 0, 4, 0, 6},
        {polygon, 4, 5, 6, 9},
        {vertices, 9, 3, 0, 0},
        {indices, 0, 0, 15, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.vertexStart, c.entry.vertexStart);
        EXPECT_EQ(c.vertexCount, c.entry.vertexCount);
        EXPECT_EQ(c.indexStart, c.entry.indexStart);
        EXPECT_EQ(c.indexCount, c.entry.indexCount);
    }
    // Polygon indices are stored absolute.
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 7, 8, 4, 5, 6, 7}), indicesOf(polygon));
    // Single additions go behind the reserved slots and return the slot number: 9 + 3 = 12 for the
    // vertex and 15 + 2 = 17 for the index.
    EXPECT_EQ(12u, batch->addVertex(kite::PolygonData::Vertex{1, 2, 3, 4}));
    EXPECT_EQ(17u, batch->addIndex(static_cast<unsigned long>(0x12345)));
    // Indices are stored in 16 bits, so 0x12345 keeps its lower four hex digits.
    EXPECT_EQ(0x2345, batch->getIndices()[17]);

    // This leaves the indices alone, all 15 + 2 + 1 = 18 of them. They go with cleanup, after
    // which a new quad starts at slot 0 again.
    batch->removeAllVertices();
    EXPECT_EQ(0u, batch->getVerticesCount());
    EXPECT_EQ(18u, batch->getIndicesCount());
    batch->cleanup();
    EXPECT_EQ(0u, batch->getIndicesCount());
    EXPECT_EQ(0u, batch->addQuad(kite::ktV3F_C4B_T2F_Quad{}, kite::KTPoint(0, 0)).vertexStart);
    // Writes outside the arrays are dropped.
    batch->setVertexOpacity(99, 1);
    batch->setIndex(99, static_cast<short>(1));
    // Still the four vertices of one quad: the arrays have not grown to make room for slot 99.
    EXPECT_EQ(4u, batch->getVerticesCount());
}

TEST_F(PolygonBatchNodeTest, IndexNodeReservesForItsLargestFrameAndClearsTheRest)
{
    // No frame is the largest in both respects: wide has the most vertices, 7, and deep the most
    // indices, 15. The node must take each maximum on its own, or a later frame would not fit its
    // slots.
    KTSpriteFrame* small = frame({0, 0, 8, 8}, false, 4, 6);
    KTSpriteFrame* wide = frame({0, 0, 8, 8}, false, 7, 9);
    KTSpriteFrame* deep = frame({0, 0, 8, 8}, false, 5, 15);
    kite::KTArray* frames = kite::KTArray::create();
    for (KTSpriteFrame* f : {small, wide, deep}) {
        frames->addObject(f);
    }
    kite::KTAnimation* animation = kite::KTAnimation::createWithSpriteFrames(frames, 0.1f);
    // Moves the node's vertices to slot 2, so that its stored indices differ from the frame's own
    // and the shift can be seen.
    batch->reserveVertices(2);
    PolygonBatchIndexNode* node = PolygonBatchIndexNode::create(batch, animation);
    ASSERT_NE(nullptr, node);
    const auto& entry = node->getSpriteEntry();
    EXPECT_EQ(2u, entry.vertexStart);
    EXPECT_EQ(7u, entry.vertexCount);
    EXPECT_EQ(15u, entry.indexCount);
    EXPECT_TRUE(node->isFrameDisplayed(small));

    node->setDisplayFrame(wide);
    // The seventh vertex of the range, which the wide frame fills and the small one with its four
    // does not touch.
    const float lastX = batch->getVertices()[entry.vertexStart + 6].vertices.x;
    node->setDisplayFrame(small);
    // The small frame's indices 0 1 2 3 0 1 are stored with the start of 2 added. The nine slots
    // left over are set to 0; triangles with three equal corners have no area and draw nothing.
    const std::vector<uint16_t> shown = indicesOf(entry);
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 4, 5, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}), shown);
    // The three vertices the small frame does not use keep what the wide one wrote.
    EXPECT_FLOAT_EQ(lastX, batch->getVertices()[entry.vertexStart + 6].vertices.x);

    // Hiding sets the whole range to 0 and gives no slots back, so other entries stay where they
    // are. Showing the node again writes the current frame's indices anew.
    node->setVisible(false);
    EXPECT_EQ(std::vector<uint16_t>(15, 0), indicesOf(entry));
    node->setVisible(true);
    EXPECT_EQ(shown, indicesOf(entry));

    EXPECT_EQ(nullptr, PolygonBatchIndexNode::create(batch, std::string("NoSuchFrame")));
}

TEST_F(PolygonBatchNodeTest, IndexNodeColours)
{
    PolygonBatchIndexNode* node = PolygonBatchIndexNode::create(batch, frame({0, 0, 8, 8}));
    ASSERT_NE(nullptr, node);
    // The stored colour is multiplied by opacity: 200 * 128 / 255 is 100, 100 gives 50 and 50
    // gives 25, fractions cut off.
    node->setColor({200, 100, 50});
    node->setOpacity(128);
    const auto& v = batch->getVertices()[0];
    EXPECT_EQ(100, v.colors.r);
    EXPECT_EQ(50, v.colors.g);
    EXPECT_EQ(25, v.colors.b);
    EXPECT_EQ(128, v.colors.a);
    node->setOpacityModifyRGB(false);
    // Without the multiplication the full colour is back, and alpha alone carries the opacity.
    // Slot 3 is the last corner, so the change reaches more than the first vertex.
    EXPECT_EQ(200, batch->getVertices()[3].colors.r);
    EXPECT_EQ(128, batch->getVertices()[3].colors.a);
}

TEST_F(PolygonBatchNodeTest, GlErrorMessage)
{
    EXPECT_EQ("PolygonBatchNode GL error 0x00000502", PolygonBatchNode::glErrorMessage(0x502));
}

// Quads and polygons of one texture in one draw call, each showing its part of the texture.
TEST_F(PolygonBatchNodeTest, DrawsEverythingInOneCall)
{
    batch->addSpriteFrame(frame({0, 0, 8, 8}), kite::KTPoint(10, 10));     // red quadrant
    batch->addSpriteFrame(frame({8, 8, 8, 8}), kite::KTPoint(30, 10));     // yellow quadrant
    kite::PolygonData triangle;
    // A triangle over the blue quadrant (texture y from the top).
    triangle.vertices = {{0, 0, 0.0f, 1.0f}, {16, 0, 0.5f, 1.0f}, {0, 16, 0.0f, 0.5f}};
    triangle.indices = {0, 1, 2};
    // The triangle's own indices 0 to 2 must be shifted behind the eight vertices of the two
    // quads, or it would show part of the first quad instead.
    batch->addPolygonData(triangle, kite::KTPoint(50, 10));
    const unsigned long drawsBefore = kite::g_uNumberOfDraws;
    batch->visit();
    // One draw for three shapes, which works because they share a texture and the arrays.
    EXPECT_EQ(drawsBefore + 1, kite::g_uNumberOfDraws);
    EXPECT_FALSE(batch->isDirty());
    EXPECT_TRUE(kite::test::colourNear(at(14, 14), kite::test::kRed));
    EXPECT_TRUE(kite::test::colourNear(at(34, 14), kite::test::kYellow));
    // This point is 2, 2 from the triangle's corner and so inside it. The next one is 14, 14 away:
    // 14 + 14 = 28 lies beyond the hypotenuse, where x + y is 16.
    EXPECT_TRUE(kite::test::colourNear(at(52, 12), kite::test::kBlue));
    // Outside the triangle's hypotenuse nothing is drawn.
    EXPECT_TRUE(kite::test::colourNear(at(64, 24), kite::test::kBackground));
}

} // namespace
} // namespace qvutil
