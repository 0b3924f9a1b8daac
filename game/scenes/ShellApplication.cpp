#include "game/scenes/ShellApplication.h"

#include <ctime>

#include "engine/base/KTDirector.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/platform/AppController.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/input/InputManager.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/core/CampaignData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LevelData.h"
#include "game/core/Message.h"
#include "game/hud/ControllerManager.h"
#include "game/match/Autoplay.h"
#include "game/match/MatchLauncher.h"
#include "game/scenes/AppServices.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/SceneWiring.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/QuestHandler.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/QuestPopupServices.h"

namespace ashvale {

bool ShellApplication::startupFinished = false;
long ShellApplication::pausedAt = 0;
int ShellApplication::levelId = MatchLauncher::kDefaultLevel;
bool ShellApplication::autoplay = false;

namespace {

Autoplay::Options autoplayOptions;

} // namespace

bool ShellApplication::setCommandLine(int argc, const char* const* argv)
{
    autoplay = Autoplay::isRequested(argc, argv);
    if (autoplay) {
        return Autoplay::parseArguments(argc, argv, autoplayOptions);
    }
    levelId = MatchLauncher::levelFromArguments(argc, argv);
    return levelId >= 0;
}

bool ShellApplication::applicationDidFinishLaunching()
{
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, "l10n", qvutil::Locale::getDefault());
    AppServices::install();
    ProductData::fillSharedData();
    MatchLauncher::setUpView();
    kite::KTDirector::sharedDirector()->setAnimationInterval(1.0 / 60);
    // The game service signs the local player in; the profile hears it, the quest handler hears
    // the quests.
    PlayerProfile::sharedInstance();
    // The ad and dialog services take their configuration from the profile.
    LibraryDelegate::sharedInstance();
    qvutil::SocialGamingManager::sharedInstance()->init();
    QuestHandler::setServices(QuestPopupServices::sharedInstance());
    QuestHandler::sharedInstance();
    // Cloud saves run when the profile has them switched on.
    AshvaleCloudManager::sharedInstance()->initCloudStorage();
    // Game controllers: the input service first, then the game's listener, which takes input.
    qvutil::InputManager::sharedInstance()->init();
    ControllerManager::createControllerManager();
    ControllerManager::sharedInstance()->inputEnabled = true;
    if (autoplay) {
        return MatchLauncher::loadContent();
    }
    SceneWiring::install();
    if (!MatchLauncher::openMatch(levelId)) {
        return false;
    }
    startupFinished = true;
    return true;
}

int ShellApplication::runAutoplay(FILE* results)
{
    int result = 0;
    {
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
    AshvaleCloudManager::purgeInstance();
    AppServices::uninstall();
}

void ShellApplication::applicationDidEnterBackground()
{
    enterBackground(long(std::time(nullptr)));
    kite::KTDirector::sharedDirector()->stopAnimation();
}

void ShellApplication::applicationWillEnterForeground()
{
    kite::KTDirector::sharedDirector()->startAnimation();
    enterForeground(long(std::time(nullptr)));
}

void ShellApplication::enterBackground(long seconds)
{
    GameEventDispatcher::sharedInstance()->sendMessage(Message(85, 0, 0));
    if (PauseOverlay::getIgnoreFlag() || !startupFinished || PauseOverlay::getIsShown()) {
        return;
    }
    if (PauseOverlay* overlay = PauseOverlay::create()) {
        overlay->show();
        pausedAt = seconds;
    }
}

void ShellApplication::enterForeground(long seconds)
{
    if (PauseOverlay::getIgnoreFlag() || !startupFinished) {
        PauseOverlay::setIgnoreFlag(false);
        GameEventDispatcher::sharedInstance()->sendMessage(Message(86, 0, 0));
        return;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(Message(87, 0, 0));
    if (PauseOverlay::getIsShown() && seconds - pausedAt <= 1) {
        NotificationManager::sharedInstance()->closePauseOverlayNode();
    }
}

}  // namespace ashvale

kite::KTApplication* create_application_instance(int*, int*)
{
    return new ashvale::ShellApplication();
}
