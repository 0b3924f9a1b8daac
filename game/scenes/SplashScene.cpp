/*
 * Brings the program up behind a logo, one piece of work per update, and then hands over to the
 * next scene. update() drives a state counter: a case does its work and moves the counter on,
 * while the sheets and the leaving step are repeated until they are done. Later steps lean on
 * earlier ones, so the loading text waits for the string table, and leave() reads the sign-in
 * answer that loadServices() asked for. Configuration lists, the bundled one and an optional
 * remote one, go through one static function into the profile.
 */
#include "game/scenes/SplashScene.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/actions/KTFadeTo.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTString.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/extensions/KTDictionaryExtensions.h"
#include "framework/services/ad/AdManager.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/core/ControllerManager.h"
#include "game/profile/Achievements.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/QuestHandler.h"
#include "game/profile/SpecialRewards.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/CloudLinks.h"
#include "game/scenes/LibraryDelegate.h"
#include "game/scenes/PlatformUtils.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/ShellApplication.h"
#include "game/scenes/OnlineNotices.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/PauseOverlay.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

// Receives the remote configuration: the scene that asked may be gone when the answer comes.
class RemoteConfigReceiver : public kite::KTObject {
public:
    void receive(kite::KTObject* data) { SplashScene::receiveGameConfigData(data); }
};

const kite::KTDictionary* dictionaryFor(kite::KTDictionary* config, const char* key)
{
    // The cast turns an object of another kind into null and leaves a null as it is, so callers
    // need a single test for a missing and for a mistyped section.
    return dynamic_cast<const kite::KTDictionary*>(config->objectForKey(key));
}

const kite::KTString* stringFor(const kite::KTDictionary* section, const char* key)
{
    return dynamic_cast<const kite::KTString*>(section->objectForKey(key));
}

// Every string entry of the section; nested lists and other kinds are skipped.
template <typename Apply> void forEachString(const kite::KTDictionary* section, Apply apply)
{
    for (kite::KTDictElement* element = section->firstElement(); element != nullptr; element = element->next()) {
        if (const kite::KTString* value = dynamic_cast<const kite::KTString*>(element->getObject())) {
            apply(std::string(element->getStrKey()), value->intValue());
        }
    }
}

// Days to seconds, kept inside what the profile stores.
int daysToSeconds(int days)
{
    // Multiplied in 64 bits so that the range tests see the true product. 30 days give 2592000;
    // 24855 days give 2147472000, which still fits, while 24856 would give 2147558400 and is cut
    // to 2147483647. Negative days are cut at the lower end in the same way.
    const int64_t seconds = static_cast<int64_t>(days) * 86400;
    if (seconds > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (seconds < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int>(seconds);
}

} // namespace

SplashScene* SplashScene::create()
{
    SplashScene* scene = new SplashScene();
    // Nothing else holds the scene yet, so a failed init() is undone with a plain delete. On
    // success the caller gets an autoreleased scene and must retain it, or hand it to something
    // that does, to keep it.
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

SplashScene::~SplashScene() = default;

void SplashScene::onExit()
{
    // The manager was given a bare pointer to the watch, so the watch is taken off its list before
    // being freed; otherwise a late sign-in answer would reach a destroyed object. The test covers
    // a scene that leaves before the services step has made the watch.
    if (signIn != nullptr) {
        qvutil::MultiplayerManager::sharedInstance()->removeDelegate(signIn.get(), "");
        signIn.reset();
    }
    LoadingScene::onExit();
}

bool SplashScene::init()
{
    const bool result = LoadingScene::init();
    // Stays set until the last sheet is loaded; update() clears it when STEP_SHEETS ends.
    PauseOverlay::setIgnoreFlag(true);
    // The graphics set is read once, here, so it has to be chosen before the scene is created.
    loadList = ImagesLoader::getAllImages(ShellApplication::getGraphicsSet());
    loadList.emplace_back("gfx/explosions", kite::kKTTexture2DPixelFormat_RGBA8888);
    elapsedTime = 0.0f;
    initLoadingUi();
    return result;
}

void SplashScene::initLoadingUi()
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    if (kite::KTLayerColor* white = kite::KTLayerColor::create(kite::ktColor4B{255, 255, 255, 255}, size.width, size.height)) {
        // Depth -1 keeps the white behind the logo and the text, which are both added at 0.
        addChild(white, -1);
    }
    if (kite::KTSprite* logo = kite::KTSprite::create("gfx/menu/qv_logo.png")) {
        logo->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        logo->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
        // Remembered so that switchBg() can find this logo and take it away.
        setSecondNode(logo);
        addChild(logo, 0);
    }
    // Created empty because the string table is filled only in STEP_TEXT. The text stands on a
    // line at 5 % of the height, which is 16 points up in a window 320 points high.
    if (kite::KTLabelTTF* text = kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                          static_cast<float>(LanguageConfig::getFontSize(10)))) {
        text->setColor(kite::ktColor3B{0, 0, 0});
        text->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        text->setPosition(kite::KTPoint(size.width * 0.5f, size.height * 0.05f));
        setLabel(text);
        addChild(text, 0);
    }
}

