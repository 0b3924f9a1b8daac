#ifndef ASHVALE_SCENES_ABSTRACTLEVELSELECTIONSCENE_H
#define ASHVALE_SCENES_ABSTRACTLEVELSELECTIONSCENE_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "framework/services/input/InputDelegate.h"
#include "game/model/GameMode.h"
#include "game/core/KeyboardPadKeys.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/MenuScreen.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class AbstractLevelSelectorNode;
class ControlHandler;
class FactionSelectionNode;
class MenuButton;
class MenuStatusBarTop;
class SpriteFrameComponent;
struct StartSettings;

// The common screen of the level selections: the menu backdrop, a header with the player's
// status bar and rank, a menu/back button and a shop button, corner gradients, paging arrows and
// a campaign pager as its body. It slides its header and buttons in on entering and out on
// leaving, answers the back key and a game controller, and starts or continues levels.
class AbstractLevelSelectionScene : public kite::KTScene,
                                    public kite::KTKeypadDelegate,
                                    public qvutil::InputDelegate,
                                    public KeyboardPadKeys,
                                    public MenuScreen {
public:
    // Where the exit animation leads.
    enum TargetScene : int32_t { TARGET_MAIN_MENU = 0, TARGET_SHOP = 1 };

    static constexpr float kTopButtonOffset = 31.0f;
    static constexpr float kRankOffset = 85.0f;
    static constexpr float kArrowOffset = 176.5f;

    AbstractLevelSelectionScene();
    ~AbstractLevelSelectionScene() override;

    bool initScene(GameMode mode);
    // The scene of a multiplayer mode with the multiplayer campaigns' pager, hidden until shown.
    bool initWithMultiplayerPager(GameMode mode);

    virtual void updateArrows(bool hide);
    virtual bool continueLevel(int levelId);
    virtual bool startLevel(int levelId, const StartSettings& settings);
    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previous) override;
    virtual void showSelector();
    virtual void hideSelector();
    virtual void onBackButtonClicked(MenuButton* button);
    virtual void onShopButtonClicked(MenuButton* button);
    // The rank insignia opens the player's service record.
    void onRankClicked(MenuButton* button);
    virtual void onSelectorShowAnimationFinished();
    virtual void onExitAnimationStart();
    virtual void onExitAnimationFinished();
    void keyBackClicked() override;
    virtual void loadTextures();
    virtual void unloadTextures();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void setLevelSelectorNode(AbstractLevelSelectorNode* node);
    AbstractLevelSelectorNode* getLevelSelectorNode() const { return levelSelectorNode; }
    void setFactionSelectionNode(FactionSelectionNode* node);
    FactionSelectionNode* getFactionSelectionNode() const { return factionSelectionNode; }
    GameMode getGameMode() const { return gameMode; }
    bool isMultiplayerMode() const { return gameMode == GAME_MODE_PASS_AND_PLAY || gameMode == GAME_MODE_ONLINE; }
    bool isSingleplayerMode() const { return gameMode == GAME_MODE_CAMPAIGN; }
    int getLevelButtonCount() const { return levelButtonCount; }
    void incLevelButtonCount() { ++levelButtonCount; }
    bool getAutoShowSelector() const { return autoShowSelector; }
    void setAutoShowSelector(bool show) { autoShowSelector = show; }
    TargetScene getTargetScene() const { return targetScene; }

    void enableSelector();
    void disableSelector();
    void showMenuButton(float delay);
    void showShopButton(float delay);
    void hideMenuButton(float delay);
    void hideShopButton(float delay);
    void setButtonsEnabled(bool enabled);
    void startControlHandler();
    void stopControlHandler();
    // The rank card takes the keys and the pad while it is open: every focus of the screen stops,
    // and those that had the keys get them back when it closes.
    void suspendForRankCard();
    void resumeAfterRankCard();
    void exitAnimated(TargetScene target);
    void moveToCampaignPosition(unsigned index, bool open);
    bool moveLeft();
    bool moveRight();

    static void wobbleNode(kite::KTNode* node);
    static float getPreferredLevelSelectorHeight();

    kite::KTSprite* getHeader() const { return header; }
    kite::KTSprite* getRankSprite() const { return rankSprite; }
    MenuButton* getRankButton() const { return rankButton; }
    kite::KTSprite* getLeftArrow() const { return leftArrow; }
    kite::KTSprite* getRightArrow() const { return rightArrow; }
    MenuButton* getMenuButton() const { return menuButton; }
    MenuButton* getShopButton() const { return shopButton; }
    MenuStatusBarTop* getStatusBar() const { return statusBar; }
    SpriteFrameComponent* getMenuIcon() const { return menuIcon; }
    SpriteFrameComponent* getBackIcon() const { return backIcon; }
    ControlHandler* getControlHandler() const { return controlHandler; }

protected:
    void reInitArrows();
    void fadeInLeftArrow();
    void fadeInRightArrow();
    void fadeOutLeftArrow();
    void fadeOutRightArrow();
    // Key 2 (down) while the header buttons have the focus: into the current box.
    void focusDown();
    // Keys 8 (back), 2 (down) and 1 (up) while the faction choice is the body.
    void onFactionChoiceKey(qvutil::InputTypes::KeyCodes key);
    // Replaces the running scene with a 1 s fade; false without a scene.
    static bool replaceWithFade(kite::KTScene* scene);

    bool autoShowSelector = true;
    TargetScene targetScene = TARGET_MAIN_MENU;
    GameMode gameMode = GAME_MODE_ONLINE;
    kite::KTSprite* header = nullptr;
    kite::KTSprite* rankSprite = nullptr;
    // Covers the insignia, a child of it: the campaign cards under it never see its touches.
    MenuButton* rankButton = nullptr;
    kite::KTSprite* leftArrow = nullptr;
    kite::KTSprite* rightArrow = nullptr;
    AbstractLevelSelectorNode* levelSelectorNode = nullptr;
    FactionSelectionNode* factionSelectionNode = nullptr;
    MenuButton* menuButton = nullptr;
    MenuButton* shopButton = nullptr;
    MenuStatusBarTop* statusBar = nullptr;
    SpriteFrameComponent* menuIcon = nullptr;
    SpriteFrameComponent* backIcon = nullptr;
    ControlHandler* controlHandler = nullptr;
    int32_t leftArrowState = 0;
    int32_t rightArrowState = 0;
    int32_t levelButtonCount = 0;
    bool firstEnter = true;
    // Stopped under the rank card (retained), with whether each showed its focus.
    std::vector<std::pair<ControlHandler*, bool>> suspendedHandlers;
    bool suspendedSceneKeys = false;
};

} // namespace ashvale

#endif
