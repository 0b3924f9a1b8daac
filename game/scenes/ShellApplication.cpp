/*
 * Runs the program from its command line to its end. setCommandLine picks one of three routes: no
 * arguments lead through the expansion file check, the more-games page and the splash scene; a
 * level opens its match directly; autoplay only loads content here and plays in runAutoplay. The
 * menu route goes on in callbacks, so applicationDidFinishLaunching returns long before its set-up
 * is finished. Going to the background and coming back share the pause overlay and the time it was
 * put up.
 */
#include "game/scenes/ShellApplication.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTSDLView.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTLogFilter.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageTable.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/PluginRegistry.h"
#include "framework/platform/AppController.h"
#include "framework/services/expansion/ExpansionFileManager.h"
#include "framework/services/moregames/MoreGamesManager.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/input/InputManager.h"
#include "game/model/CampaignData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/match/Autoplay.h"
#include "game/match/MatchLauncher.h"
#include "game/scenes/AppServices.h"
#include "game/scenes/CloudLinks.h"
#include "game/scenes/DeepLinkHandler.h"
#include "game/scenes/OnlineNotices.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/SceneWiring.h"
#include "game/scenes/SplashScene.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/QuestHandler.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/PauseOverlay.h"
#include "game/scenes/QuestPopupServices.h"

namespace ashvale {

// Holds the pause overlay back: while this is false, enterBackground puts none up and
// enterForeground closes none.
bool ShellApplication::applicationStarted_ = false;
GraphicsSet ShellApplication::graphicsSet_ = GRAPHICS_SET_STANDARD;
bool ShellApplication::menuStart = false;
// The time in seconds at which enterBackground last put the overlay up; enterForeground measures
// the absence from it.
long ShellApplication::pausedAt = 0;
int ShellApplication::levelId = MatchLauncher::kDefaultLevel;
bool ShellApplication::autoplay = false;

namespace {

// Filled by setCommandLine and read by runAutoplay, so the command line has to be parsed first.
Autoplay::Options autoplayOptions;

} // namespace

// Returns false when the arguments are unusable: an unknown or unshipped language, a level below
// 0, or options that autoplay rejects.
bool ShellApplication::setCommandLine(int argc, const char* const* argv)
{
    // "--language CODE" (a shipped language) may stand anywhere and overrides the environment's
    // language; the other arguments keep their order.
    std::vector<const char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i == 0 || std::strcmp(argv[i], "--language") != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        // Stepping i past the code keeps it out of the remaining arguments, where it could be
        // taken for a level.
        const std::string language = i + 1 < argc ? argv[++i] : "";
        const qvutil::LanguageInfo* known = qvutil::LanguageTable::find(language);
        if (known == nullptr || !known->shipped) {
            std::string codes;
            for (const std::string& code : qvutil::LanguageTable::shippedCodes()) {
                codes += (codes.empty() ? "" : ", ") + code;
            }
            kite::KTLog("Error: ashvale: --language takes one of %s, not '%s'", codes.c_str(), language.c_str());
            return false;
        }
        qvutil::Framework::setPreferredLanguage(language);
    }
    const int count = static_cast<int>(rest.size());
    autoplay = Autoplay::isRequested(count, rest.data());
    // Counted after the language option is taken out: the program name with "--language CODE"
    // leaves a count of 1 and still opens the menu, while a further argument makes it 2.
    menuStart = count <= 1;
    if (autoplay) {
        Autoplay::catchStopSignals();
        return Autoplay::parseArguments(count, rest.data(), autoplayOptions);
    }
    levelId = MatchLauncher::levelFromArguments(count, rest.data());
    return levelId >= 0;
}

void ShellApplication::loadStringTable()
{
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, "l10n", qvutil::Locale::getDefault());
}

