/*
 * Runs small scene helpers under a live director and checks what appears on screen or is left
 * behind. The tests mostly share one pattern: start or replace a scene, advance with frame(), then
 * read the scene log, a service's state or the pixels. A scene change requested from the director
 * takes effect on the next frame(), so checks come after that call. Services, caches and the
 * profile are singletons that outlive a test, so a test sets the values it depends on.
 */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "engine/base/tests/SceneFixture.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Locale.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/profile/IOSUtils.h"
#include "framework/services/ad/AdManager.h"
#include "game/scenes/InterstitialScene.h"
#include "game/match/KTEmptyTransition.h"
#include "game/core/LanguageConfig.h"
#include "game/profile/MySocialgamingDelegate.h"
#include "game/scenes/PlatformUtils.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {
namespace {

using kite::test::RecordingScene;

bool logged(const kite::test::SceneLog& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// A scene that listens to the social gaming service while it is on screen, as the main menu does.
class ListeningScene : public kite::KTScene, public MySocialgamingDelegate {
public:
    static ListeningScene* create()
    {
        ListeningScene* scene = new ListeningScene();
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        // Registers after the base class has entered. onExit() undoes the two steps in reverse, so
        // the service has dropped the listener before the scene stops running.
        KTScene::onEnter();
        qvutil::SocialGamingManager::sharedInstance()->addDelegate(this, "");
    }

    void onExit() override
    {
        qvutil::SocialGamingManager::sharedInstance()->removeDelegate(this, "");
        KTScene::onExit();
    }
};

class SceneHelpersTest : public kite::test::SceneFixture {
protected:
    void TearDown() override
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        SceneFixture::TearDown();
    }

    // Filled and empty bullets side by side on one small texture.
    void addBulletFrames()
    {
        // 32 x 16 pixels at 4 bytes each make a 2048-byte buffer, all white and opaque. The two
        // frames differ in their origin, x 0 against x 16, and filled() tells them apart by that.
        kite::KTTexture2D* texture = new kite::KTTexture2D();
        std::vector<uint8_t> pixels(32 * 16 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 32, 16, kite::KTSize(32, 16));
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 10, 10)), "xpBullet");
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(16, 0, 10, 10)),
                              "xpBulletEmpty");
        texture->release();
    }

    // Per bullet, whether it shows the filled frame.
    static std::vector<bool> filled(kite::KTNode* row)
    {
        std::vector<bool> result;
        for (int i = 0; i < static_cast<int>(row->getChildrenCount()); ++i) {
            auto* sprite = static_cast<kite::KTSprite*>(row->getChildren()->objectAtIndex(i));
            result.push_back(sprite->getTextureRect().origin.x == 0.0f);
        }
        return result;
    }
};

TEST_F(SceneHelpersTest, PlainTransitionShowsTheNewSceneAtOnceAndExitsTheOldOneAfterItsDuration)
{
    RecordingScene* match = RecordingScene::create("match", &log);
    director->runWithScene(match);
    frame();
    RecordingScene* end = RecordingScene::create("end", &log);
    KTEmptyTransition* transition = KTEmptyTransition::transitionWithDuration(0.5f, end);
    ASSERT_NE(nullptr, transition);
    director->replaceScene(transition);
    // Throws away what was logged so far, so the next takeLog() holds the entries of a single
    // frame.
    takeLog();

    frame();
    kite::test::SceneLog first = takeLog();
    EXPECT_TRUE(logged(first, "end.onEnter"));
    EXPECT_TRUE(logged(first, "end.draw")) << "the end screen is drawn on the first frame";
    EXPECT_FALSE(logged(first, "match.onExit"));

    // One frame() is a sixtieth of a second: 27 more make the 0.45 s of the message, short of the
    // 0.5 s duration, and the six after them bring it to 0.55 s, past the end.
    for (int i = 0; i < 27; ++i) {
        frame();
    }
    EXPECT_FALSE(logged(takeLog(), "match.onExit")) << "0.45 s: the match is still there";
    for (int i = 0; i < 6; ++i) {
        frame();
    }
    kite::test::SceneLog later = takeLog();
    EXPECT_TRUE(logged(later, "match.onExit"));
    EXPECT_TRUE(logged(later, "end.onEnterTransitionDidFinish"));
    EXPECT_EQ(end, director->getRunningScene());
}

TEST_F(SceneHelpersTest, InterstitialScenePutsTheBannerBackWhenLeft)
{
    // A player who has not bought the ads away: earlier tests may have left the profile either way.
    PlayerProfile::sharedInstance()->setHasAds(true);
    qvutil::AdManager* ads = qvutil::AdManager::sharedInstance();
    // Hidden beforehand, so the visible banner at the end must come from leaving the interstitial.
    ads->setAdVisibility(false, "");
    InterstitialScene* interstitial = InterstitialScene::create();
    ASSERT_NE(nullptr, interstitial);
    director->runWithScene(interstitial);
    frame();
    EXPECT_FALSE(ads->getAdVisibility(""));
    director->replaceScene(RecordingScene::create("next", &log));
    frame();
    EXPECT_TRUE(ads->getAdVisibility(""));
}

