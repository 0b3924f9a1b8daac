#include "game/scenes/SplashScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTLogFilter.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "framework/core/Framework.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/LocalStore.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "framework/services/expansion/ExpansionFileManager.h"
#include "framework/services/moregames/MoreGamesManager.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "engine/platform/KTEGLView.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/QuestHandler.h"
#include "game/profile/SpecialRewards.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/DeepLinkHandler.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/SharedData.h"
#include "game/map/HexMap.h"
#include "game/scenes/ShellApplication.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

using test::Pixel;

// The 64-bit type is needed: 4096 * kMiB is 2^32, one more than 32 bits can hold.
constexpr uint64_t kMiB = uint64_t(1) << 20;

TEST(GraphicsSetTest, TheHDSetNeedsALargerWindowMemoryAndTextures)
{
    struct Case {
        bool basic;
        float width, height;
        uint64_t memory;
        int maxTexture;
        bool hd;
    };
    // The rows sit on either side of each limit. The window must be wider than 480 or higher than
    // 320, memory must be above 512 MiB and textures must reach 2048. A memory reading of 10 MiB
    // passes while 11 MiB fails, so a very small reading is treated like a failed query and not
    // like a small machine.
    const Case cases[] = {
        {false, 480, 320, 4096 * kMiB, 4096, false},
        {false, 481, 320, 4096 * kMiB, 4096, true},
        {false, 480, 321, 4096 * kMiB, 4096, true},
        {false, 960, 640, 512 * kMiB, 4096, false},
        {false, 960, 640, 513 * kMiB, 4096, true},
        {false, 960, 640, 11 * kMiB, 4096, false},
        {false, 960, 640, 10 * kMiB, 4096, true},
        {false, 960, 640, 4096 * kMiB, 2047, false},
        {false, 960, 640, 4096 * kMiB, 2048, true},
        // Failed queries pass their gates.
        {false, 960, 640, 0, 4096, true},
        {false, 960, 640, 4096 * kMiB, 0, true},
        {false, 960, 640, 0, 0, true},
        // The basic check asks the window only.
        {true, 960, 640, 512 * kMiB, 2047, true},
        {true, 480, 320, 4096 * kMiB, 4096, false},
        // A window that has no size yet is not a small one.
        {false, 0, 0, 4096 * kMiB, 4096, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hd, ShellApplication::checkHDSupport(c.basic, c.width, c.height, c.memory, c.maxTexture))
            << c.width << "x" << c.height << " basic " << c.basic << ", " << (c.memory >> 20) << " MiB, textures "
            << c.maxTexture;
    }
    EXPECT_EQ(ShellApplication::getMemorySize() >> 20, ShellApplication::getMegaMemorySize());
    EXPECT_GT(ShellApplication::getMegaMemorySize(), 0u) << "this machine reports its memory";
}

TEST(DesignSizeTest, TheDesignAreaFollowsTheWindowsShapeFromFourThirdsToSixteenNinths)
{
    struct Case {
        float width;
        float height;
        float designWidth;
    };
    // The design height stays 320 and the width is 320 * width / height, rounded and held between
    // 427 and 569. So 1280 x 800 gives 512, 1280 x 720 gives 568.9 and thus 569, and 1280 x 1024
    // would give 400 but is raised to 427. A frame of 0 x 0 has no shape to work from and gets
    // 480.
    const Case cases[] = {
        {960, 640, 480},   // 3:2, the window the game opens by default
        {1024, 768, 427},  // 4:3
        {1280, 800, 512},  // 16:10
        {1280, 720, 569},  // 16:9
        {1920, 1080, 569}, // 16:9 fullscreen
        {2560, 800, 569},  // wider than 16:9: bands at the sides
        {1280, 1024, 427}, // narrower than 4:3: bands above and below
        {0, 0, 480},       // no frame yet
    };
    for (const Case& c : cases) {
        const kite::KTSize design = ShellApplication::designSizeForFrame(c.width, c.height);
        EXPECT_EQ(c.designWidth, design.width) << c.width << "x" << c.height;
        EXPECT_EQ(320.0f, design.height) << c.width << "x" << c.height;
    }
}

// Entries are written key first, while setObject() takes the value first. A value may itself be a
// section, which is how the tests write nested configuration.
kite::KTDictionary* section(std::initializer_list<std::pair<const char*, kite::KTObject*>> entries)
{
    kite::KTDictionary* dictionary = kite::KTDictionary::create();
    for (const auto& entry : entries) {
        dictionary->setObject(entry.second, entry.first);
    }
    return dictionary;
}

