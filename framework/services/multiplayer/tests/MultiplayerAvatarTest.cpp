/*
 * Tests how a participant's avatar reaches the container nodes that asked for it. The fixture
 * feeds the manager two participants through callback 25. The tests call getAvatar, check what the
 * recording connector was asked for, and play the platform's answer with callback 26. Pictures are
 * real PNG bytes, so decoding runs for real. The last test moves decoding to the worker thread and
 * then pumps the framework queue itself.
 */
#include "framework/services/multiplayer/MultiplayerParticipant.h"

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "framework/core/WorkerThread.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>

namespace qvutil {
namespace {

using namespace kite;
using qvtest::RecordingConnector;
using qvtest::Strings;

class MultiplayerAvatarTest : public kite::testing::GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        qvtest::registerRecordingConnector();
    }

    void SetUp() override
    {
        // The base comes first because gathering GPU info and building textures need its GL
        // context.
        GLTestFixture::SetUp();
        // The texture size limit, as the director learns it at start-up.
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        manager = qvtest::makeRecordingManager(recorder);
        // The texts are match, player, participant, name and avatar reference. Bo's empty
        // reference makes him the player for whom nothing can be requested.
        manager->onNativeCallback(25, "Rec", {"m1", "anna", "pa", "Anna", "ref-a"}, 0, nullptr);
        manager->onNativeCallback(25, "Rec", {"m1", "bo", "pb", "Bo", ""}, 0, nullptr);
        anna = manager->getPlayer("anna");
    }

    void TearDown() override
    {
        // The manager is purged while the GL context still exists, since avatars it may hold are
        // textures.
        MultiplayerManager::purgeInstance();
        GLTestFixture::TearDown();
    }

    // A sprite of a plain texture of the given size.
    static KTSprite* sprite(unsigned width, unsigned height)
    {
        std::vector<unsigned char> pixels(width * height * 4, 200);
        KTTexture2D* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, width, height,
                              KTSize(static_cast<float>(width), static_cast<float>(height)));
        texture->autorelease();
        return KTSprite::createWithTexture(texture);
    }

    // The bytes of a PNG file of width x height pixels.
    static std::string png(int width, int height)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 90);
        KTImage* image = new KTImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), KTImage::kFmtRawData, width, height);
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "multiplayer-avatar-test.png";
        EXPECT_TRUE(image->saveToFile(path.c_str(), false));
        image->release();
        std::ifstream in(path, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        return data;
    }

    void deliver(const std::string& playerId, const std::string& data)
    {
        // Empty data goes in as a null pointer with length 0. The callback takes a plain char
        // pointer, hence the cast, and it is expected to return false for known and unknown
        // players alike.
        EXPECT_FALSE(manager->onNativeCallback(26, "Rec", {playerId}, data.size(), data.empty() ? nullptr : const_cast<char*>(data.data())));
    }

    static KTNode* onlyChild(KTNode* container)
    {
        return static_cast<KTNode*>(container->getChildren()->objectAtIndex(0));
    }

    MultiplayerManager* manager = nullptr;
    MultiplayerParticipant* anna = nullptr;
    qvtest::MultiplayerRecorder recorder;
};

TEST_F(MultiplayerAvatarTest, OneRequestFillsEveryWaitingContainerToItsSize)
{
    // Both containers wait on one request: the second getAvatar adds no call. The large one holds
    // its placeholder and, under tag 1, the busy sprite.
    KTNode* large = anna->getAvatar(sprite(16, 16), sprite(4, 4), true);
    KTNode* small = anna->getAvatar(sprite(4, 2), nullptr, true);
    EXPECT_EQ(Strings{"avatar anna ref-a 1"}, RecordingConnector::calls());
    ASSERT_EQ(2u, large->getChildrenCount());
    KTNode* busy = large->getChildByTag(1);
    ASSERT_NE(nullptr, busy);
    EXPECT_FLOAT_EQ(10.0f, busy->getPositionX());
    EXPECT_FLOAT_EQ(10.0f, busy->getPositionY());

    deliver("nobody", png(8, 4));
    deliver("anna", png(8, 4));
    struct Expected {
        KTNode* container;
        float scale;
        float x;
        float y;
    };
    // The 8 x 4 picture takes the smaller of the two side ratios and sits in the centre. In 16 x
    // 16 the ratios are 2 and 4, so scale 2 at (8, 8); in 4 x 2 both are 0.5, at (2, 1).
    for (const Expected& e : {Expected{large, 2.0f, 8.0f, 8.0f}, Expected{small, 0.5f, 2.0f, 1.0f}}) {
        ASSERT_EQ(1u, e.container->getChildrenCount());
        KTNode* avatar = onlyChild(e.container);
        EXPECT_FLOAT_EQ(e.scale, avatar->getScale());
        EXPECT_FLOAT_EQ(e.x, avatar->getPositionX());
        EXPECT_FLOAT_EQ(e.y, avatar->getPositionY());
    }
    EXPECT_FALSE(anna->isAvatarRequested());

    // The picture is kept now, so this container gets it at once, with scale min(8/8, 8/4) = 1,
    // and the call count stays at one.
    KTNode* later = anna->getAvatar(sprite(8, 8), sprite(2, 2), true);
    ASSERT_EQ(1u, later->getChildrenCount()) << "the placeholder goes";
    EXPECT_FLOAT_EQ(1.0f, onlyChild(later)->getScale());
    EXPECT_EQ(1u, RecordingConnector::calls().size());
}

