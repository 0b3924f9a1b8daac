#include "game/scenes/LoadingSceneGame.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Language.h"
#include "framework/services/input/InputManager.h"
#include "game/core/Context.h"
#include "game/core/LevelData.h"
#include "game/core/TileCategory.h"
#include "game/core/UnitData.h"
#include "game/core/Utility.h"
#include "game/hud/ControllerManager.h"
#include "game/match/GameScene.h"
#include "game/match/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/ShellApplication.h"
#include "game/script/Subtitle.h"
#include "game/shop/AdBannerManager.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Spinner.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

const float kPulseTime = 0.75f;
const float kPulseScale = 0.88f;
const float kMessageFadeTime = 0.3f;
const float kSubtitleFontSize = 14.0f;
const float kButtonHeight = 0.35f;
const float kSubtitleHeight = 0.18f;
const int kSpinnerZ = 15;
const int kSubtitleZ = 15;
const int kButtonZ = 100;

bool gamepadConnected()
{
    ControllerManager* controllers = ControllerManager::sharedInstance();
    return controllers != nullptr && controllers->connected;
}

void logStep(const char* name)
{
    kite::KTLog("************************* %s ***************************", name);
}

// Scale and fade of a button together over the pulse time.
kite::KTActionInterval* scaleAndFade(float scale, uint8_t opacity)
{
    return kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(kPulseTime, scale),
                                               kite::KTFadeTo::create(kPulseTime, opacity));
}

} // namespace

LoadingSceneGame::~LoadingSceneGame()
{
    // A match built but never shown still has the actions and timers it started while being
    // built; they hold it (and its registrations for game events) until they are stopped.
    if (gameScene != nullptr && !gameScene->isRunning()) {
        gameScene->cleanup();
    }
    for (kite::KTObject* held : std::initializer_list<kite::KTObject*>{firstButton, spinner, gameScene}) {
        if (held != nullptr) {
            held->release();
        }
    }
}

LoadingSceneGame* LoadingSceneGame::create(int levelId, const StartSettings& settings, bool sceneFlag)
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWith(levelId, settings, sceneFlag)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

LoadingSceneGame* LoadingSceneGame::createWithSavegame(int levelId, int slot, GameMode mode, bool sceneFlag, bool hold)
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWithSavegame(levelId, slot, mode, sceneFlag, hold)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool LoadingSceneGame::initWith(int level, const StartSettings& settings, bool flag)
{
    levelId = level;
    slot = -1;
    startSettings = settings;
    sceneFlag = flag;
    resume = false;
    return init();
}

bool LoadingSceneGame::initWithSavegame(int level, int savedSlot, GameMode mode, bool flag, bool holdFlag)
{
    levelId = level;
    slot = savedSlot;
    startSettings.gameMode = mode;
    sceneFlag = flag;
    hold = holdFlag;
    resume = true;
    return init();
}

bool LoadingSceneGame::init()
{
    if (!LoadingScene::init()) {
        return false;
    }
    PlayerProfile::sharedInstance()->save();
    loadList = ImagesLoader::getGameImages(ShellApplication::getGraphicsSet());
    unloadList = ImagesLoader::getMissionImages(ShellApplication::getGraphicsSet());
    initLoadingUi();
    return true;
}

void LoadingSceneGame::initLoadingUi()
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    const bool online = startSettings.gameMode == GAME_MODE_ONLINE;
    MainMenu::addMenuBackground(this, true, online ? 0 : 1, online, online);
    std::string text;
    if (online) {
        AdBannerManager::sharedInstance()->requestAds(false);
        text = qvutil::Language::getString("T_AI_WAIT");
        spinner = Spinner::create();
        spinner->retain();
        spinner->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        spinner->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
        addChild(spinner, kSpinnerZ);
    } else if (startSettings.gameMode == GAME_MODE_CAMPAIGN) {
        text = qvutil::Language::getString(PlayerProfile::sharedInstance()->getNextHintIndex());
    }
    Subtitle* subtitle = Subtitle::createWithText(text, 0, true, kSubtitleFontSize, true, size.width * 0.8f);
    if (subtitle == nullptr) {
        return;
    }
    subtitle->setPosition(kite::KTPoint(size.width / 2, size.height * kSubtitleHeight));
    subtitle->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    subtitle->setVisible(!text.empty());
    subtitle->setOpacity(text.empty() ? 0 : 255);
    addChild(subtitle, kSubtitleZ, kTagSubtitle);
}

Subtitle* LoadingSceneGame::getSubtitle()
{
    return dynamic_cast<Subtitle*>(getChildByTag(kTagSubtitle));
}

void LoadingSceneGame::onEnter()
{
    LoadingScene::onEnter();
    SoundSystem* sound = SoundSystem::sharedInstance();
    if (!sound->isMenuBackgroundLoopPlaying()) {
        sound->playBackgroundLoop("menu_loop", false, 0.0f);
    }
}