kite::KTString* text(const char* value)
{
    return kite::KTString::create(value);
}

// A profile in a temporary data folder, a manual-clock scene and the real bundle's sheets.
class StartupTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/ashvale-startup-XXXXXX";
        root = mkdtemp(pattern);
        // Set before the base fixture starts and the file utilities are renewed, so that a data
        // path looked up from here on leads into the temporary folder.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        ControllerSceneTest::SetUp();
        kite::KTFileUtils::purgeFileUtils();
        Utility::resetBlockCount();
        // The game's turn-based module, recorded instead of reaching a match folder.
        qvutil::MultiplayerManager::purgeInstance();
        // The call list is static and would still hold the calls of an earlier test.
        qvtest::RecordingConnector::calls().clear();
        multiplayerStandIn = std::make_unique<qvtest::StandInModuleType>(
            "local", [](const std::string& module) { return new qvtest::RecordingConnector(module); });
    }

    void TearDown() override
    {
        // The scene under test leaves first, while the services it may reach on its way out still
        // exist. The change happens on a frame, hence the frames before the purges begin.
        director->replaceScene(kite::KTScene::create());
        frame();
        frame();
        // The links may hold lambdas that refer to local variables of the finished test body, so
        // they must not survive it.
        SceneLinks::mainMenu = nullptr;
        SceneLinks::loadingOnlineMatch = nullptr;
        // What the splash's service step started.
        qvutil::BillingManager::purgeInstance();
        qvutil::AdManager::purgeInstance();
        qvutil::DialogManager::purgeInstance();
        qvutil::InterstitialManager::purgeInstance();
        qvutil::SocialGamingManager::purgeInstance();
        qvutil::MultiplayerManager::purgeInstance();
        multiplayerStandIn.reset();
        frame();
        frame();
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        PurchaseDelegate::purgeInstance();
        AdBannerManager::purgeInstance();
        LibraryDelegate::purgeInstance();
        QuestHandler::purgeInstance();
        AshvaleCloudManager::purgeInstance();
        qvplatform::LocalStore::purgeSharedStore();
        PauseOverlay::setIgnoreFlag(false);
        ShellApplication::setApplicationStarted(false);
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        // Runs what the purged services may have left queued while the profile still exists.
        qvutil::Framework::processFrameworkUpdates();
        PlayerProfile::purgeInstance();
        SpecialRewards::purge();
        LevelData::releaseLevelData();
        Utility::resetBlockCount();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        kite::KTTextureCache::purgeSharedTextureCache();
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        std::filesystem::remove_all(root);
        // The splash loaded the string tables: the tests after these see the keys again.
        qvutil::LanguageParserOSXStrings none;
        qvutil::Language::setup(&none, "", qvutil::Locale("en", "US"));
        ControllerSceneTest::TearDown();
        unsetenv("XDG_DATA_HOME");
    }

    // The turn-based service answers the sign-in as the local service does: the player's record,
    // then the success.
    static void answerSignIn()
    {
        qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
        // The record's second field and the success message name the same player, "me". Neither
        // message has a data block, hence 0 and nullptr.
        multiplayer->onNativeCallback(25, "MultiplayerPlugin", {"", "me", "", "Mia", ""}, 0, nullptr);
        multiplayer->onNativeCallback(0, "MultiplayerPlugin", {"me"}, 0, nullptr);
    }

    std::string root;
    std::unique_ptr<qvtest::StandInModuleType> multiplayerStandIn;
};

