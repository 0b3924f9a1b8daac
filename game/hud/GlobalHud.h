#ifndef ASHVALE_HUD_GLOBALHUD_H
#define ASHVALE_HUD_GLOBALHUD_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "game/core/GameObject.h"
#include "game/core/IGlobalHud.h"
#include "game/hud/InteractionCommand.h"
#include "game/script/Subtitle.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTAction;
class KTLabelTTF;
class KTLayerColor;
class KTSprite;
class KTSpriteFrame;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class AutoScrollNode;
class IconSelectionBar;
class MenuButtonToggleSprite;
class MenuButtonToggleSpriteGroup;
class SpriteFrameToggleComponent;
class ControlHandler;
class GameScene;
class HexMap;
class HexTile;
class MenuButton;
class MenuButtonSprite;
class NumberLabel;
class Player;
class Popup;
class ScriptMission;
class TouchNode;
class Unit;

// The heads-up display of one match: pause and end-turn buttons, the skip buttons of replays and
// cutscenes, the info and gold bars, subtitles, tooltips and mission boxes, the cutscene bars and
// the sepia replay overlay. The game scene creates it once per match and keeps it above the map.
class GlobalHud : public GameObject, public IGlobalHud {
public:
    // The advertising calls of the end-turn button and the free-gold bar. The application's ad
    // delegate installs them; without one the end-turn advertisement step ends at once and no
    // rewarded video is ever ready.
    struct Advertising {
        std::function<void()> requestDefaultInterstitial;
        std::function<bool()> isRewardInterstitialReady;
        std::function<void()> requestRewardInterstitial;
        std::function<void()> showRewardedInterstitial;
    };
    static void setAdvertising(const Advertising& advertising);
    // Runs the skip of a scripted cutscene; without one the skip button only blacks out briefly.
    static void setCutsceneSkipper(std::function<void()> skipper);

    static constexpr int kEndTurnPulseTag = 100;
    static constexpr int kRewardRetryTag = 5836;
    static constexpr int kFreeGoldUnblockTag = 98763219;
    static constexpr int kSoundFadeTag = 10;
    static constexpr int kSubtitleZOrder = 50;
    static constexpr int kRefusalAsideTag = 2;
    static constexpr float kRefusalAsideTime = 3.5f;
    static constexpr float kStoppedMoveNoticeTime = 3.0f;
    static constexpr float kHitsNoticeTime = 6.0f;
    static constexpr int kMissionBoxZOrder = 40;
    static constexpr int kInteractionButtonCount = 28;
    // The tooltip that explains the alert ("!") on the selected unit; it belongs to no button.
    static constexpr InteractionCommand kAlertTooltip = kInteractionButtonCount;
    static constexpr int kMaxReinforcementButtons = 18;
    static constexpr int kFirstReinforcementButton = 10;
    static constexpr int kCostCoinTag = 20;
    static constexpr int kCostLabelTag = 21;
    // The unit type's name on a reinforcement button.
    static constexpr int kReinforcementNameTag = 22;
    // Between a reinforcement button's edge, its badge and its name.
    static constexpr float kReinforcementInset = 2.0f;
    static constexpr int kInteractionPulseTag = 100;

    GlobalHud();
    ~GlobalHud() override;

    // The height of the top buttons' centres: below the gold bar when a banner or a top border
    // takes the window's top, else 55 points below the top.
    static float topControlsY(float winHeight, float bannerHeight, float topBorder, float pauseHeight,
                              float goldBarHeight);
    // The height of the skip buttons' centres: a row below the end-turn button, never on it.
    static float skipControlsY(float topY, float endTurnHeight, float skipHeight);
    static constexpr float kSkipRowGap = 8.0f;

    static GlobalHud* createWithContext(GameScene* scene, Context* context, int levelId);
    GameObject* getHudObject() override { return this; }
    bool initWithContext(GameScene* scene, Context* context, int levelId);

    void update(float dt) override;
    void handleEvent(const Message& message) override;
    void windowResized(const kite::KTSize& from, const kite::KTSize& to) override;