// Calls the scene's base directly and so passes over LoadingScene::onEnter(): a change made there
// does not reach the splash, although onExit() does go through LoadingScene.
void SplashScene::onEnter()
{
    // Unlike the other loading scenes the splash takes no back key.
    KTScene::onEnter();
}

void SplashScene::update(float dt)
{
    // Counted in every state, so time spent loading also goes towards the logo's minimum time.
    elapsedTime += dt;
    switch (state) {
    // The first update does no loading, which leaves room for a frame with the logo before the
    // steps that hold up the frame they run in.
    case STEP_START:
        state = STEP_TEXT;
        break;
    case STEP_TEXT: {
        // Must come before getString() below, which looks the loading line up in the table filled
        // here.
        ShellApplication::loadStringTable();
        if (label != nullptr) {
            label->setString(qvutil::Language::getString("T_GAME_LOADING").c_str());
        }
        state = STEP_SERVICES;
        break;
    }
    case STEP_SERVICES:
        loadServices();
        state = STEP_SOUND;
        break;
    case STEP_SOUND:
        SoundSystem::sharedInstance();
        state = STEP_SHEETS;
        break;
    case STEP_SHEETS:
        // Called once per update; the state stays here until the answer is true, so frames go on
        // being drawn between the calls.
        if (doTextureLoading()) {
            PauseOverlay::setIgnoreFlag(false);
            state = STEP_DATA;
        }
        break;
    case STEP_DATA:
        loadDataAndProfile();
        state = STEP_LEAVE;
        break;
    case STEP_LEAVE:
        leave();
        break;
    case STEP_STARTED:
        // Reached on the update after leave() has handed over; setting the flag again on later
        // updates changes nothing.
        ShellApplication::setApplicationStarted(true);
        break;
    default:
        break;
    }
    updateLabel();
}

void SplashScene::loadServices()
{
    LibraryDelegate::sharedInstance();
    qvutil::Framework::setAdsRequired(false);
    Achievements::outputAllAchievementIds();
    qvutil::SocialGamingManager::sharedInstance()->init();
    // Online matches need the turn-based service started and its player signed in before any
    // online screen asks it for a match.
    MatchFolder::startService();
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    // What the service tells beyond its callbacks (a match given way to, a change not kept).
    OnlineNotices::install();
    signIn = std::make_unique<SignInWatch>();
    // Added before login() so that an answer given during that very call is noted too.
    multiplayer->addDelegate(signIn.get(), "");
    multiplayer->login("");
    QuestHandler::sharedInstance();
    qvutil::AdManager::sharedInstance()->init();
    AdBannerManager::sharedInstance();
    qvutil::InputManager::sharedInstance()->init();
    ControllerManager::createControllerManager();
    ControllerManager::sharedInstance()->inputEnabled = true;
    qvutil::BillingManager* billing = qvutil::BillingManager::sharedInstance();
    billing->init();
    // Added before the request below, so the delegate is in place when an answer comes.
    billing->addDelegate(PurchaseDelegate::sharedInstance(), "");
    billing->requestInAppPurchaseAvailable("");
    // Applied before the remote list is asked for, so remote values come on top of the bundled
    // ones. A null result changes nothing. The profile is already used here, ahead of
    // loadDataAndProfile().
    receiveGameConfigData(kite::KTDictionary::createWithContentsOfFile("config.plist"));
    const std::string url = remoteConfigUrl();
    if (!url.empty()) {
        RemoteConfigReceiver* receiver = new RemoteConfigReceiver();
        qvutil::KTDictionaryExtensions::dictionaryFromUrl(
            url.c_str(), receiver, static_cast<kite::SEL_CallFuncO>(&RemoteConfigReceiver::receive));
        // Gives up the reference that came with new; from here the receiver lives only as long as
        // another holder keeps one.
        receiver->release();
    }
    qvutil::Framework::requestNotificationPermission();
}

void SplashScene::loadDataAndProfile()
{
    LevelData::loadLevelData();
    LevelData::loadAnimationData();
    OnlineMapConfig::init();
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Asked before increaseAppstartCount() below, so counting this start cannot alter the answer.
    if (profile->isFirstAppStart()) {
        PlatformUtils::updateLiveTiles();
    }
    qvutil::SoundEngine* sound = qvutil::SoundEngine::sharedInstance();
    // The sound step ran before this one, so the volumes kept in the profile are handed to the
    // engine only now.
    sound->setVolume(qvutil::AUDIO_TYPE_MUSIC, profile->getMusicVolume());
    sound->setVolume(qvutil::AUDIO_TYPE_SFX, profile->getSoundVolume());
    kite::KTLog("%s", "initialize DolbyAudioProcessing");
    profile->setDolbyDigitalAvailable(false);
    profile->increaseAppstartCount();
    // Cloud saves run when the profile has them switched on.
    if (CloudLinks::start != nullptr) {
        CloudLinks::start();
    }
}