TEST_F(StartupTest, TheConfigurationSetsTheProfileAndSkipsWhatIsNotAString)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Kept for comparison: the list below gives "social.gaming" as plain text where a section is
    // expected, and the interval has to stay at this value.
    const int socialInterval = profile->getRequestSocialInterval();
    // One of the three entries is usable: the empty string and the dictionary must be passed over
    // without losing the device name before them.
    kite::KTArray* devices = kite::KTArray::create();
    devices->addObject(text("SO-01X"));
    devices->addObject(text(""));
    devices->addObject(kite::KTDictionary::create());
    kite::KTDictionary* local = section({
        {"analytics", section({{"popup.interval", text("3")}})},
        {"offerwall", section({{"tapjoy", text("4")}, {"nested", section({{"a", text("1")}})}})},
        {"interstitial.manager", section({{"chartboost", text("2")}})},
        {"interstitial", section({{"interstitial", text("90")}, {"supersonic.timer", text("7")}})},
        {"rateme", section({{"RateMe.rateme.timeout.0", text("11")}})},
        {"social.gaming", text("not a section")},
        {"facebook.like", section({{"facebook.timeout", text("45")}})},
        {"xperia.rewards", section({{"devices", devices}})},
    });
    SplashScene::receiveGameConfigData(local);
    // The configuration counts in days and the profile in seconds: 3 * 86400 = 259200.
    EXPECT_EQ(3 * 86400, profile->getAnalyticsTimeout());
    EXPECT_EQ(4, profile->getOfferwallWeight()["tapjoy"]);
    // count() looks without adding, whereas the subscript used for the other keys would create a
    // missing one with 0.
    EXPECT_EQ(0u, profile->getOfferwallWeight().count("nested"));
    EXPECT_EQ(2, profile->getInterstitialWeight()["chartboost"]);
    EXPECT_EQ(90, profile->getInterstitialRefreshTime());
    EXPECT_EQ(7, profile->getSupersonicTimer());
    EXPECT_EQ(11, profile->getRateMeTimeout()["RateMe.rateme.timeout.0"]);
    EXPECT_EQ(socialInterval, profile->getRequestSocialInterval());
    EXPECT_EQ(45, profile->getFacebookLikeTimeout());
    const std::vector<std::string>& names = SpecialRewards::getXperiaDeviceNames();
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "SO-01X"));
    EXPECT_EQ(0, std::count(names.begin(), names.end(), ""));

    // The remote list comes later and wins; what it leaves out stays.
    SplashScene::receiveGameConfigData(section({
        {"offerwall", section({{"tapjoy", text("9")}})},
        {"social.gaming", section({{"popup.interval", text("6")}})},
        {"analytics", section({{"popup.interval", text("100000")}})},
    }));
    EXPECT_EQ(9, profile->getOfferwallWeight()["tapjoy"]);
    EXPECT_EQ(6, profile->getRequestSocialInterval());
    EXPECT_EQ(90, profile->getInterstitialRefreshTime());
    // 100000 days are 8640000000 seconds, above the 32-bit limit of 2147483647.
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), profile->getAnalyticsTimeout()) << "days beyond 32 bits are clamped";

    // A failed request and a file without a dictionary change nothing.
    SplashScene::receiveGameConfigData(kite::KTDictionary::create());
    SplashScene::receiveGameConfigData(nullptr);
    SplashScene::receiveGameConfigData(text("plain"));
    EXPECT_EQ(90, profile->getInterstitialRefreshTime());
    EXPECT_EQ(9, profile->getOfferwallWeight()["tapjoy"]);
}

TEST_F(StartupTest, TheRemoteAddressIsAnHttpsSettingAndNoneByDefault)
{
    unsetenv("ASHVALE_CONFIG_URL");
    EXPECT_EQ("", SplashScene::remoteConfigUrl());
    // A plain http address is answered with the empty string, as if there were no setting.
    setenv("ASHVALE_CONFIG_URL", "http://example.org/ashvale/ios/config.plist", 1);
    EXPECT_EQ("", SplashScene::remoteConfigUrl());
    setenv("ASHVALE_CONFIG_URL", "https://example.org/ashvale/ios/config.plist", 1);
    EXPECT_EQ("https://example.org/ashvale/ios/config.plist", SplashScene::remoteConfigUrl());
    unsetenv("ASHVALE_CONFIG_URL");
}

// A loading scene whose lists the test writes.
class SheetScene : public LoadingScene {
public:
    static SheetScene* create(ImageList load, ImageList unload)
    {
        SheetScene* scene = new SheetScene();
        scene->init();
        scene->autorelease();
        // Set after init(), so the test's lists replace whatever init() put there.
        scene->loadList = std::move(load);
        scene->unloadList = std::move(unload);
        return scene;
    }
};