    // Queries of the game scene and its controller cursor.
    bool isReplay() override { return replay && !gameOver; }
    bool isCutScene() override { return cutscene && !gameOver; }
    bool isEndTurnAvailable() override;
    bool isEndTurnButtonEnabled();
    bool isSkipCutsceneButtonEnabled() override;
    bool isControllerActive();
    MenuButton* getInteractionButtons(int index) override;
    int countUsableInteractionButtons() override;

    void zoomIn(float step) override;
    void zoomOut(float step) override;
    void performSkipCutsceneButtonClick() override;
    void performSkipReplayButtonClick() override;
    void onPauseClicked() override;
    void onEndTurnClicked() override;
    void startControlHandler() override;
    void stopControlHandler() override;
    void resetInteractionButtonStates(bool clearFocus) override;
    void setIsTutorial(bool value) override { tutorial = value; }
    void stopGameAndStartHudControlHandler() override;

    // Button callbacks.
    void onPauseClicked(MenuButton* button);
    void onEndTurnClicked(MenuButton* button);
    void onEndTurnConfirmed(MenuButton* button);
    // As the other questions of a popup: a margin of the plate on each side.
    static constexpr float kQuestionWidth = 220.0f;
    void onSkipReplayClicked(MenuButton* button);
    void onSkipCutsceneClicked(MenuButton* button);
    void onZoomInPressed(MenuButton* button);
    void onZoomInReleased(MenuButton* button);
    void onZoomOutPressed(MenuButton* button);
    void onZoomOutReleased(MenuButton* button);

    // Control-handler callbacks.
    void exitAbilityModeWithBack();
    void exitAbilityModeWithAbilityKey();
    void onPauseButtonPressed() override;

    // Top controls.
    void showMenuButton();
    void hideMenuButton();
    void showEndTurnButton();
    void hideEndTurnButton();
    void showZoomButtons();
    void hideZoomButtons();
    void showSkipReplayButton();
    void hideSkipReplayButton();
    void showSkipCutsceneButton(bool force);
    void hideSkipCutsceneButton();
    void disableButtons();
    void enableVisibleButtons();
    void setButtonControllerFocus();

    // Replay and cutscene visuals.
    void fadeInReplayVisualizations();
    void fadeOutReplayVisualizations();
    void showReplayVisualizations();
    void setNextReplayLayerOpacity();
    void showCutsceneBars();
    void hideCutsceneBars();

    void onExitConfirmed();
    void onExitCanceled() {}
    void onGoldCanceled() {}
    HexTile* findClosestEnemyPosition(Unit* unit);

    // Info bar and gold bars.
    void setupInfoBar();
    void updateInfoBar(Player* player, Unit* unit);
    // A unit's state changed (its marker refreshed): the bar and buttons of the selected unit follow
    // it at once, and a selected unit that died offers nothing more.
    void onUnitStateChanged(Unit* unit);
    void showInfoBar();
    void hideInfoBar();
    void setupResourceBar();
    void updateResourceBar(Player* player, bool layout);
    void showResourceBar();
    void hideResourceBar(bool animated);
    void countGold();
    void countLocalGold();
    void openShopFromGoldBar(TouchNode* node);
    void showShopPopup(const std::string& text);
    // Opens the full shop over the match.
    void onGoldPurchased();
    void OnAdColonyBarClicked(TouchNode* node);
    void unblockAdColonyBarClick() { freeGoldClickBlocked = false; }
    void requestRewardInterstitial();
    void onPrizePoolItemClicked(TouchNode* node);
    void showPrizePoolPopup();