TEST_F(MultiplayerAvatarTest, AnAvatarThatFailsToDecodeEndsTheRequestSoTheNextContainerAsksAgain)
{
    // Plain text, a PNG cut after 40 bytes, and no data at all. Each round must ask afresh, which
    // works only if the failure before it cleared the request.
    for (const std::string& broken : {std::string("not an image"), png(4, 4).substr(0, 40), std::string()}) {
        RecordingConnector::calls().clear();
        KTNode* container = anna->getAvatar(sprite(8, 8), sprite(2, 2), false);
        EXPECT_EQ(Strings{"avatar anna ref-a 0"}, RecordingConnector::calls());
        deliver("anna", broken);
        EXPECT_FALSE(anna->isAvatarRequested());
        EXPECT_EQ(nullptr, container->getChildByTag(1));
        EXPECT_EQ(1u, container->getChildrenCount()) << "the placeholder stays";
    }
}

TEST_F(MultiplayerAvatarTest, WithoutReferenceOrWaitingContainerNothingIsAskedOrKept)
{
    // Bo has no reference, so even with a busy sprite passed in only the placeholder is added.
    KTNode* plain = manager->getPlayer("bo")->getAvatar(sprite(6, 6), sprite(2, 2), true);
    EXPECT_EQ(1u, plain->getChildrenCount());
    deliver("anna", png(2, 2));
    EXPECT_TRUE(RecordingConnector::calls().empty());
    KTNode* first = anna->getAvatar(sprite(6, 6), nullptr, true);
    EXPECT_EQ(Strings{"avatar anna ref-a 1"}, RecordingConnector::calls()) << "the early image was dropped";
    EXPECT_EQ(1u, first->getChildrenCount());
}

// The game decodes pictures on the worker thread: the callback returns at once, and the picture
// reaches its containers through the GL thread's queue once decoded.
TEST_F(MultiplayerAvatarTest, InTheBackgroundThePictureArrivesAfterTheCallbackThroughTheGLThread)
{
    MultiplayerManager::setDecodesAvatarsInBackground(true);
    KTNode* container = anna->getAvatar(sprite(8, 8), sprite(2, 2), true);
    deliver("anna", png(4, 4));
    EXPECT_EQ(2u, container->getChildrenCount()) << "placeholder and busy sprite while the picture is decoded";
    // The worker runs its functions in order: once this one ran, the decode before it is done.
    std::promise<void> decoded;
    // The lambda holds the promise by reference, so the test must wait before the promise goes out
    // of scope.
    WorkerThread::sharedInstance()->scheduleFunction([&decoded]() { decoded.set_value(); });
    decoded.get_future().wait();
    EXPECT_EQ(2u, container->getChildrenCount()) << "handed over on the GL thread only";
    // Runs the queued handover: the picture replaces both sprites, and 4 x 4 in 8 x 8 gives scale
    // 2.
    Framework::processFrameworkUpdates();
    ASSERT_EQ(1u, container->getChildrenCount());
    EXPECT_FLOAT_EQ(2.0f, onlyChild(container)->getScale());
    EXPECT_FALSE(anna->isAvatarRequested());
    MultiplayerManager::setDecodesAvatarsInBackground(false);
}

}  // namespace
}  // namespace qvutil