TEST_F(StartupTest, SheetListsMoveOneSheetPerCall)
{
    SheetScene* empty = SheetScene::create({}, {});
    // With nothing to do the first call already answers done, so a scene that waits for that
    // answer does not get stuck on an empty list.
    EXPECT_TRUE(empty->doTextureLoading());
    EXPECT_TRUE(empty->doTextureUnloading());

    kite::KTTextureCache* cache = kite::KTTextureCache::sharedTextureCache();
    const auto rgba4444 = static_cast<kite::KTTexture2DPixelFormat>(6);
    // Three entries give the answers false, false, true. The first sheet comes back at the end to
    // exercise the case where its texture is already cached.
    SheetScene* scene = SheetScene::create({{"gfx/factions", kite::kKTTexture2DPixelFormat_RGBA8888},
                                            {"gfx/units-german", rgba4444},
                                            {"gfx/factions", kite::kKTTexture2DPixelFormat_RGBA8888}},
                                           {{"gfx/factions", kite::kKTTexture2DPixelFormat_RGBA8888},
                                            {"gfx/units-german", rgba4444}});
    EXPECT_FALSE(scene->doTextureLoading());
    kite::KTTexture2D* factions = cache->textureForKey("gfx/factions.png");
    ASSERT_NE(nullptr, factions);
    EXPECT_FALSE(scene->doTextureLoading());
    kite::KTTexture2D* units = cache->textureForKey("gfx/units-german.png");
    ASSERT_NE(nullptr, units);
    EXPECT_EQ(rgba4444, units->getPixelFormat());
    // The second sheet was loaded in another format. The global default must be back afterwards,
    // or later textures would take that format too.
    EXPECT_EQ(kite::kKTTexture2DPixelFormat_RGBA8888, kite::KTTexture2D::defaultAlphaPixelFormat());
    // The same sheet again: its frames are read again, the texture is the cached one.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromTexture(factions);
    EXPECT_TRUE(scene->doTextureLoading()) << "the call that loads the last sheet answers done";
    EXPECT_EQ(factions, cache->textureForKey("gfx/factions.png"));
    // The frames were removed before the third call, so finding one here proves that the sheet's
    // frame list was read again although its texture came from the cache.
    EXPECT_NE(nullptr, kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("FactionTileLeft"));
    EXPECT_TRUE(scene->doTextureLoading());

    // A live sprite keeps its texture; the frames of both sheets go.
    kite::KTSprite* sprite = kite::KTSprite::createWithTexture(units);
    // This reference holds the sprite, and through it the texture, over the two unloading calls.
    // The first sheet's texture has no such user, so it leaves the cache.
    sprite->retain();
    EXPECT_FALSE(scene->doTextureUnloading());
    EXPECT_EQ(nullptr, cache->textureForKey("gfx/factions.png"));
    EXPECT_TRUE(scene->doTextureUnloading());
    EXPECT_EQ(units, cache->textureForKey("gfx/units-german.png"));
    sprite->release();
}