    // Interaction buttons.
    void setupInteractionButtons();
    void setupReinforcementInteractionButtons();
    int getReinforcementCount();
    std::vector<int> getReinforcementData();
    void showInteractionButtons(Unit* unit);
    void hideInteractionButtons(bool resetToggles);
    void updateInteractionButtons(Unit* unit, bool resetToggles);
    void onInteractionButtonClicked(MenuButton* button);
    void adjustInteractionPrices();
    void startHighlightingInteractionButton(InteractionCommand command);
    void stopHighlightingInteractionButton(InteractionCommand command);
    IconSelectionBar* getIconSelectionBar() const { return iconBar; }
    SpriteFrameToggleComponent* getInteractionIcon(const std::string& key) const;
    const std::vector<int32_t>& getBlockedCommands() const { return blockedCommands; }
    const std::vector<int32_t>& getHighlightedCommands() const { return highlightedCommands; }
    int getShownReinforcementCount() const { return reinforcementCount; }
    InteractionCommand getArmedSupplyCommand() const { return armedSupplyCommand; }

    // Subtitles, tooltips and mission boxes.
    void showSubtitle(const std::string& text, SubtitleType type, float duration, float delay);
    void showSubtitle(Subtitle* subtitle, float duration, float delay);
    void showRefusal(const std::string& textKey) override;
    // A refusal of a tap (the lesson's, a move the unit cannot make) over the line shown, which
    // comes back after it.
    void showRefusalAside(const std::string& text);
    // Why the unit cannot go where the player tapped, from the unit's kGameEventMoveRefused.
    static std::string moveRefusalText(int reason, int need, int have);
    void endRefusalAside();
    // Says what the player bought, for how much, and where the new unit stands.
    void announcePurchase(const Message& message);
    static constexpr float kPurchaseNoticeTime = 3.0f;
    void removeSubtitle();
    void dismissSubtitle();
    void showTooltip(const std::string& text, InteractionCommand command, int unitId);
    // Says what the alert on the unit's marker warns of, when it shows one.
    void showAlertTooltip(Unit* unit);
    // The info bar's text for a selected unit: its name, health, ammunition, fuel and what its
    // terrain does to the damage it takes.
    static std::string unitInfoText(Unit* unit);
    void dismissTooltip();
    InteractionCommand getTooltipCommand();
    void showScriptMission(ScriptMission* mission);
    void showMissionBox(ScriptMission* mission);
    void showMissedMissions();
    void showMissionUpdates() { missionUpdatesOn = true; }
    void missionBoxShine(kite::KTObject* box);
    void missionBoxRemove(kite::KTObject* box);

