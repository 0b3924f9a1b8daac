/*
 * Checks how a sprite frame converts between points and pixels, where its texture comes from and
 * what a copy takes over. Only the first test changes the content scale, to 2, so that a missing
 * or doubled conversion shows in the numbers; the others run at 1.
 */
#include "engine/render/KTSpriteFrame.h"

#include "engine/base/KTDirector.h"
#include "engine/render/tests/SpriteTestSupport.h"

namespace kite {
namespace test {
namespace {

class KTSpriteFrameTest : public SpriteDrawingTest {
protected:
    void TearDown() override
    {
        // The scale lives in the shared director and would carry over into later tests. It is put
        // back here so that this happens even when a check has failed.
        KTDirector::sharedDirector()->setContentScaleFactor(1.0f);
        SpriteDrawingTest::TearDown();
    }
};

TEST_F(KTSpriteFrameTest, PointsAndPixelsDifferByTheContentScale)
{
    KTDirector::sharedDirector()->setContentScaleFactor(2.0f);
    // This way of creating a frame takes points, so the pixel values are doubled: width 3 becomes
    // 6. Without a given original size, the size of the rectangle is used.
    KTSpriteFrame* fromPoints = KTSpriteFrame::createWithTexture(nullptr, KTRect(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(fromPoints->getRectInPixels().equals(KTRect(2.0f, 4.0f, 6.0f, 8.0f)));
    EXPECT_TRUE(fromPoints->getOriginalSize().equals(KTSize(3.0f, 4.0f)));
    EXPECT_TRUE(fromPoints->getOriginalSizeInPixels().equals(KTSize(6.0f, 8.0f)));
    EXPECT_TRUE(fromPoints->getOffset().equals(KTPointZero));
    EXPECT_FALSE(fromPoints->isRotated());

    // This one takes pixels, so reading in points halves them: x 10 becomes 5 and the offset -6
    // becomes -3. The file name is never resolved here, as the test doesn't ask for the texture.
    KTSpriteFrame* fromPixels = KTSpriteFrame::create("sheet.png", KTRect(10.0f, 20.0f, 30.0f, 40.0f), true,
                                                      KTPoint(4.0f, -6.0f), KTSize(50.0f, 60.0f));
    EXPECT_TRUE(fromPixels->getRect().equals(KTRect(5.0f, 10.0f, 15.0f, 20.0f)));
    EXPECT_TRUE(fromPixels->getOffset().equals(KTPoint(2.0f, -3.0f)));
    EXPECT_TRUE(fromPixels->getOriginalSize().equals(KTSize(25.0f, 30.0f)));
    EXPECT_TRUE(fromPixels->isRotated());

    // setRect() takes points and setOffsetInPixels() pixels; each must update the value in the
    // other unit too.
    fromPixels->setRect(KTRect(1.0f, 1.0f, 2.0f, 2.0f));
    EXPECT_TRUE(fromPixels->getRectInPixels().equals(KTRect(2.0f, 2.0f, 4.0f, 4.0f)));
    fromPixels->setOffsetInPixels(KTPoint(8.0f, 8.0f));
    EXPECT_TRUE(fromPixels->getOffset().equals(KTPoint(4.0f, 4.0f)));
}

TEST_F(KTSpriteFrameTest, TextureComesFromTheFrameOrItsFileName)
{
    KTTexture2D* texture = quadrantTexture();
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(texture, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    EXPECT_EQ(texture, frame->getTexture());
    // One reference from making the texture and one held by the frame.
    EXPECT_EQ(2u, texture->retainCount());

    KTSpriteFrame* byName = KTSpriteFrame::create(dataFile("quadrants.png").c_str(), KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    KTTexture2D* loaded = byName->getTexture();
    ASSERT_NE(nullptr, loaded);
    // The same object from the texture cache shows that the frame loads its file through that
    // cache.
    EXPECT_EQ(loaded, KTTextureCache::sharedTextureCache()->addImage(dataFile("quadrants.png").c_str()));
    // A texture set directly takes precedence over the file name.
    byName->setTexture(texture);
    EXPECT_EQ(texture, byName->getTexture());

    KTSpriteFrame* none = KTSpriteFrame::createWithTexture(nullptr, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    EXPECT_EQ(nullptr, none->getTexture());
}

TEST_F(KTSpriteFrameTest, CopyHasItsOwnMesh)
{
    KTSpriteFrame* frame = new KTSpriteFrame();
    frame->initWithTexture(quadrantTexture(), KTRect(2.0f, 4.0f, 6.0f, 8.0f), true, KTPoint(1.0f, 1.0f),
                           KTSize(9.0f, 9.0f));
    // Null means that no mesh was ever set, unlike the empty mesh at the end of this test.
    EXPECT_EQ(nullptr, frame->getPolygonData());
    frame->setPolygonData({{1.0f, 2.0f, 0.5f, 0.25f}, {3.0f, 4.0f, 0.75f, 1.0f}}, {0, 1, 1});
    auto* copy = static_cast<KTSpriteFrame*>(frame->copy());
    EXPECT_EQ(frame->getTexture(), copy->getTexture());
    // The original goes before the copy is examined, so a mesh merely borrowed from it would no
    // longer be valid.
    frame->release();

    EXPECT_TRUE(copy->getRectInPixels().equals(KTRect(2.0f, 4.0f, 6.0f, 8.0f)));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getOffsetInPixels().equals(KTPoint(1.0f, 1.0f)));
    ASSERT_NE(nullptr, copy->getPolygonData());
    ASSERT_EQ(2u, copy->getPolygonData()->vertices.size());
    EXPECT_FLOAT_EQ(3.0f, copy->getPolygonData()->vertices[1].x);
    EXPECT_EQ(3u, copy->getPolygonData()->indices.size());

    // Setting an empty mesh leaves polygon data that is present but has no vertices; it does not
    // return to null.
    copy->setPolygonData({}, {});
    EXPECT_TRUE(copy->getPolygonData()->vertices.empty());
    copy->release();
}

} // namespace
} // namespace test
} // namespace kite