TEST_F(StartupTest, TheSplashLoadsStepByStepAndLeavesAfterTwoAndAHalfSeconds)
{
    int menus = 0;
    SceneLinks::mainMenu = [&menus](bool fromGame, bool skipIntro) {
        EXPECT_FALSE(fromGame);
        EXPECT_FALSE(skipIntro);
        ++menus;
        return kite::KTScene::create();
    };
    SplashScene* splash = SplashScene::create();
    ASSERT_NE(nullptr, splash);
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    const ImageList& sheets = splash->getLoadList();
    // The splash loads the standard set plus one more sheet, gfx/explosions, at the end.
    ASSERT_EQ(ImagesLoader::getAllImages(GRAPHICS_SET_STANDARD).size() + 1, sheets.size());
    EXPECT_EQ("gfx/explosions", sheets.back().first);
    director->replaceScene(splash);
    // A step of zero time brings the splash on screen without moving its clock; the state is still
    // STEP_START below.
    frame(0.0);

    // The logo on white, drawn from the bundle.
    const Pixel corner = at(10, 300);
    EXPECT_GT(corner.r, 245);
    EXPECT_GT(corner.g, 245);
    EXPECT_GT(corner.b, 245);
    for (float y : {125.0f, 195.0f}) {
        const Pixel logo = at(240, y);
        EXPECT_NEAR(232, logo.r, 12) << y;
        EXPECT_NEAR(184, logo.g, 12) << y;
        EXPECT_NEAR(48, logo.b, 12) << y;
    }

    // Steps 0 to 3, one per frame; step 4 is skipped.
    const int stepsBeforeSheets[] = {SplashScene::STEP_TEXT, SplashScene::STEP_SERVICES, SplashScene::STEP_SOUND,
                                     SplashScene::STEP_SHEETS};
    EXPECT_EQ(SplashScene::STEP_START, splash->getState());
    for (int next : stepsBeforeSheets) {
        frame(0.01);
        EXPECT_EQ(next, splash->getState());
    }
    // The services step started the turn-based service and signed its player in.
    EXPECT_EQ(qvtest::Strings{"login"}, qvtest::RecordingConnector::calls());
    // Answered here because STEP_LEAVE otherwise waits for the sign-in, and the timing below would
    // measure that wait.
    answerSignIn();
    // One sheet per frame; the overlay stays ignored until the last one.
    for (size_t i = 0; i + 1 < sheets.size(); ++i) {
        frame(0.01);
        ASSERT_EQ(SplashScene::STEP_SHEETS, splash->getState()) << "sheet " << i;
        ASSERT_TRUE(PauseOverlay::getIgnoreFlag()) << "sheet " << i;
    }
    // With n sheets the loop above covers n - 1 frames that stay in STEP_SHEETS. This is frame n,
    // which loads the last sheet and moves on.
    frame(0.01);
    EXPECT_EQ(SplashScene::STEP_DATA, splash->getState());
    EXPECT_FALSE(PauseOverlay::getIgnoreFlag());
    frame(0.01);
    EXPECT_EQ(SplashScene::STEP_LEAVE, splash->getState());
    EXPECT_TRUE(PlayerProfile::sharedInstance() != nullptr);

    // Fast frames: it waits until 2.5 s of frame steps have passed.
    while (splash->getElapsedTime() + 0.1f < SplashScene::kMinimumDuration) {
        frame(0.1);
        ASSERT_EQ(SplashScene::STEP_LEAVE, splash->getState());
    }
    EXPECT_EQ(0, menus);
    EXPECT_FALSE(ShellApplication::isApplicationStarted());
    // The loop above stops before a step of 0.1 could reach 2.5 s, which leaves the clock between
    // 2.4 and 2.5 s. A step of 0.2 s is then sure to cross the limit.
    frame(0.2);
    EXPECT_EQ(SplashScene::STEP_STARTED, splash->getState());
    EXPECT_EQ(1, menus);
    // The menu is requested in one frame and the application counts as started from the next,
    // which must not ask for a second menu.
    frame(0.1);
    EXPECT_TRUE(ShellApplication::isApplicationStarted());
    EXPECT_EQ(1, menus);
    // The fade ends on the menu.
    for (int i = 0; i < 12; ++i) {
        frame(0.1);
    }
    EXPECT_EQ(1, menus);
    EXPECT_EQ(nullptr, dynamic_cast<SplashScene*>(director->getRunningScene()));
}

// A turn waits for the player: the splash asks for it once the turn-based service has answered its
// sign-in (the service reads the match folder first), and opens the match.
TEST_F(StartupTest, AWaitingTurnOpensAfterTheSplashOnceTheSignInHasAnswered)
{
    std::vector<std::string> opened;
    SceneLinks::loadingOnlineMatch = [&opened](qvutil::TurnbasedMatch* match) {
        opened.push_back(match->getMatchIdentifier());
        return kite::KTScene::create();
    };
    SceneLinks::mainMenu = [](bool, bool) { return kite::KTScene::create(); };
    SplashScene* splash = SplashScene::create();
    director->replaceScene(splash);
    frame(0.0);
    // Steps of 0.1 s up to one second past the minimum make about 35 frames. They must be enough
    // for the whole load, so a much longer sheet list would fail the STEP_LEAVE check below.
    while (splash->getElapsedTime() < SplashScene::kMinimumDuration + 1.0f) {
        frame(0.1);
    }
    EXPECT_EQ(SplashScene::STEP_LEAVE, splash->getState()) << "waits for the sign-in";
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    char* data = new char[4]{'t', 'u', 'r', 'n'};
    multiplayer->onNativeCallback(24, "MultiplayerPlugin", {"m1", "0", "4", "0", "p-me", "p-you"}, 4, data);
    // Names the match delivered just above. It is set before the sign-in answer, because the
    // splash asks for a waiting turn once that answer is in. The value outlives the test and is
    // therefore cleared at the end.
    qvtest::RecordingConnector::pendingMatch() = "m1";
    answerSignIn();
    frame(0.1);
    EXPECT_EQ(std::vector<std::string>{"m1"}, opened);
    qvtest::RecordingConnector::pendingMatch().clear();
}