bool ShellApplication::applicationDidFinishLaunching()
{
    AppServices::install();
    // Set before QuestHandler::sharedInstance is first called below, so the handler has its popups
    // from the start.
    QuestHandler::setServices(QuestPopupServices::sharedInstance());
    if (menuStart) {
        qvutil::Framework::setUseOldConsentHandling(true);
        kite::KTLog("%s", qvutil::PluginRegistry::dumpRegistry().c_str());
        qvutil::ExpansionFileManager* expansion = qvutil::ExpansionFileManager::sharedInstance();
        expansion->setBackendData("module.ApkExpansion", "googleplay");
        expansion->setBackendData("ApkExpansion.googleplay.debug.logs", "true");
        // The delegate is registered before the check begins, so that its answer finds a listener.
        expansion->addDelegate(this, "");
        expansion->init();
        expansion->checkForExpansionFiles("ApkExpansion");
        // The answers come through the framework's queue, which the director's frames run.
        kite::KTDirector::sharedDirector()->startAnimation();
        // The menu route ends here for now. The director is configured in onExpansionFileAvailable
        // and the scenes are wired in onPlayButtonClicked.
        return true;
    }
    ProductData::fillSharedData();
    configureDirector();
    loadStringTable();
    // The game service signs the local player in; the profile hears it, the quest handler hears
    // the quests.
    PlayerProfile::sharedInstance();
    // The ad and dialog services take their configuration from the profile.
    LibraryDelegate::sharedInstance();
    qvutil::SocialGamingManager::sharedInstance()->init();
    QuestHandler::sharedInstance();
    // Cloud saves run when the profile has them switched on.
    if (CloudLinks::start != nullptr) {
        CloudLinks::start();
    }
    // Game controllers: the input service first, then the game's listener, which takes input.
    qvutil::InputManager::sharedInstance()->init();
    ControllerManager::createControllerManager();
    ControllerManager::sharedInstance()->inputEnabled = true;
    if (autoplay) {
        // Autoplay needs no screens: it leaves before the wiring and before applicationStarted_ is
        // set here.
        return MatchLauncher::loadContent();
    }
    SceneWiring::install();
    if (!MatchLauncher::openMatch(levelId)) {
        // Start-up fails with the match, and applicationStarted_ is left as it was.
        return false;
    }
    applicationStarted_ = true;
    return true;
}

// Second stage of the menu route: drops the expansion manager, registers for the more-games page
// before displaying it, and readies the director. The page's play button then leads to
// onPlayButtonClicked.
void ShellApplication::onExpansionFileAvailable(const std::string&, const std::string&)
{
    qvutil::ExpansionFileManager::purgeInstance();
    qvutil::MoreGamesManager* moreGames = qvutil::MoreGamesManager::sharedInstance();
    moreGames->init();
    moreGames->addDelegate(this, "");
    moreGames->displayMoreGames("");
    ProductData::fillSharedData();
    configureDirector();
}

void ShellApplication::onPlayButtonClicked(const std::string&)
{
    qvutil::MoreGamesManager::purgeInstance();
    // The splash brings the text tables, the services, the sheets and the profile up.
    SceneWiring::install();
    // A turn that comes due after the splash (the service signs in late) opens as the splash's would.
    DeepLinkHandler::init();
    kite::KTDirector::sharedDirector()->runWithScene(SplashScene::create());
}

