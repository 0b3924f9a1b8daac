/*
 * Tests a snapshot's cover image: the file name derived from its identifier, rendering a node into
 * that PNG file, and the containers that show a placeholder until the cover arrives. A requested
 * cover comes back through the manager as callback 16, which settles all waiting containers at
 * once. Rendering and textures need a live GL context, so the fixture builds on the GL one.
 */
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

#include <filesystem>

namespace qvutil {
namespace {

using namespace kite;
using qvtest::runFrame;
using qvtest::Strings;

class CloudStorageSnapshotTest : public kite::testing::GLTestFixture {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    // The GL fixture must come first, since the GPU query and the director both work on its
    // context and view.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The texture size limit, as the director learns it at start-up.
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        // Drawing as a running director draws.
        KTDirector* director = KTDirector::sharedDirector();
        if (director->getOpenGLView() != glView_) {
            director->setOpenGLView(glView_);
        }
        director->setProjection(kKTDirectorProjection2D);
        director->setAlphaBlending(true);
        manager = qvtest::recordingManager(&calls);
        // Callback 15 without bytes is the shortest way to a snapshot. The manager owns it, so the
        // pointer ends with the purge or with callback 11.
        manager->onNativeCallback(15, "Rec", {"a", "", "0", "0"}, 0, nullptr);
        snapshot = manager->getSnapshot("a", "Rec");
    }
    void TearDown() override
    {
        // Purged before the GL teardown, so that textures held by snapshots are let go while the
        // context still exists.
        CloudStorageManager::purgeInstance();
        runFrame();
        GLTestFixture::TearDown();
    }

    // A sprite of one colour, width x height texels.
    static KTSprite* sprite(unsigned width, unsigned height, unsigned char red = 200)
    {
        // Four bytes per texel, RGBA. Only red and alpha are set, so a drawn texel differs from a
        // clear one in both.
        std::vector<unsigned char> pixels(width * height * 4, 0);
        for (size_t index = 0; index < pixels.size(); index += 4) {
            pixels[index] = red;
            pixels[index + 3] = 255;
        }
        KTTexture2D* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, width, height,
                              KTSize(static_cast<float>(width), static_cast<float>(height)));
        // Gives up the creating reference. The sprite made from the texture keeps it alive from
        // then on.
        texture->autorelease();
        return KTSprite::createWithTexture(texture);
    }

    // Callback 16 with a PNG of width x height pixels, or with the given bytes.
    void deliverCover(unsigned width, unsigned height)
    {
        const std::vector<unsigned char> png =
            ktEncodePngRGBA(width, height, std::vector<unsigned char>(width * height * 4, 255));
        deliverBytes(std::string(png.begin(), png.end()));
    }
    void deliverBytes(const std::string& bytes)
    {
        char* data = bytes.empty() ? nullptr : qvtest::block(bytes);
        // The manager answers false for a cover, good or bad, so the block stays ours and is freed
        // below. With no bytes it gets a null pointer and length 0, which counts as a failed
        // request.
        EXPECT_FALSE(manager->onNativeCallback(16, "Rec", {"a"}, bytes.size(), data));
        delete[] data;
    }
    static std::string coverPath(CloudStorageSnapshot* s)
    {
        return KTFileUtils::sharedFileUtils()->getWritablePath() + s->getOutputFilename();
    }
    // Answers null unless there is exactly one child, so a busy sprite or placeholder left beside
    // the cover makes the check fail.
    static KTNode* onlyChild(KTNode* container)
    {
        return container->getChildrenCount() == 1 ? static_cast<KTNode*>(container->getChildren()->objectAtIndex(0))
                                                  : nullptr;
    }

    Strings calls;
    CloudStorageManager* manager = nullptr;
    CloudStorageSnapshot* snapshot = nullptr;
};

TEST_F(CloudStorageSnapshotTest, OutputFileNameReplacesSlashesAndBackslashes)
{
    const struct {
        const char* id;
        const char* file;
    } cases[] = {
        {"saves/slot\\1", "_snapshot_saves_slot_1.png"}, {"plain", "_snapshot_plain.png"}, {"", "_snapshot_.png"}};
    for (const auto& entry : cases) {
        snapshot->setSnapshotIdentifier(entry.id);
        EXPECT_EQ(entry.file, snapshot->getOutputFilename()) << entry.id;
    }
    // Puts back the identifier under which the manager created this snapshot.
    snapshot->setSnapshotIdentifier("a");
}