// A sign-in that never answers holds the splash kSignInWait longer at most.
TEST_F(StartupTest, ASignInThatDoesNotAnswerHoldsTheSplashForALimitedTime)
{
    int menus = 0;
    SceneLinks::mainMenu = [&menus](bool, bool) {
        ++menus;
        return kite::KTScene::create();
    };
    SplashScene* splash = SplashScene::create();
    director->replaceScene(splash);
    frame(0.0);
    // The clock leaves this loop between 0.2 and 0.1 s short of the full wait, with no menu so
    // far; the 0.3 s step then passes the limit.
    while (splash->getElapsedTime() < SplashScene::kMinimumDuration + SplashScene::kSignInWait - 0.2f) {
        frame(0.1);
        ASSERT_EQ(0, menus);
    }
    frame(0.3);
    EXPECT_EQ(1, menus);
}

TEST_F(StartupTest, ACleanStartPrintsNoLineFromTheSplashOn)
{
    // Sheets, text tables, sounds, services and the profile load as on a player's first start;
    // what is looked for in several forms or is optional and absent, and a service the
    // configuration leaves off, is nothing to tell. The program prints as it does without
    // --verbose, and every line counts, not only warnings.
    SceneLinks::mainMenu = [](bool, bool) { return kite::KTScene::create(); };
    const bool verbose = kite::KTLogFilter::isVerbose();
    kite::KTLogFilter::setVerbose(false);
    testing::internal::CaptureStdout();
    director->replaceScene(SplashScene::create());
    // The sign-in is not answered here, so the splash leaves through its time limit. The bound of
    // 400 frames, 40 s of clock time, turns a splash that hangs into a failed check.
    for (int i = 0; i < 400 && !ShellApplication::isApplicationStarted(); ++i) {
        frame(0.1);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    kite::KTLogFilter::setVerbose(verbose);
    EXPECT_TRUE(ShellApplication::isApplicationStarted());
    EXPECT_EQ("", log);
}

TEST_F(StartupTest, StartUpHopsThroughTheServicesOnLaterFramesInOrder)
{
    const char* const arguments[] = {"ashvale"};
    ASSERT_TRUE(ShellApplication::setCommandLine(1, arguments));
    kite::KTScene* before = director->getRunningScene();
    const float savedFactor = FONT_SIZE_FACTOR_NUMBER;
    // A value that start-up has to overwrite: the check for 1.0 below could otherwise pass without
    // anything being set.
    FONT_SIZE_FACTOR_NUMBER = 2.0f;
    {
        // The inner block ends the application's life before the hook is checked again below.
        ShellApplication application;
        ASSERT_TRUE(application.applicationDidFinishLaunching());
        EXPECT_EQ(view, director->getOpenGLView()) << "the expansion service answers on a later frame";

        // Each of the two update calls moves start-up on by one answer. The first, from the
        // expansion service, brings the view and the graphics set; the second, from the more-games
        // service, leads to the splash.
        qvutil::Framework::processFrameworkUpdates();
        EXPECT_EQ(kite::KTEGLView::sharedOpenGLView(), director->getOpenGLView());
        EXPECT_EQ(GRAPHICS_SET_HD, ShellApplication::getGraphicsSet()) << "the 960 x 640 surface takes the HD set";
        EXPECT_EQ(1.0f, FONT_SIZE_FACTOR_NUMBER) << "the HD number maps hold their glyphs at the HD scale";
        EXPECT_EQ("ButtonRight1Front", valeshare::SharedData::sharedInstance()->getPopupData().rightNormalFrame);
        EXPECT_EQ(before, director->getRunningScene()) << "the more-games service answers on a later frame";

        qvutil::Framework::processFrameworkUpdates();
        frame(0.0);
        EXPECT_NE(nullptr, dynamic_cast<SplashScene*>(director->getRunningScene()));
        EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
        // init() answers false when the hook is already in place, which makes it a probe here.
        // After termination it answers true and has then installed the hook again, hence the purge
        // that follows.
        EXPECT_FALSE(DeepLinkHandler::init()) << "the start-up installed the pending-match hook";
        // Start-up swapped the director's view; the test's own view returns before the splash is
        // left and the application ends.
        director->setOpenGLView(view);
        director->replaceScene(kite::KTScene::create());
        frame();
        application.applicationWillTerminate();
    }
    EXPECT_TRUE(DeepLinkHandler::init()) << "the end took the hook away";
    DeepLinkHandler::purgeInstance();
    valeshare::SharedData::purgeInstance();
    // The content scale and the font factor are global, so they go back for the tests that follow.
    director->setContentScaleFactor(1.0f);
    FONT_SIZE_FACTOR_NUMBER = savedFactor;
}

} // namespace
} // namespace ashvale