void ShellApplication::configureDirector()
{
    kite::KTSDLView* window = kite::KTSDLView::sharedEGLView();
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    // The frame size goes in first: checkHDSupport and setDesignResolution below both read it back
    // from the view.
    view->setFrameSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->setOpenGLView(view);
    graphicsSet_ = GRAPHICS_SET_STANDARD;
    if (checkHDSupport(false)) {
        graphicsSet_ = GRAPHICS_SET_HD;
        // The factor is 2: an HD picture has two pixels to the point along each side, so one 200
        // pixels wide covers 100 points.
        director->setContentScaleFactor(640.0f / 320.0f);
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths({"shared/gfx-hd", "gfx-hd", ""});
    }
    // Each graphics set carries its number maps at its own scale, so the glyph sizes need no
    // extra factor on either.
    FONT_SIZE_FACTOR_NUMBER = 1.0f;
    setDesignResolution(view);
    const kite::KTSize& frame = view->getFrameSize();
    const kite::KTSize& design = view->getDesignResolutionSize();
    kite::KTLogFilter::notice("Ashvale: a window of %.0fx%.0f pixels showing %.0fx%.0f points, %s graphics%s",
                              frame.width, frame.height, design.width, design.height,
                              graphicsSet_ == GRAPHICS_SET_HD ? "HD" : "standard",
                              kite::KTLogFilter::isVerbose() ? "" : " (--verbose shows the details)");
    director->setDisplayStats(false);
    director->setDepthTest(false);
    director->setProjection(kite::kKTDirectorProjection2D);
    director->setAnimationInterval(1.0 / 60);
    // A turn-based game mostly waits on its player: a frame draws only what changed on the screen.
    director->setDrawsChangesOnly(true);
}

// Gives the design size for a frame: the height is fixed and the width follows the clamped aspect,
// rounded up to a whole point. With a height of 320 and a widest aspect of 16:9, a 2560x1080 frame
// (2.37) is held to 1.78 and gets 569x320.
kite::KTSize ShellApplication::designSizeForFrame(float width, float height)
{
    // A frame without an area has no aspect; returning the default size also avoids a division by
    // zero.
    if (width <= 0.0f || height <= 0.0f) {
        return kite::KTSize(kDesignWidth, kDesignHeight);
    }
    const float aspect = std::clamp(width / height, kNarrowestAspect, kWidestAspect);
    return kite::KTSize(std::ceil(kDesignHeight * aspect), kDesignHeight);
}

void ShellApplication::setDesignResolution(kite::KTEGLView* view)
{
    const kite::KTSize& frame = view->getFrameSize();
    // A frame of no height gets aspect 0, which fails the range test below and ends in the default
    // design size, shown whole.
    const float aspect = frame.height > 0.0f ? frame.width / frame.height : 0.0f;
    if (aspect >= kNarrowestAspect && aspect <= kWidestAspect) {
        // Within the range the height in points is kept and the visible width follows the frame,
        // so no bands are needed.
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, kite::kResolutionFixedHeight);
        return;
    }
    // The scenes are laid out for shapes from 4:3 to 16:9; a frame beyond them shows the nearest
    // of those whole, with bands.
    const kite::KTSize design = designSizeForFrame(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height, kite::kResolutionShowAll);
}

bool ShellApplication::checkHDSupport(bool basic)
{
    const kite::KTSize& frame = kite::KTEGLView::sharedOpenGLView()->getFrameSize();
    return checkHDSupport(basic, frame.width, frame.height, getMemorySize(),
                          kite::KTConfiguration::sharedConfiguration()->getMaxTextureSize());
}

// Decides from plain values, so the rule can be tried without a window; the overload above
// supplies the device's own. With basic set, only the frame size counts.
bool ShellApplication::checkHDSupport(bool basic, float width, float height, uint64_t memoryBytes, int maxTextureSize)
{
    if (!basic) {
        const uint64_t mebibytes = memoryBytes >> 20;
        // The lower bound lets an unknown size, reported as 0, pass instead of ruling HD out. The
        // shift drops fractions, so 512.9 MiB still counts as 512 and is refused, while 513
        // passes.
        if (mebibytes >= 11 && mebibytes <= 512) {
            return false;
        }
        // Here too 0 counts as unknown and passes; a known limit has to reach 2048.
        if (maxTextureSize >= 1 && maxTextureSize <= 2047) {
            return false;
        }
    }
    // Only a frame small in both directions is refused: 480x320 gets the standard set, 481x320
    // gets HD. A zero or negative side does not count as small.
    return !(width > 0 && width <= 480 && height > 0 && height <= 320);
}

