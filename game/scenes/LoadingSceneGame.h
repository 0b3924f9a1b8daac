#ifndef ASHVALE_SCENES_LOADINGSCENEGAME_H
#define ASHVALE_SCENES_LOADINGSCENEGAME_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/services/input/InputDelegate.h"
#include "game/match/MyMultiplayerDelegate.h"
#include "game/model/StartSettings.h"
#include "game/model/GameMode.h"
#include "game/core/KeyboardPadKeys.h"
#include "game/scenes/LoadingScene.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

class ControlHandler;
class GameScene;
struct TurnDataHead;
class MenuButton;
class MenuButtonSprite;
class Spinner;
class Subtitle;

// The way from the menus into a match: the backdrop with a loading hint while the mission sheets
// go and the game sheets come, one sheet a frame; then the tile and unit tables and the match
// itself are made, and a pulsing play button waits for a tap anywhere, the back key or a
// controller button before the fade into the match. A match that cannot be made shows why and a
// back button to the menus. Online, the multiplayer service hands in the match: its turn data
// becomes the match file, both players face each other, and an ended match leads to the
// end-of-match screen instead.
class LoadingSceneGame : public LoadingScene,
                         public MyMultiplayerDelegate,
                         public qvutil::InputDelegate,
                         public KeyboardPadKeys {
public:
    // Steps of the state counter; 2 is never set, 8, 9, 11 and 13 wait. The other player's turn is
    // checked (12, 13) before the match is built of it.
    enum Step { STEP_START = 0, STEP_WAIT_MATCH = 1, STEP_UNLOAD_NEXT = 3, STEP_UNLOAD = 4, STEP_LOAD = 5,
                STEP_DATA = 6, STEP_BUILD = 7, STEP_READY = 8, STEP_LEAVING = 9, STEP_FAILED = 10, STEP_BACK = 11,
                STEP_CHECK = 12, STEP_CHECKING = 13 };
    static constexpr int kTagSubtitle = 101;
    static constexpr int kTagWarning = 102;
    static constexpr float kMatchFadeTime = 1.0f;

    ~LoadingSceneGame() override;

    // A new match of a level.
    static LoadingSceneGame* create(int levelId, const StartSettings& settings, bool sceneFlag);
    // The match saved in a slot of a level; `hold` keeps the scene waiting before the sheets.
    static LoadingSceneGame* createWithSavegame(int levelId, int slot, GameMode mode, bool sceneFlag, bool hold);
    // An online match the service handed in (pending at start-up or opened later).
    static LoadingSceneGame* createWithTBMPMatch(qvutil::TurnbasedMatch* match);
    // The service's list of the player's online matches.
    static LoadingSceneGame* createWithTBMPLobby();
    bool initWith(int levelId, const StartSettings& settings, bool sceneFlag);
    bool initWithSavegame(int levelId, int slot, GameMode mode, bool sceneFlag, bool hold);
    bool initWithTBMPMatch(qvutil::TurnbasedMatch* match);
    bool initWithTBMPLobby();

    void onTurnBasedMatchInitialized(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onFailedToInitializeTurnBasedMatch(const std::string& moduleId, bool flag) override;
    void onResumeTurnBasedGame(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onFailedToResumeTurnBasedGame(const std::string& moduleId, bool flag) override;
    void onRematchInitialized(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onFailedToInitializeRematch(const std::string& moduleId, const std::string& matchId) override;
    // While the screen waits for the other player's turn, the match arriving in another state
    // opens again, as the list would open it.
    void onTurnbasedMatchReceived(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;

    bool init() override;
    void initLoadingUi();
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void keyBackClicked() override;

    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                              float) override {}

    // The play button in step 8, the back button after a failure.
    void onButtonClicked(MenuButton* button);
    void initPlayButton();
    void initBackButton();
    void fadeInButton(MenuButton* button, bool pulsing);
    // A newer match state: cancel back to the menus, or confirm to open the store page.
    void initUpdateButtons();
    void onUpdateClicked(MenuButton* button);
    // Both players facing each other; the local one on the left with `faction`'s banner.
    void initOnlineMultiplayerUi(int faction);
    // The match (joined before its opener played the first turn) has no board yet: the screen
    // faces the two players, on the side the opener left, and waits for that turn.
    void waitForOpenersTurn();
    std::string getMultiplayerHint() const;
    void showLoadingMessage(const std::string& text);
    // While the other player's turn is checked the screen says how far the check has come and is
    // drawn anew between the check's steps: `probe` hears each such frame once drawn, before it is
    // shown (tests read the screen there); none by default.
    static void setCheckFrameProbe(std::function<void(LoadingSceneGame*)> probe);
    void showErrorMessage(const std::string& text);
    void removeSpinner();
    // Leaves for `scene`: the match with a fade, anything else at once.
    void switchToScene(kite::KTScene* scene);

    MenuButtonSprite* getFirstButton() const { return firstButton; }
    MenuButtonSprite* getSecondButton() const { return secondButton; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    qvutil::TurnbasedMatch* getMatch() const { return match; }
    bool isMatchOver() const { return matchOver; }
    bool isLocalWinner() const { return localWinner; }
    // The faction the versus screen showed for the local player; 0 before it.
    int getVersusFaction() const { return versusFaction; }
    // The configuration key of the store page the update choice opens.
    static constexpr const char* kStorePageKey = "store.page";
    GameScene* getGameScene() const { return gameScene; }
    Spinner* getSpinner() const { return spinner; }
    Subtitle* getSubtitle();
    bool isButtonActive() const { return buttonActive; }
    bool isResuming() const { return resume; }
    int getLevelId() const { return levelId; }
    int getSlot() const { return slot; }
    const StartSettings& getStartSettings() const { return startSettings; }

protected:
    LoadingSceneGame() = default;

    // Starts an online match with the multiplayer service; false when it failed at once.
    virtual bool startOnlineMatch();

private:
    // Step 7: the match, or the failure text and the back button.
    void buildGameScene();
    struct ButtonLook {
        const char* icon;
        const char* iconPressed;
        float iconX;
        float iconY;
        bool mirrored;
    };
    // A button of the play frame with `look`'s icon, retained, hidden and disabled; at the
    // middle for a negative `x`.
    MenuButtonSprite* makeButton(const ButtonLook& look, SEL_MenuButton handler, float x);
    // Makes the first button: `icon` over the play frame, mirrored for the back button.
    void makeFirstButton(const char* icon, const char* iconPressed, float iconX, bool mirrored, const char* hint);
    // Step 8 or 10: the first button fades in and a tap anywhere presses it.
    void activateFirstButton();
    void pressFirstButton();
    void setMatch(qvutil::TurnbasedMatch* newMatch);
    // The error text and step 10.
    void fail(const char* textKey);
    // The online answers count only while the scene still waits for its match.
    bool awaitingMatch() const;
    // Back leads to the online match list rather than the menus.
    bool returnsToMatchList() const;
    // Writes the match's turn data as its match file; false when it cannot be written.
    bool storeTurnData(qvutil::TurnbasedMatch* turnMatch, const std::string& path);
    // Checks the other player's turn the match service holds as a claim (TurnCheck) and settles
    // it: a turn that follows becomes the match file and the match is built; one that does not
    // goes back to its player, and the screen says so with the way back. A turn with no agreed
    // state to check it against (not the match's first) is neither taken nor given back: the
    // screen says the match cannot be checked here.
    void checkClaim();
    // The check's progress in the subtitle, the screen drawn with it (at most every so often).
    void showCheckProgress(size_t done, size_t all, const std::string& opponent);
    void drawCheckFrame();
    // A state newer than this program: the update choice, step 11.
    void offerUpdate(int version);
    // Step 8 with an ended match: the end-of-match screen from the match built but not shown.
    void showMatchResult();

    MenuButtonSprite* firstButton = nullptr;
    MenuButtonSprite* secondButton = nullptr;
    ControlHandler* controlHandler = nullptr;
    qvutil::TurnbasedMatch* match = nullptr;
    kite::KTScene* deferredScene = nullptr;
    Spinner* spinner = nullptr;
    GameScene* gameScene = nullptr;
    bool resume = false;
    bool sceneFlag = false;
    bool buttonActive = false;
    bool touchRegistered = false;
    bool hold = false;
    bool matchOver = false;
    bool localWinner = false;
    // Whether the result of an ended match could be brought by a turn at all: not his leave, which
    // only his own copy writes.
    bool resultPossible = true;
    // The screen shows the match on the other player's turn.
    bool waitingForTurn = false;
    // Made for a match the service or the match list handed in.
    bool matchHandedIn = false;
    bool multiplayerRegistered = false;
    int versusFaction = 0;
    // The other player's turn waits for the check; what it must follow from.
    bool claimPending = false;
    // The faction this player holds in the match handed in.
    int localFaction = 0;
    std::string claimAgreed;
    // When the check's progress was last drawn; none before the first.
    std::chrono::steady_clock::time_point checkDrawn{};
    bool checkDrawnOnce = false;
    int64_t claimRevision = 0;
    uint64_t claimWrite = 0;
    int32_t levelId = 0;
    int32_t slot = 0;
    StartSettings startSettings;
};

} // namespace ashvale

#endif