void LoadingSceneGame::onEnterTransitionDidFinish()
{
    LoadingScene::onEnterTransitionDidFinish();
    if (startSettings.gameMode == GAME_MODE_ONLINE && !startOnlineMatch()) {
        return;
    }
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
}

bool LoadingSceneGame::startOnlineMatch()
{
    // Online matches are started by the multiplayer service, which this scene does not reach yet:
    // the start fails as a refused start does.
    showErrorMessage(qvutil::Language::getString("T_MULTIPLAYER_ERROR_STARTING"));
    state = STEP_FAILED;
    return false;
}

void LoadingSceneGame::onExit()
{
    if (touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
        touchRegistered = false;
    }
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    LoadingScene::onExit();
}

void LoadingSceneGame::update(float)
{
    if (updateSheetSwap(STEP_DATA)) {
        return;
    }
    switch (state) {
    case STEP_START:
        state = STEP_WAIT_MATCH;
        break;
    case STEP_WAIT_MATCH:
        if (hold) {
            break;
        }
        removeSpinner();
        if (startSettings.gameMode == GAME_MODE_CAMPAIGN) {
            PlayerProfile::sharedInstance()->setLastPlayedLevel(levelId);
        }
        state = STEP_UNLOAD_NEXT;
        break;
    case STEP_DATA:
        if (sTileCategoryData == nullptr && sTileCategoriesSize == 0) {
            LevelData::loadTileData();
        }
        if (sUnitData == nullptr && sUnitDataSize == 0) {
            LevelData::loadUnitData();
        }
        state = STEP_BUILD;
        break;
    case STEP_BUILD:
        buildGameScene();
        break;
    case STEP_FAILED:
        removeSpinner();
        initBackButton();
        activateFirstButton();
        state = STEP_BACK;
        break;
    default:
        break;
    }
}

void LoadingSceneGame::buildGameScene()
{
    GameScene* built = resume ? GameScene::createWithSavegame(levelId, slot, sceneFlag)
                              : GameScene::createWithLevelId(levelId, startSettings, nullptr, sceneFlag);
    if (built == nullptr) {
        showErrorMessage(
            qvutil::Language::getString(resume ? "T_MULTIPLAYER_ERROR_LOADING" : "T_MULTIPLAYER_ERROR_STARTING"));
        state = STEP_FAILED;
        return;
    }
    built->retain();
    gameScene = built;
    // A new match takes the level's saved match's place only now that it exists, so a match that
    // cannot be made leaves the player's save alone.
    if (!resume && Utility::isSavegameAvailable(levelId, 0)) {
        Utility::removeSavegame(levelId, 0);
    }
    if (startSettings.gameMode == GAME_MODE_PASS_AND_PLAY) {
        if (auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"))) {
            const std::string army = Utility::getMultiplayerArmyName(player->getFraction());
            showLoadingMessage(
                qvutil::Language::getStringWithParams("T_MULTIPLAYER_ARMY_X_STARTS", "ARMYNAME", army.c_str(), nullptr));
        }
    }
    initPlayButton();
    activateFirstButton();
    state = STEP_READY;
}

void LoadingSceneGame::activateFirstButton()
{
    fadeInButton(firstButton, true);
    if (!touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
        touchRegistered = true;
    }
    buttonActive = true;
}

bool LoadingSceneGame::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    if (buttonActive && firstButton != nullptr) {
        firstButton->onFocusGained();
    }
    return true;
}

void LoadingSceneGame::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    if (buttonActive && firstButton != nullptr) {
        firstButton->onClicked();
        firstButton->onFocusLost(true);
    }
}

void LoadingSceneGame::keyBackClicked()
{
    if (buttonActive) {
        pressFirstButton();
    }
}

void LoadingSceneGame::pressFirstButton()
{
    if (firstButton == nullptr) {
        return;
    }
    firstButton->onFocusGained();
    firstButton->onClicked();
    firstButton->onFocusLost(true);
}

void LoadingSceneGame::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*,
                                               qvutil::InputTypes::KeyCodes key)
{
    if (key >= 1 && key <= 4) {
        return;
    }
    if (key == 8) {
        if (buttonActive) {
            keyBackClicked();
        }
        return;
    }
    if (buttonActive) {
        onButtonClicked(firstButton);
    }
}

void LoadingSceneGame::onDeviceConnected(const std::string&, qvutil::InputDevice*)
{
    if (gamepadConnected() && firstButton != nullptr && !firstButton->getHasFocus()) {
        firstButton->onFocusGained();
    }
    PlayerProfile::sharedInstance()->disableControllerPopup();
}

void LoadingSceneGame::onDeviceDisconnected(const std::string&, qvutil::InputDevice*)
{
    if (gamepadConnected() && firstButton != nullptr) {
        firstButton->onFocusLost(false);
    }
}