    // State, for the scene and tests.
    MenuButtonSprite* getPauseButton() const { return pauseButton; }
    MenuButtonSprite* getEndTurnButton() const { return endTurnButton; }
    MenuButtonSprite* getSkipReplayButton() const { return skipReplayButton; }
    MenuButtonSprite* getSkipCutsceneButton() const { return skipCutsceneButton; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTLayerColor* getReplayLayer() const { return replayLayer; }
    kite::KTLayerColor* getCutsceneBarTop() const { return cutsceneBarTop; }
    kite::KTLayerColor* getCutsceneBarBottom() const { return cutsceneBarBottom; }
    kite::KTNode* getInfoBar() const { return infoBar; }
    kite::KTLabelTTF* getInfoLabel() const { return infoLabel; }
    float getInfoBannerWidth() const { return infoBannerWidth; }
    TouchNode* getGoldBar() const { return goldBar; }
    TouchNode* getFreeGoldBar() const { return freeGoldBar; }
    NumberLabel* getGoldLabel() const { return goldLabel; }
    NumberLabel* getLocalGoldLabel() const { return localGoldLabel; }
    NumberLabel* getPrizePoolLabel() const { return prizePoolLabel; }
    int getShownGold() const { return shownGold; }
    int getShownLocalGold() const { return shownLocalGold; }
    void setGoldTarget(int target) { targetGold = target; }
    void setLocalGoldTarget(int target) { targetLocalGold = target; }
    Subtitle* getCurrentSubtitle() const { return currentSubtitle; }
    Subtitle* getPendingTooltip() const { return pendingTooltip; }
    int getMissionBoxCount() const { return missionBoxCount; }
    size_t getMissedMissionCount() const { return missedMissions.size(); }
    bool isUiBlocked() const { return uiBlocked; }
    bool isMissionUpdatesOn() const { return missionUpdatesOn; }
    bool isRewardedVideoReady() const { return rewardedVideoReady; }
    bool isFreeGoldClickBlocked() const { return freeGoldClickBlocked; }

private:
    // Shows the question for `idle` units left; false when it cannot be shown.
    bool askBeforeEndingTurn(int idle);
    void endTurnNow();
    MenuButtonSprite* createTopButton(const char* frame, const char* pressed, const char* selected, const char* icon,
                                      float iconShift, SEL_MenuButton callback, bool ignoresBlock);
    void moveButton(MenuButton* button, float x, bool hide);
    void hideTopControlsAtOnce();
    void runEndTurnPulse();
    static kite::KTAction* createPulse();
    void addCostDisplay(MenuButton* button, int price);
    void setCostText(int command, int price);
    // Runs a toggle button's own click: it flips and this HUD's click handling runs again.
    void clickOff(MenuButtonToggleSprite* button);
    void enterInteractionMode(Unit* unit, InteractionCommand command, int subKind);
    void leaveInteractionMode(Unit* unit, InteractionCommand command, int subKind);
    // The first tap on an instant supply button names its price; the second pays.
    void armInstantSupply(Unit* unit, MenuButtonToggleSprite* button, bool full);
    bool isSupplyConfirmation(Unit* unit, InteractionCommand command) const;
    void payInstantSupply(Unit* unit, MenuButtonToggleSprite* button, bool full);
    void clickReinforcementButton(Unit* unit, MenuButtonToggleSprite* button, InteractionCommand command);
    int interactionSubKind(InteractionCommand command);
    void stopInteractionControl();
    void setInteractionBlocked(int command, bool blocked);
    void runBlackout(float fadeOut, std::function<void()> skip);
    Player* activePlayer();
    Unit* selectedUnit();
    void setGoldNumbers(Player* player);
    void setLocalGoldLabel(int value);
    void runDelayed(float delay, void (GlobalHud::*call)());
    // A script's permission for a top control: showing it when newly allowed, hiding it when
    // newly forbidden.
    void allowControl(bool& allowed, bool allow, void (GlobalHud::*show)(), void (GlobalHud::*hide)());
    void onReplayStarted(const Message& message);
    // `hits`: what befell the player's units since his last turn, said under it.
    void showTurnSubtitle(Player* player, const std::string& hits);
    // Notes a hit on, or the loss of, a unit of a side played here while another side moves.
    void noteHit(const Message& message);
    // What befell the units of `player` while the other sides moved ("While the enemy moved:
    // ..."), forgotten once said; empty when nothing did.
    std::string takeHitsOn(Player* player);
    // A popup or a sequence covers the current subtitle: it hides, and its reading time stands
    // still until it shows again.
    void holdSubtitle();
    void releaseSubtitle();
    // While the opponent's turn is watched: whose turn it is, until the scene goes.
    void showWatchSubtitle();
    // Tells the player on turn why their unit's walk ended early.
    void announceStoppedMove(Unit* unit);
    void setBarFrames(kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left, int faction);
    // A small name for a figure of the bars.
    static kite::KTLabelTTF* barCaption(const char* key);
    void fitGoldCaption();
    void layoutBar(TouchNode* bar, kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left, float width);
    float barY() const;
    // Where the gold bar (or the free-gold bar) stands beside the other: their inner end pieces
    // reach beyond their touch areas, and the gap is kept between those pieces.
    float besideBarX(bool freeGoldSide) const;
    // The shown popup, or null.
    Popup* showPopupWithCancel(kite::KTNode* content);
    void clearMissedMissions();

    GameScene* scene;
    HexMap* map;
    int32_t levelId;
    ControlHandler* controlHandler;
    MenuButtonSprite* pauseButton;
    MenuButtonSprite* endTurnButton;
    MenuButtonSprite* skipReplayButton;
    MenuButtonSprite* skipCutsceneButton;
    MenuButton* zoomInButton;
    MenuButton* zoomOutButton;
    MenuButton* focusedInteractionButton;
    MenuButton* lastSelection;

    kite::KTSprite* replayIcon;
    std::array<kite::KTSprite*, 4> replayGradients;
    kite::KTLayerColor* replayLayer;
    int32_t replayFlickerIndex;
    qvutil::AudioPlayer* replaySound;
    kite::KTLayerColor* cutsceneBarTop;
    kite::KTLayerColor* cutsceneBarBottom;

    // Info bar.
    std::array<std::array<kite::KTSpriteFrame*, 3>, 3> infoFrames;
    kite::KTNode* infoBar;
    kite::KTSprite* infoMiddle;
    kite::KTSprite* infoFlagLeft;
    kite::KTSprite* infoFlagRight;
    kite::KTLabelTTF* infoLabel;
    AutoScrollNode* infoScroll;
    float infoBannerWidth;

    // Gold bar, free-gold bar and gold pot; per faction: middle, edge, third frame.
    std::array<std::array<kite::KTSpriteFrame*, 3>, 3> goldFrames;
    std::array<kite::KTSpriteFrame*, 3> freeGoldFrames;
    TouchNode* goldBar;
    kite::KTSprite* goldMiddle;
    kite::KTSprite* goldRight;
    kite::KTSprite* goldLeft;
    kite::KTSprite* goldIcon;
    NumberLabel* goldLabel;
    NumberLabel* localGoldLabel;
    float goldBarHeight;
    float goldBarWidth;
    TouchNode* freeGoldBar;
    kite::KTSprite* freeGoldMiddle;
    kite::KTSprite* freeGoldRight;
    kite::KTSprite* freeGoldLeft;
    kite::KTSprite* videoIcon;
    kite::KTLabelTTF* freeGoldLabel;
    float freeGoldWidth;
    kite::KTSprite* goldPot;
    // The name left of the gold bar in an online match; a child of the bar.
    kite::KTLabelTTF* goldCaption = nullptr;
    NumberLabel* prizePoolLabel;
    int32_t shownGold;
    int32_t targetGold;
    int32_t shownLocalGold;
    int32_t targetLocalGold;

    // Subtitles and mission boxes.
    Subtitle* currentSubtitle;
    Subtitle* pendingTooltip;
    // The line a refusal stands in for while it shows.
    Subtitle* coveredSubtitle = nullptr;
    int32_t missionBoxCount;
    // Retained: a mission the mission manager drops meanwhile is still shown safely.
    std::vector<ScriptMission*> missedMissions;

    // Interaction row.
    std::array<MenuButtonToggleSprite*, kInteractionButtonCount> interactionButtons;
    std::map<std::string, SpriteFrameToggleComponent*> interactionIcons;
    std::vector<MenuButtonToggleSpriteGroup*> toggleGroups;
    // The instant supply button waiting for its confirming tap, and its unit; -1 when none.
    InteractionCommand armedSupplyCommand = -1;
    int armedSupplyUnit = -1;
    std::vector<int32_t> blockedCommands;
    std::vector<int32_t> highlightedCommands;
    std::vector<int> reinforcementTypes;
    int32_t reinforcementCount;
    IconSelectionBar* iconBar;
    kite::KTSprite* wingLeft;
    kite::KTSprite* wingRight;
    kite::KTSprite* wingMiddle;
    float interactionY;

    // The player was told this turn that units could still act.
    bool idleUnitsTold = false;
    // Hits on units of sides played here while another side moved, until their side's turn.
    struct Hit {
        // Not retained: only compared with the player whose turn starts.
        Player* owner = nullptr;
        std::string name;
        int lost = 0;
        bool destroyed = false;
    };
    std::map<int, Hit> hitsTaken;
    // The health of a unit at the start of an attack on it, by unit.
    std::map<int, int> healthBeforeHit;
    bool endTurnAllowed;
    bool menuAllowed;
    bool skipCutsceneAllowed;
    bool skipReplayAllowed;
    bool zoomAllowed;
    bool uiBlocked;
    bool endTurnPulse;
    bool tutorial;
    bool missionUpdatesOn;
    bool gameOver;
    bool replay;
    bool cutscene;
    bool freeGoldClickBlocked;
    bool rewardedVideoReady;
};

} // namespace ashvale

#endif
