#ifndef ASHVALE_SCENES_MAINMENU_H
#define ASHVALE_SCENES_MAINMENU_H

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "framework/services/dialog/DialogDelegate.h"
#include "framework/services/input/InputDelegate.h"
#include "game/model/GameMode.h"
#include "game/match/MyMultiplayerDelegate.h"
#include "game/profile/MySocialgamingDelegate.h"

namespace kite {
class KTAnimation;
class KTLabelTTF;
class KTNode;
class KTSprite;
} // namespace kite

namespace qvutil {
class AudioPlayer;
class MultiplayerParticipant;
class SocialGamingManager;
class TurnbasedMatch;
} // namespace qvutil

namespace ostrevia {
class ScissorNode;
}

namespace ashvale {

class BackdropCache;
class ControlHandler;
class FoldingMenu;
class MainMenuButton;
class MenuButton;
class MenuButtonSprite;
class Popup;
class SmokeSpawner;

// 0 no logo, 1 the logo at the upper middle, 2 the logo fitted below the ad banner.
typedef int LogoType;

// The title scene: the painted battlefield with its firing and driving tanks, the logo, the three
// game-mode buttons (campaign, online, pass and play), the social links on the left, the game-services menu and the settings, info
// and gamepad-help buttons on the right. Everything is reachable with a controller.
class MainMenu : public kite::KTScene,
                 public kite::KTKeypadDelegate,
                 public qvutil::InputDelegate,
                 public MySocialgamingDelegate,
                 public MyMultiplayerDelegate,
                 public qvutil::DialogDelegate {
public:
    // Level selection of a game mode; null keeps the menu.
    typedef std::function<kite::KTScene*(GameMode mode)> ModeSceneFactory;

    static constexpr float kFireIntervals[8] = {2.0f, 4.0f, 6.0f, 3.0f, 5.0f, 4.0f, 6.0f, 4.0f};
    static constexpr float kFirstFire = 3.0f;
    static constexpr float kFirstDrive = 5.0f;
    static constexpr float kFirstExplosion = 4.0f;
    // Timers restart here when a mode is chosen, so nothing starts during the fade-out.
    static constexpr float kFadeOutTimers = 5.0f;
    // Cloud and fog drift in points per frame at 60 frames per second.
    static constexpr float kCloudDrift = 0.08f;
    static constexpr float kFogDrift = 0.56f;
    static constexpr int kMoveTag = 10;
    // Left alone with nothing but its scenery moving (no popup, no entrance or exit), the menu
    // rests at 12 frames a second: its clouds, fog and smoke drift a few points a frame, and the
    // idle menu fills and sends the screen a fifth as often as at the full rate. Anything else
    // that moves gets a restful scene's usual rate.
    static constexpr int kSceneryRestInterval = 5;

    static MainMenu* create(bool fromGame, bool skipIntro);
    static MainMenu* getCurrentInstance() { return currentInstance_; }
    static void setModeSceneFactory(ModeSceneFactory factory);
    // The scene a game mode's button leads to, or null while none is linked.
    static kite::KTScene* createModeScene(GameMode mode);

    MainMenu();
    ~MainMenu() override;

    bool init(bool fromGame, bool skipIntro);

    // Backdrop shared by the menus, the loading scenes and the result screens.
    static void addMenuBackground(kite::KTNode* node, bool withTank, LogoType logo, bool withClouds, bool withFog);
    // The same backdrop with its sky, mountains and forest in `back` and the nearer layers in
    // `front`, both of `size`: the menu draws its moving parts between the two.
    static void addMenuBackground(kite::KTNode* back, kite::KTNode* front, const kite::KTSize& size, bool withTank,
                                  LogoType logo, bool withClouds, bool withFog);
    static void fadeInEaseSineOut(kite::KTNode* node, float delay, float duration);
    static void fadeInEaseSineIn(kite::KTNode* node, float delay, float duration);
    static void fadeOutEaseSineOut(kite::KTNode* node, float delay, float duration);
    static void wobbleNode(kite::KTNode* node);

    void addGradient();
    void addTank();
    void update(float dt) override;
    void startTankAction();
    void onFireAnimationFinished();
    void startTankMovment();
    void playMovementSound();
    void stopMovementSound();
    void startExplosion(float delay);
    void startLightning(float delay);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void startControlHandler();
    void stopControlHandler();
    void enableButtons();
    void fadeOutMenuAndStartMode(MenuButton* pressed);
    void onClickedStart();
    void keyBackClicked() override;
    void onControllerBackClicked();
    void onMovedToGCfromBelow();
    void onMovedAwayDownFromGC();
    void onMovedAwayLeftFromGC();

    void introAnimationStart();
    void introAnimationSkip();

    std::vector<MenuButton*> getLeftButtons() const;
    std::vector<MenuButton*> getRightButtons() const;
    MenuButton* getBottomLeftButton() const;
    MenuButton* getBottomRightButton() const;
    MenuButton* getTopMiddleButton() const;
    static void setNextFocusLeftToAll(const std::vector<MenuButton*>& buttons, MenuButton* target);
    static void setNextFocusRightToAll(const std::vector<MenuButton*>& buttons, MenuButton* target);

    // Side actions of the buttons.
    void onClickedFacebook(MenuButton* pressed);
    void onClickedYoutube(MenuButton* pressed);
    void onClickedInstagram(MenuButton* pressed);
    void onClickedMenu(MenuButton* pressed);
    void onClickedInfo(MenuButton* pressed);
    void onClickedGameCenter(MenuButton* pressed);
    void onClickedAchievements(MenuButton* pressed);
    void onClickedLeaderboard(MenuButton* pressed);
    // The cloud save settings while cloud saving is on, else the offer to switch it on.
    void onClickedCloudSave(MenuButton* pressed);
    void showControllerPopup(MenuButton* pressed);
    void showControllerPopup();
    void onControllerPopupCancel();
    void showNextPopup();
    bool isShowingPopup() const { return showingPopup; }
    // True while only the scenery moves (no popup of the menu or notification, no entrance or
    // exit blocking the buttons): the menu may then rest at its lower rate.
    bool onlySceneryMoves() const;
    // Adds `content` at depth `z`, clipped above the foreground's opaque band.
    void addAboveForeground(kite::KTNode* content, int z);
    // The size of a window pixel in the menu's points.
    static float pointsPerWindowPixel();
    void showDailyRewardPopup();
    void onDailyRewardFinished();
    void showRenamePopup();
    void popupClosed();
    void startPendingMode(float dt);
    void onClickedGoogleplus(MenuButton* pressed);

    // Entries no button of the menu leads to.
    void showAnalyticsPopup();
    void onAnalyticsPopupAccept();
    void onAnalyticsPopupCancel();
    void showSpecialRewardsPopup();
    void onSpecialRewardsPopupAccept();
    void showGooglePopup();
    // The offer of cloud saving as a start popup: closing it continues the start chain.
    void showCloudSavePopup();
    void onGooglePopupAccept();
    void onGooglePopupCancel();
    void onClickedQuests(MenuButton* pressed);
    void loadOpenQuests();
    void onClickedExit(kite::KTObject* sender);
    void quit();
    void moveInSocialGamingButtons() {}
    void moveOutSocialGamingButtons() {}

    // The online games submenu, its badges and the news badge.
    static constexpr int kContinueTag = 1;
    static constexpr int kBadgeCopyTag = 1;
    static constexpr float kBadgeFontSize = 13.0f;
    void requestResumableMatches(float dt);
    void openTBMPMenu(MenuButton* pressed);
    void openTBMPMenu();
    void onOpenTBMPMenuFinished();
    void onClickedMPLobby(MenuButton* pressed);
    void updateOpenGamesLabel();
    void updateNewsLabel();
    void onClickedNews(MenuButton* pressed);
    void onLoginSuccess(const std::string& moduleId, qvutil::MultiplayerParticipant* player) override;
    void onResumableMatchesLoaded(const std::string& moduleId, int count) override;
    void onFailedToLoadResumableMatches(const std::string&) override {}
    void onTurnbasedMatchReceived(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onTurnbasedMatchRemoved(const std::string& moduleId, const std::string& matchId) override;
    void onInvitationReceived(const std::string& moduleId, qvutil::MultiplayerParticipant* player) override;
    void onInvitationRemoved(const std::string& moduleId, const std::string& invitationId) override;

    // Input, dialog and social-gaming callbacks.
    void onDialogButtonClicked(const std::string& moduleId, int button) override;
    void onDeviceConnected(const std::string& moduleId, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleId, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                              float) override
    {
    }
    void onLoginFailed(const std::string& moduleId) override;
    void onLogout(const std::string& moduleId) override;
    void onSocialGamingGUIFinished(const std::string& moduleId) override;

    GameMode getSelectedGameMode() const { return selectedGameMode; }
    int getOpenGamesCount() const { return openGamesCount; }
    bool isLoggedInToMultiplayer() const { return loggedInToMultiplayer; }
    kite::KTNode* getOnlineSubmenu() const { return onlineSubmenu; }
    kite::KTSprite* getOpenGamesBadge() const { return openGamesBadge; }
    kite::KTSprite* getNewsBadge() const { return newsBadge; }
    MainMenuButton* getCampaignButton() const { return modeButtons[0]; }
    MainMenuButton* getPassAndPlayButton() const { return modeButtons[1]; }
    MainMenuButton* getOnlineButton() const { return modeButtons[2]; }
    MenuButtonSprite* getSettingsButton() const { return settingsButton; }
    MenuButtonSprite* getInfoButton() const { return infoButton; }
    MenuButtonSprite* getGamepadHelpButton() const { return gamepadHelpButton; }
    FoldingMenu* getFoldingMenu() const { return foldingMenu; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTSprite* getLogo() const { return logo; }
    const std::vector<kite::KTSprite*>& getClouds() const { return clouds; }
    const std::vector<kite::KTSprite*>& getFog() const { return fog; }
    // Holds the fog banks, drawn only above the foreground's opaque band.
    ostrevia::ScissorNode* getFogClip() const { return fogClip; }
    float getFireTimer() const { return fireTimer; }
    BackdropCache* getBackdrop() const { return backdrop; }
    float getDriveTimer() const { return driveTimer; }
    float getExplosionTimer() const { return explosionTimer; }

private:
    // The hooks a popup of the menu runs when it shows and when it is gone.
    struct NavigationHooks {
        kite::SEL_CallFunc start;
        kite::SEL_CallFunc stop;
    };

    void addSocialMenu();
    void addOptionsMenu();
    void addGameCenterMenu();
    void addCloudAndFogRows();
    void linkFocusGraph(MenuButton* initialSelection);
    void openSocialPage(MenuButton* pressed, const char* key);
    void showGameServiceScreen(MenuButton* pressed, void (MainMenu::*show)(qvutil::SocialGamingManager*));
    void showAchievementsScreen(qvutil::SocialGamingManager* social);
    void showLeaderboardScreen(qvutil::SocialGamingManager* social);
    void leaveGameServicesMenu(MenuButton* selection);
    void runMoveTo(MenuButton* button, float delay, const kite::KTPoint& to);
    void presentPopup(Popup* popup);
    void showQuestsScreen(qvutil::SocialGamingManager* social);
    void closeOnlineSubmenu(float travel);
    void openOnlineSubmenu(float travel);
    void placeBadge(kite::KTSprite*& badge, kite::KTLabelTTF*& label, MenuButton* holder, int count);
    void dropBadge(kite::KTSprite*& badge, kite::KTLabelTTF*& label);
    void addBadgeCopy(kite::KTNode* resume);
    void changeOpenGamesCount(int delta);
    void answerAnalyticsPopup(bool accepted);
    static void onNewsItems(int first, int second);
    static void onNewsPageClosed();
    bool controllerConnected() const;
    float topEdge() const;
    float rightEdge() const;
    // Where the game-service row stands, its end cap whole at the right edge.
    float gameServicesRowX() const;

    static MainMenu* currentInstance_;
    static ModeSceneFactory modeSceneFactory;

    GameMode selectedGameMode = GAME_MODE_ONLINE;
    // Facebook, YouTube, a further link, Instagram, news; only the first, second and fourth fill.
    MenuButtonSprite* leftColumn[5] = {};
    MenuButtonSprite* settingsButton = nullptr;
    MenuButtonSprite* infoButton = nullptr;
    MenuButtonSprite* gamepadHelpButton = nullptr;
    FoldingMenu* foldingMenu = nullptr;
    // Campaign, pass-and-play, online; on screen the online button sits between the other two.
    MainMenuButton* modeButtons[3] = {};
    MenuButton* pendingModeButton = nullptr;
    kite::KTSprite* logo = nullptr;
    ControlHandler* controlHandler = nullptr;
    NavigationHooks* hooks = nullptr;
    int openGamesCount = 0;
    bool loggedInToMultiplayer = false;
    // The game service's quest sheet is up (its close is the service's GUI finishing).
    bool questSheetOpen = false;
    bool showingPopup = false;
    // The skipped intro frees the buttons a moment after the menu is on stage.
    bool enableOnEnter = false;
    kite::KTNode* onlineSubmenu = nullptr;
    kite::KTSprite* openGamesBadge = nullptr;
    kite::KTLabelTTF* openGamesLabel = nullptr;
    kite::KTSprite* newsBadge = nullptr;
    kite::KTLabelTTF* newsLabel = nullptr;

    // The far, still layers drawn once into a texture; lightning is drawn into it too.
    BackdropCache* backdrop = nullptr;
    SmokeSpawner* smoke = nullptr;
    kite::KTSprite* tankBody = nullptr;
    kite::KTSprite* tankTurret = nullptr;
    kite::KTSprite* tankBarrel = nullptr;
    kite::KTSprite* drivingTanks[2] = {};
    kite::KTSprite* muzzleFlash = nullptr;
    kite::KTAnimation* fireAnimation = nullptr;
    kite::KTAnimation* explosionAnimation = nullptr;
    qvutil::AudioPlayer* movementSound = nullptr;
    std::vector<kite::KTSprite*> clouds;
    // Where each cloud's drift has taken it; its sprite follows once it lags by a window pixel.
    std::vector<float> cloudPlaces;
    std::vector<kite::KTSprite*> fog;
    ostrevia::ScissorNode* fogClip = nullptr;
    float fireTimer = kFirstFire;
    float driveTimer = kFirstDrive;
    float explosionTimer = kFirstExplosion;
    int fireIndex = 0;
};

} // namespace ashvale

#endif