uint64_t ShellApplication::getMemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1; the 0 returned instead is what checkHDSupport treats as
    // unknown.
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Widened before multiplying, because a 32-bit long would overflow: 1048576 pages of 4096
    // bytes are 4294967296 bytes.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

int ShellApplication::runAutoplay(FILE* results)
{
    int result = 0;
    {
        // The inner block destroys the autoplay object before the level and campaign tables are
        // released below.
        Autoplay play(autoplayOptions, results);
        result = play.run();
    }
    // The tables outlive every match; the program ends here.
    LevelData::releaseLevelData();
    CampaignData::releaseCampaignData();
    return result;
}

void ShellApplication::applicationWillTerminate()
{
    DeepLinkHandler::purgeInstance();
    OnlineNotices::purgeInstance();
    NotificationManager::purgeInstance();
    LevelData::releaseLevelData();
    CampaignData::releaseCampaignData();
    Utility::purgeApplicationContext();
    PlayerProfile::purgeInstance();
    SoundSystem::purgeInstance();
    QuestHandler::purgeInstance();
    qvutil::InputManager::purgeInstance();
    if (CloudLinks::stop != nullptr) {
        CloudLinks::stop();
    }
    // Uninstalled last, as they were installed first, so the services are still in place while the
    // singletons above are torn down.
    AppServices::uninstall();
}

// The sound and controller counts raised here are lowered again in applicationWillEnterForeground;
// each increment needs its decrement, or sound or controllers would stay blocked after the return.
void ShellApplication::applicationDidEnterBackground()
{
    enterBackground(long(std::time(nullptr)));
    Utility::incrementSoundPauseCount();
    qvutil::SoundEngine::sharedInstance()->pause(true);
    kite::KTDirector::sharedDirector()->stopAnimation();
    Utility::incrementControllerBlockCount();
}

void ShellApplication::applicationWillEnterForeground()
{
    qvutil::SoundEngine::sharedInstance()->restore();
    Utility::decrementSoundPauseCount();
    // Animation runs again before enterForeground sends its message and perhaps closes the
    // overlay.
    kite::KTDirector::sharedDirector()->startAnimation();
    enterForeground(long(std::time(nullptr)));
    Utility::decrementControllerBlockCount();
}

void ShellApplication::enterBackground(long seconds)
{
    // Sent on every trip to the background, even when no overlay follows.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(85, 0, 0));
    if (PauseOverlay::getIgnoreFlag() || !applicationStarted_ || PauseOverlay::getIsShown()) {
        return;
    }
    if (PauseOverlay* overlay = PauseOverlay::create()) {
        overlay->show();
        // Set only when a new overlay goes up. One that was already showing returns above and
        // keeps the older time, so a short absence does not close it.
        pausedAt = seconds;
    }
}

void ShellApplication::enterForeground(long seconds)
{
    if (PauseOverlay::getIgnoreFlag() || !applicationStarted_) {
        // The flag covers a single trip: it is cleared on the return, so the next trip to the
        // background can show the overlay again.
        PauseOverlay::setIgnoreFlag(false);
        GameEventDispatcher::sharedInstance()->sendMessage(Message(86, 0, 0));
        return;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(Message(87, 0, 0));
    // An absence of up to one counted second closes the overlay by itself: put up at 100, it
    // closes on a return at 101 and waits for the player at 102. Whole seconds are compared, so
    // the real gap may be just under two.
    if (PauseOverlay::getIsShown() && seconds - pausedAt <= 1) {
        NotificationManager::sharedInstance()->closePauseOverlayNode();
    }
}

}  // namespace ashvale

// The platform layer calls this to obtain the application; the new object belongs to the caller,
// and both arguments are ignored.
kite::KTApplication* create_application_instance(int*, int*)
{
    return new ashvale::ShellApplication();
}