void SplashScene::leave()
{
    // With the sign-in answered after 1 s the splash leaves at 2.5 s; answered after 4 s, it
    // leaves at 4 s; with no answer it leaves at 7.5 s (2.5 + 5). A failed sign-in counts as an
    // answer.
    if (elapsedTime < kMinimumDuration ||
        (signIn != nullptr && !signIn->answered && elapsedTime < kMinimumDuration + kSignInWait)) {
        return;
    }
    kite::KTScene* next = nullptr;
    if (qvutil::TurnbasedMatch* match = qvutil::MultiplayerManager::sharedInstance()->getPendingMatch("")) {
        // The link may be unset, and the scene it makes may be null; either way next stays null
        // and the main menu is tried instead.
        if (SceneLinks::loadingOnlineMatch) {
            next = SceneLinks::loadingOnlineMatch(match);
        } else {
            kite::KTLog("Warning: %s", "no loading scene for the pending online match; the menus open instead");
        }
    }
    if (next == nullptr && SceneLinks::mainMenu) {
        next = SceneLinks::mainMenu(false, false);
    }
    // The state is still STEP_LEAVE, so the whole choice is made again on the next update.
    if (next == nullptr) {
        return;
    }
    kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(1.0f, next));
    // Moves the counter off STEP_LEAVE; staying there would start another replacement on the next
    // update.
    state = STEP_STARTED;
}

void SplashScene::switchBg()
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    // The old logo goes first, so if the new picture cannot be made the white and the loading line
    // are left without a logo.
    if (secondNode != nullptr) {
        secondNode->removeFromParent();
        setSecondNode(nullptr);
    }
    kite::KTSprite* logo = kite::KTSprite::create("gfx/menu/Dolby_DigitalPlus.png");
    if (logo == nullptr) {
        return;
    }
    logo->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    logo->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
    // Starts invisible, so the picture does not flash up at full strength before the half-second
    // fade-in begins.
    logo->setOpacity(0);
    setSecondNode(logo);
    addChild(logo);
    logo->runAction(kite::KTFadeIn::create(0.5f));
}

void SplashScene::receiveGameConfigData(kite::KTObject* data)
{
    // Accepts null as well, since the cast of a null pointer is null. Below, each section and
    // entry is looked up on its own, so a partial list sets just what it holds.
    kite::KTDictionary* config = dynamic_cast<kite::KTDictionary*>(data);
    if (config == nullptr) {
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    if (const kite::KTDictionary* section = dictionaryFor(config, "analytics")) {
        if (const kite::KTString* value = stringFor(section, "popup.interval")) {
            // This interval is given in days and converted to seconds before it is stored.
            profile->setAnalyticsTimeout(daysToSeconds(value->intValue()));
        }
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "offerwall")) {
        // Keys are not fixed here: each string entry is passed on under its own key, so a new one
        // needs no change in this function.
        forEachString(section, [profile](const std::string& key, int value) { profile->addOfferwallWeight(key, value); });
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "interstitial.manager")) {
        forEachString(section,
                      [profile](const std::string& key, int value) { profile->addInterstitialWeight(key, value); });
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "interstitial")) {
        if (const kite::KTString* value = stringFor(section, "interstitial")) {
            profile->setInterstitialRefreshTime(value->intValue());
        }
        if (const kite::KTString* value = stringFor(section, "supersonic.timer")) {
            profile->setSupersonicTimer(value->intValue());
        }
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "rateme")) {
        forEachString(section, [profile](const std::string& key, int value) { profile->addRateMeTimeout(key, value); });
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "social.gaming")) {
        if (const kite::KTString* value = stringFor(section, "popup.interval")) {
            // Passed on as it stands, unlike the entry of the same name under "analytics", which
            // is converted from days.
            profile->setRequestSocialInterval(value->intValue());
        }
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "facebook.like")) {
        if (const kite::KTString* value = stringFor(section, "facebook.timeout")) {
            profile->setFacebookLikeTimeout(value->intValue());
        }
    }
    if (const kite::KTDictionary* section = dictionaryFor(config, "xperia.rewards")) {
        if (const kite::KTArray* devices = dynamic_cast<const kite::KTArray*>(section->objectForKey("devices"))) {
            for (unsigned int i = 0; i < devices->count(); ++i) {
                const kite::KTString* name = dynamic_cast<const kite::KTString*>(devices->objectAtIndex(i));
                // Skips list entries that are not strings, and empty ones; the null test has to
                // come first because the second test reads the text.
                if (name != nullptr && name->getCString()[0] != '\0') {
                    SpecialRewards::addXperiaDevice(name->getCString());
                }
            }
        }
    }
}

std::string SplashScene::remoteConfigUrl()
{
    const char* configured = std::getenv("ASHVALE_CONFIG_URL");
    if (configured == nullptr || std::string(configured).compare(0, 8, "https://") != 0) {
        return std::string();
    }
    return configured;
}

} // namespace ashvale