TEST_F(CloudStorageSnapshotTest, SetImageRendersTheNodeToTheCoverFile)
{
    const struct {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {{-1, -1, 40, 20}, {64, 32, 64, 32}};
    // A size of -1 takes the node's own 40 x 20. The 64 x 32 case leaves a margin that must stay
    // transparent.
    for (const auto& entry : cases) {
        KTSprite* node = sprite(40, 20);
        // A centred anchor would shift the drawing by half the node, 20 and 10 pixels, if setImage
        // did not allow for it. The checks after the call show that the node gets its own settings
        // back.
        node->setAnchorPoint(KTPoint(0.5f, 0.5f));
        snapshot->setImage(node, entry.width, entry.height);
        EXPECT_EQ(0.5f, node->getAnchorPoint().x);
        EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());
        KTImage* image = new KTImage();
        image->autorelease();
        ASSERT_TRUE(image->initWithImageFileThreadSafe(coverPath(snapshot).c_str(), KTImage::kFmtPng));
        ASSERT_EQ(entry.expectedWidth, image->getWidth());
        ASSERT_EQ(entry.expectedHeight, image->getHeight());
        // The node lies from the texture's corner on, whatever its anchor: its far corner is
        // drawn, what lies beyond it stays clear.
        auto pixel = [&](int x, int y) {
            // Image rows run from the top while y counts from the bottom. At height 20, y 19 is
            // row 0; at height 32 it is row 12.
            return image->getData() + ((image->getHeight() - 1 - y) * image->getWidth() + x) * 4;
        };
        EXPECT_NEAR(200, pixel(39, 19)[0], 2);
        EXPECT_EQ(255, pixel(39, 19)[3]);
        if (entry.width > 40) {
            EXPECT_EQ(0, pixel(entry.width - 1, entry.height - 1)[3]);
        }
    }
    // A null node must be tolerated.
    snapshot->setImage(nullptr, 10, 10);
}

TEST_F(CloudStorageSnapshotTest, WaitingContainersShareOneRequestAndGetTheCoverFittedToTheirSize)
{
    // The placeholder sets the container's size: 40 x 10 here, 10 x 10 for the next. Until the
    // cover comes, the placeholder and the busy sprite are both children.
    KTNode* wide = snapshot->loadImage(sprite(40, 10), sprite(4, 4));
    KTNode* square = snapshot->loadImage(sprite(10, 10), nullptr);
    // Two containers wait, but only the first load sends a request.
    EXPECT_EQ((Strings{"cover a"}), calls);
    EXPECT_EQ(2u, wide->getChildrenCount());
    EXPECT_EQ(2u, snapshot->getWaitingNodeCount());

    deliverCover(20, 20);
    EXPECT_EQ(0u, snapshot->getWaitingNodeCount());
    ASSERT_NE(nullptr, onlyChild(wide));
    // The smaller ratio wins so that the whole cover fits: 40/20 is 2 and 10/20 is 0.5, giving
    // 0.5. The cover is centred, at x 20 of 40.
    EXPECT_FLOAT_EQ(0.5f, onlyChild(wide)->getScale());
    EXPECT_FLOAT_EQ(20.0f, onlyChild(wide)->getPosition().x);
    ASSERT_NE(nullptr, onlyChild(square));
    EXPECT_FLOAT_EQ(0.5f, onlyChild(square)->getScale());

    // Known now: a new container shows it at once.
    calls.clear();
    KTNode* later = snapshot->loadImage(sprite(40, 40), sprite(4, 4));
    ASSERT_NE(nullptr, onlyChild(later));
    EXPECT_FLOAT_EQ(2.0f, onlyChild(later)->getScale());
    EXPECT_TRUE(calls.empty());
}

TEST_F(CloudStorageSnapshotTest, FailedCoverDropsTheBusySpriteAndTheNextLoadAsksAgain)
{
    // Two ways to fail: an answer without bytes, and bytes that do not decode as an image.
    for (const std::string& answer : {std::string(), std::string("not an image")}) {
        calls.clear();
        KTSprite* placeholder = sprite(10, 10);
        KTNode* container = snapshot->loadImage(placeholder, sprite(4, 4));
        deliverBytes(answer);
        EXPECT_EQ(placeholder, onlyChild(container));
        // The busy sprite carries tag 1. It must go while the placeholder stays.
        EXPECT_EQ(nullptr, container->getChildByTag(1));
        EXPECT_EQ(0u, snapshot->getWaitingNodeCount());
        // Both sprites may be null. The failure was not remembered as a cover, so this load sends
        // a second request.
        snapshot->loadImage(nullptr, nullptr);
        EXPECT_EQ((Strings{"cover a", "cover a"}), calls);
        // Answers that second request. Left open, it would be shared by the next round's first
        // load, and the expected "cover a" would be missing.
        deliverBytes("");
    }
}

TEST_F(CloudStorageSnapshotTest, CoverFileGoesWithItsSnapshot)
{
    snapshot->setImage(sprite(8, 8), -1, -1);
    // The path is worked out before callback 11, because the snapshot may not be used once it is
    // deleted.
    const std::string path = coverPath(snapshot);
    ASSERT_TRUE(std::filesystem::exists(path));
    snapshot->loadImage(sprite(4, 4), sprite(2, 2));
    manager->onNativeCallback(11, "Rec", {"a"}, 0, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace qvutil