TEST_F(SceneHelpersTest, SocialGamingDelegateSceneKeepsItsRetainCountThroughEnterAndExit)
{
    ListeningScene* scene = ListeningScene::create();
    // The test's own reference keeps the scene alive after the director lets go of it. The frame
    // lets the pending autorelease from create() run out before the count is taken; otherwise that
    // count would include a reference that is gone later.
    scene->retain();
    frame();
    const unsigned before = scene->retainCount();
    director->runWithScene(scene);
    frame();
    qvutil::SocialGamingManager* manager = qvutil::SocialGamingManager::sharedInstance();
    // Fetches the list afresh on each call. The cast matters: the delegate is not the first base
    // of ListeningScene, so its address differs from the scene's, and the list holds delegate
    // pointers.
    auto listening = [manager, scene]() {
        const auto& delegates = manager->getDelegates("");
        return std::count(delegates.begin(), delegates.end(), static_cast<qvutil::SocialGamingDelegate*>(scene));
    };
    ASSERT_EQ(1, listening());
    // The empty defaults take any answer.
    manager->onNativeCallback(0, "SocialGamingPlugin", {"p-1"}, 0, nullptr);

    director->replaceScene(RecordingScene::create("next", &log));
    frame();
    EXPECT_EQ(0, listening());
    EXPECT_EQ(before, scene->retainCount());
    scene->release();
}

TEST_F(SceneHelpersTest, BulletRowFillsWithExperience)
{
    addBulletFrames();
    struct Case {
        int xp;
        int full;
    };
    // 700 passes the first two thirds of rank 1; far past the top every bullet but the last fills.
    const Case cases[] = {{0, 0}, {333, 0}, {334, 1}, {700, 2}, {1000, 3}, {3000, 6}, {1000000, 19}};
    // The first 1000 points are split in thirds at 333.3, 666.7 and 1000, so 333 fills no bullet,
    // 334 one and 700 two. Bullets fill in child order, hence the expected row is c.full times
    // true followed by false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        kite::KTNode* row = PlatformUtils::createBulletNode(c.xp);
        ASSERT_NE(nullptr, row);
        const std::vector<bool> bullets = filled(row);
        ASSERT_EQ(20u, bullets.size());
        std::vector<bool> expected(20, false);
        std::fill(expected.begin(), expected.begin() + c.full, true);
        EXPECT_EQ(expected, bullets);
    }
    kite::KTNode* row = PlatformUtils::createBulletNode(700);
    // The row is 20.5 steps of 6.75 wide, 138.375 in total. The bullet at index 2 starts at 2 *
    // 6.75 = 13.5 with its anchor on its left edge, and sits at 5, half the row's height of 10.
    EXPECT_FLOAT_EQ(20.5f * 6.75f, row->getContentSize().width);
    EXPECT_FLOAT_EQ(10.0f, row->getContentSize().height);
    auto* third = static_cast<kite::KTNode*>(row->getChildren()->objectAtIndex(2));
    EXPECT_FLOAT_EQ(2 * 6.75f, third->getPosition().x);
    EXPECT_FLOAT_EQ(5.0f, third->getPosition().y);
    EXPECT_FLOAT_EQ(0.0f, third->getAnchorPoint().x);
}

TEST_F(SceneHelpersTest, LabelOfEveryFontTypeDraws)
{
    const qvutil::Locale saved = qvutil::Locale::defaultLocale;
    qvutil::Locale::defaultLocale = qvutil::Locale("en", "");
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(type);
        const char* font = LanguageConfig::getFontName(static_cast<FontType>(type));
        // Type 3 is drawn like the others, but its name is not looked up as a bundled file.
        if (type < 3) {
            const std::string path = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename(font);
            EXPECT_TRUE(kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) << font << " is not in the bundle";
        }
        kite::KTScene* scene = kite::KTScene::create();
        kite::KTLabelTTF* label = kite::KTLabelTTF::create("Ashvale", font, 28);
        ASSERT_NE(nullptr, label);
        label->setPosition(kite::KTPoint(240, 160));
        scene->addChild(label);
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
        } else {
            director->replaceScene(scene);
        }
        frame();
        // The surface has two pixels to a point, so the label at 240, 160 is centred at 480, 320.
        // This 200 x 80 block starting at 380, 280 has the same centre.
        const std::vector<kite::testing::Pixel> pixels = readPixels(380, 280, 200, 80);
        const long lit = std::count_if(pixels.begin(), pixels.end(),
                                       [](const kite::testing::Pixel& p) { return p.r > 128; });
        EXPECT_GT(lit, 50);
    }
    qvutil::Locale::defaultLocale = saved;
}

TEST(PlatformFactsTest, DesktopFacts)
{
    EXPECT_EQ(0.0f, IOSUtils::getNotchOffset());
    struct utsname names;
    ASSERT_EQ(0, uname(&names));
    // atoi() reads the leading digits and stops at the first dot, so a release such as "6.8.0"
    // gives 6.
    EXPECT_EQ(std::atoi(names.release), IOSUtils::getIOsVersionNumber());
    EXPECT_GT(IOSUtils::getIOsVersionNumber(), 0);

    int resets = 0;
    // Called once with no handler set, which must not count, then once with it, so resets ends at
    // 1. The handler refers to a local variable and is therefore cleared before the test returns.
    IOSUtils::resetGameCenterAchievements();
    IOSUtils::setAchievementResetHandler([&resets]() { ++resets; });
    IOSUtils::resetGameCenterAchievements();
    IOSUtils::setAchievementResetHandler(nullptr);
    EXPECT_EQ(1, resets);
}

} // namespace
} // namespace ashvale