void LoadingSceneGame::onButtonClicked(MenuButton*)
{
    buttonActive = false;
    if (firstButton != nullptr) {
        firstButton->stopAllActions();
        firstButton->runAction(kite::KTEaseSineOut::create(scaleAndFade(0.0f, 0)));
    }
    if (state == STEP_BACK) {
        kite::KTScene* next = nullptr;
        if (resume || startSettings.gameMode == GAME_MODE_ONLINE) {
            next = LoadingSceneMenu::createFromeMPEndscene(true, false);
        } else {
            next = LoadingSceneMenu::create(static_cast<GameMode>(startSettings.gameMode), SELECTED_FACTION_NONE, -1, -1);
        }
        switchToScene(next);
    } else if (state == STEP_READY) {
        switchToScene(gameScene);
    }
}

void LoadingSceneGame::switchToScene(kite::KTScene* scene)
{
    buttonActive = false;
    removeSpinner();
    if (scene == nullptr) {
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (scene == gameScene) {
        director->replaceScene(kite::KTTransitionFade::create(kMatchFadeTime, scene));
        return;
    }
    AdBannerManager::sharedInstance()->hideBanner();
    director->replaceScene(scene);
}

void LoadingSceneGame::makeFirstButton(const char* icon, const char* iconPressed, float iconX, bool mirrored)
{
    if (firstButton != nullptr) {
        return;
    }
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    firstButton = MenuButtonSprite::createWithFrame("ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", this,
                                                    static_cast<SEL_MenuButton>(&LoadingSceneGame::onButtonClicked));
    firstButton->retain();
    if (mirrored && firstButton->getMainFrameComponent() != nullptr &&
        firstButton->getMainFrameComponent()->getSprite() != nullptr) {
        firstButton->getMainFrameComponent()->getSprite()->setFlipX(true);
    }
    const kite::KTSize buttonSize = firstButton->getContentSize();
    SpriteFrameComponent* iconComponent =
        SpriteFrameComponent::createFromSpriteFrameName(firstButton, 0, icon, iconPressed, icon);
    if (iconComponent->getSprite() != nullptr) {
        iconComponent->getSprite()->setPosition(kite::KTPoint(buttonSize.width * iconX, buttonSize.height * 0.5f));
    }
    firstButton->addButtonComponent(iconComponent);
    firstButton->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    firstButton->setPosition(kite::KTPoint(size.width / 2, size.height * kButtonHeight));
    firstButton->setOpacity(0);
    firstButton->setIsEnabled(false);
    firstButton->setVisible(false);
    addChild(firstButton, kButtonZ);
    if (gamepadConnected()) {
        firstButton->onFocusGained();
    }
}

void LoadingSceneGame::initPlayButton()
{
    makeFirstButton("IconPlay", "IconPlayPressed", 0.45f, false);
}

void LoadingSceneGame::initBackButton()
{
    logStep("initBackButton");
    makeFirstButton("IconBack", "IconBackPressed", 0.55f, true);
}

void LoadingSceneGame::fadeInButton(MenuButton* button, bool pulsing)
{
    logStep("fadeInButton");
    if (button == nullptr) {
        return;
    }
    button->setVisible(true);
    button->setOpacity(0);
    button->stopAllActions();
    if (pulsing) {
        button->runAction(kite::KTRepeatForever::create(
            kite::KTSequence::createWithTwoActions(kite::KTEaseSineIn::create(scaleAndFade(kPulseScale, 128)),
                                                   kite::KTEaseSineOut::create(scaleAndFade(1.0f, 255)))));
        return;
    }
    button->setScale(kPulseScale);
    button->runAction(kite::KTEaseSineOut::create(scaleAndFade(1.0f, 255)));
}

void LoadingSceneGame::showLoadingMessage(const std::string& text)
{
    Subtitle* subtitle = getSubtitle();
    if (subtitle == nullptr) {
        return;
    }
    subtitle->setString(text);
    subtitle->updateSize();
    subtitle->setVisible(true);
    subtitle->stopAllActions();
    subtitle->runAction(kite::KTFadeTo::create(kMessageFadeTime, 255));
}

void LoadingSceneGame::showErrorMessage(const std::string& text)
{
    if (Subtitle* subtitle = getSubtitle()) {
        subtitle->runAction(kite::KTFadeTo::create(kMessageFadeTime, 0));
    }
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    Subtitle* warning = Subtitle::createWithWarning(text, kSubtitleFontSize, size.width * 0.8f);
    if (warning == nullptr) {
        return;
    }
    warning->setPosition(kite::KTPoint(size.width / 2, size.height * kSubtitleHeight));
    warning->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    warning->setOpacity(0);
    warning->runAction(kite::KTFadeTo::create(kMessageFadeTime, 255));
    addChild(warning, kSubtitleZ, kTagWarning);
}

void LoadingSceneGame::removeSpinner()
{
    if (spinner == nullptr) {
        return;
    }
    spinner->removeFromParentAndCleanup(true);
    spinner->release();
    spinner = nullptr;
}

} // namespace ashvale
