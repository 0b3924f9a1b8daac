/*
 * Tests how a picture container, the node handed out for a quest icon, a quest banner or a
 * player's avatar, goes from waiting to filled. A test asks a quest or a player for containers,
 * runs a frame and reads in g_images what PictureBackend was asked to fetch. It then plays the
 * platform's part by calling deliver, which feeds raw pixels to the manager, and looks at the
 * children of the containers. The fixture rebuilds the manager, one quest and two players for each
 * test and empties g_images last, so no request leaks from one test into the next.
 */
#include "framework/services/socialgaming/SocialGamingQuest.h"

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "framework/services/socialgaming/SocialGamingConnectorObjC.h"
#include "framework/services/socialgaming/platform/SocialGamingManager.h"
#include "framework/services/socialgaming/tests/SocialGamingTestSupport.h"

namespace qvutil {
namespace {

using namespace kite;
using qvtest::runFrame;
using qvtest::Strings;

// Global because the backend is made by a registered factory and the tests hold no pointer to it.
// An entry reads id, type, location, so a quest icon gives "q 1 icon-url".
Strings g_images;

// Records the picture requests that reach the platform side.
class PictureBackend : public qvinternal::SocialGamingBackend {
public:
    bool initWithModuleIdentifier(const std::string&, const BackendData&) override { return true; }
    void setup() override {}
    void dispose() override {}
    void login() override {}
    void logout() override {}
    void requestImage(const std::string& id, unsigned type, const std::string& location) override
    {
        g_images.push_back(id + " " + std::to_string(type) + " " + location);
    }
    void sendScore(const std::string&, int64_t) override {}
    void requestScores(const std::string&, unsigned, unsigned, bool) override {}
    void showLeaderboard(const std::string&, unsigned, unsigned) override {}
    void requestAchievements() override {}
    void unlockAchievement(const std::string&, bool) override {}
    void setAchievementProgress(const std::string&, int, bool) override {}
    void showAchievements() override {}
    void acceptRequest(const std::string&) override {}
    void dismissRequest(const std::string&) override {}
    void sendRequest(int, const ByteBuffer&, const ByteBuffer&, const std::string&) override {}
    void getRequests(bool) override {}
    void showRequests() override {}
    void showQuests(const std::string&) override {}
    void loadQuests() override {}
    void acceptQuest(const std::string&) override {}
    void claimQuest(const std::string&, const std::string&) override {}
    void sendQuestEvent(const std::string&, int) override {}
};

class SocialGamingPictureTest : public kite::testing::GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        // The class name ties the two registrations together: the connector made for module type
        // "pictures" asks for "PictureBackend", so both places must use the same text.
        qvinternal::PlatformBackend::registerBackendClass("PictureBackend", []() { return new PictureBackend(); });
        SocialGamingManager::registerModuleType(std::make_shared<SocialGamingManager::Descriptor>(
            "pictures", [](const std::string& module, const std::string& type) -> qvinternal::SocialGamingConnector* {
                return new qvinternal::SocialGamingConnectorObjC(module, type, "PictureBackend");
            }));
    }
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The texture size limit, as the director learns it at start-up.
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        SocialGamingManager::purgeInstance();
        manager = SocialGamingManager::sharedInstance();
        manager->createModule("Pic", "pictures", Framework::PLATFORM_ALL);
        manager->init();
        // Callback 32 brings a quest with id q and its two picture locations; callback 3 brings a
        // player with id, name and avatar location. Bo's location is empty, which the player test
        // relies on.
        EXPECT_TRUE(manager->onNativeCallback(
            32, "Pic", {"q", "Quest", "", "c", "0", "0", "icon-url", "banner-url", "0", "0", "2"}, 0, nullptr));
        manager->onNativeCallback(3, "Pic", {"p", "Anna", "avatar-url"}, 0, nullptr);
        manager->onNativeCallback(3, "Pic", {"plain", "Bo", ""}, 0, nullptr);
        quest = manager->getQuests("Pic").at(0);
        // Lets work queued by the set-up run before g_images is emptied, so a test counts just its
        // own requests.
        runFrame();
        g_images.clear();
    }
    void TearDown() override
    {
        SocialGamingManager::purgeInstance();
        // Work still queued at the purge runs here, before the base fixture takes its own part
        // down.
        runFrame();
        GLTestFixture::TearDown();
    }

    // A sprite of a plain texture of the given size.
    static KTSprite* sprite(unsigned width, unsigned height)
    {
        // RGBA8888 takes four bytes a pixel, so a 10 by 20 sprite needs 800 bytes.
        std::vector<unsigned char> pixels(width * height * 4, 200);
        KTTexture2D* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, width, height,
                              KTSize(static_cast<float>(width), static_cast<float>(height)));
        // Gives up the reference from new, so the helper owns nothing once it returns.
        texture->autorelease();
        return KTSprite::createWithTexture(texture);
    }

    // Callback 4 with the given size texts and byte count; the manager never keeps the bytes.
    void deliver(const std::string& id, const std::string& type, const std::string& width, const std::string& height,
                 unsigned long count)
    {
        // A count of 0 hands over null instead of an empty array. The bytes are zeroed, as the
        // tests look at sizes and not at colours.
        char* bytes = count > 0 ? new char[count]() : nullptr;
        EXPECT_FALSE(manager->onNativeCallback(4, "Pic", {id, type, width, height}, count, bytes));
        delete[] bytes;
    }

    // Reads index 0 without looking at the count, so a test must first have asserted that the
    // container has a child.
    static KTNode* onlyChild(KTNode* container)
    {
        return static_cast<KTNode*>(container->getChildren()->objectAtIndex(0));
    }

    SocialGamingManager* manager = nullptr;
    SocialGamingQuest* quest = nullptr;
};

TEST_F(SocialGamingPictureTest, WaitingIconContainersShareOneRequestAndReceiveTheFittedPicture)
{
    KTNode* first = quest->getIconImage(sprite(10, 20), sprite(4, 4));
    KTNode* second = quest->getIconImage(sprite(10, 20), nullptr);
    KTNode* unsized = quest->getIconImage(nullptr, nullptr);
    KTNode* banner = quest->getBannerImage(nullptr, nullptr);
    runFrame();
    // Three icon containers lead to one icon request, type 1; the banner is type 2 and is asked
    // for separately.
    EXPECT_EQ((Strings{"q 1 icon-url", "q 2 banner-url"}), g_images);
    // The two children are the placeholder and, under tag 1, the loading sprite.
    EXPECT_EQ(2u, first->getChildrenCount());
    EXPECT_NE(nullptr, first->getChildByTag(1));

    deliver("q", "1", "2", "2", 16);
    for (KTNode* container : {first, second}) {
        ASSERT_EQ(1u, container->getChildrenCount());
        KTNode* picture = onlyChild(container);
        // The picture is fitted inside the placeholder with its shape kept: of 10/2 = 5 and 20/2 =
        // 10 the smaller is the scale, and the position is the middle of 10 by 20.
        EXPECT_FLOAT_EQ(5.0f, picture->getScale());
        EXPECT_FLOAT_EQ(5.0f, picture->getPositionX());
        EXPECT_FLOAT_EQ(10.0f, picture->getPositionY());
    }
    ASSERT_EQ(1u, unsized->getChildrenCount());
    // Without a placeholder there is no size to fit, so the picture keeps its own.
    EXPECT_FLOAT_EQ(1.0f, onlyChild(unsized)->getScale());
    EXPECT_EQ(0u, banner->getChildrenCount()) << "the banner still waits";

    g_images.clear();
    // The delivered picture is kept, so a later container is filled without a new request.
    KTNode* third = quest->getIconImage(sprite(4, 4), nullptr);
    runFrame();
    EXPECT_EQ(Strings{}, g_images);
    EXPECT_EQ(1u, third->getChildrenCount());
}

TEST_F(SocialGamingPictureTest, AFailedDeliveryRemovesOnlyTheLoadingSpriteAndTheNextContainerAsksAgain)
{
    struct Bad {
        const char* width;
        const char* height;
        unsigned long count;
    };
    // The right count is width times height times 4. 15 and 17 miss 16 by one byte, while -2 times
    // -2 still gives 16 and 100000 times 1 gives 400000, so those two must be turned down for
    // their sides and not for the count. The last entry sends null.
    const Bad deliveries[] = {
        {"2", "2", 15}, {"2", "2", 17}, {"-2", "-2", 16}, {"x", "2", 8}, {"0", "4", 16}, {"100000", "1", 400000},
        {"2", "2", 0},
    };
    for (const Bad& bad : deliveries) {
        SCOPED_TRACE(std::string(bad.width) + "x" + bad.height + " " + std::to_string(bad.count));
        g_images.clear();
        KTNode* container = quest->getIconImage(sprite(8, 8), sprite(2, 2));
        runFrame();
        EXPECT_EQ(Strings{"q 1 icon-url"}, g_images);
        deliver("q", "1", bad.width, bad.height, bad.count);
        EXPECT_EQ(nullptr, container->getChildByTag(1));
        EXPECT_EQ(1u, container->getChildrenCount()) << "the placeholder stays";
    }
}

TEST_F(SocialGamingPictureTest, PlayerPicturesAreAskedForOnceAndRefreshEveryContainer)
{
    // Bo has no avatar location, so the placeholder is the one child: no loading sprite and, as
    // the list below shows, no request.
    KTNode* plain = manager->getPlayer("plain")->getAvatar(sprite(6, 6), sprite(2, 2), "Pic");
    EXPECT_EQ(1u, plain->getChildrenCount());

    SocialGamingPlayer* anna = manager->getPlayer("p");
    KTNode* first = anna->getAvatar(sprite(6, 6), sprite(2, 2), "Pic");
    KTNode* second = anna->getAvatar(sprite(6, 6), sprite(2, 2), "Pic");
    // 2 by 2 needs 16 bytes, so 3 bytes fail. Unlike a quest icon, the avatar is not asked for
    // again by the next container.
    deliver("p", "0", "2", "2", 3);
    KTNode* third = anna->getAvatar(nullptr, nullptr, "Pic");
    runFrame();
    EXPECT_EQ(Strings{"p 0 avatar-url"}, g_images) << "a failed delivery leaves the picture requested";
    EXPECT_EQ(nullptr, first->getChildByTag(1));

    // A good delivery can still follow a failed one, and it fills the containers made before and
    // after the failure. 3 by 3 by 4 is 36 bytes, and 6/3 gives the scale 2.
    deliver("p", "0", "3", "3", 36);
    for (KTNode* container : {first, second}) {
        ASSERT_EQ(1u, container->getChildrenCount());
        EXPECT_FLOAT_EQ(2.0f, onlyChild(container)->getScale());
    }
    EXPECT_EQ(1u, third->getChildrenCount());
    // An unknown player and an unknown picture type are passed over. Had a 1 by 1 picture reached
    // the first container, its scale would now be 6/1 = 6.
    deliver("nobody", "0", "1", "1", 4);
    deliver("p", "7", "1", "1", 4);
    EXPECT_FLOAT_EQ(2.0f, onlyChild(first)->getScale());
}

}  // namespace
}  // namespace qvutil
