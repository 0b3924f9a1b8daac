#ifndef ASHVALE_SCENES_ENDSCENE_H
#define ASHVALE_SCENES_ENDSCENE_H

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "framework/services/dialog/DialogDelegate.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/StartSettings.h"
#include "game/scenes/MissionRewards.h"
#include "game/ui/EdgeShade.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class ClipNode;
class ControlHandler;
class GameScene;
class MenuButton;
class MissionLog;
class NumberLabel;
class ScriptMission;

// The result screen of a campaign mission: works out and saves the rewards as it is made, then
// shows the frame, the mission plates one by one with the experience counting into the bar, the
// stars, rank-ups and gold, and finally the next (or restart) and menu buttons. A popup or the
// pause overlay freezes it.
class EndScene : public kite::KTScene, public kite::KTKeypadDelegate, public qvutil::DialogDelegate,
                 public IGameEventReceiver {
public:
    static constexpr int kBulletCount = 20;
    static constexpr int kTagFilledBullet = 1;

    EndScene();
    ~EndScene() override;

    static EndScene* create(GameScene* gameScene, bool lost);
    bool init(GameScene* gameScene, bool lost);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void handleEvent(const Message& message) override;
    void keyBackClicked() override;
    void onDialogButtonClicked(const std::string& moduleId, int button) override;

    void onSkipClicked(MenuButton* button);
    void onNextLevelClicked(MenuButton* button);
    void onRestartLevelClicked(MenuButton* button);
    void onBackToMainMenuClicked(MenuButton* button);

    // The sequence.
    void displayNextItem();
    void showItemAnimation(kite::KTObject* plate);
    void moveItemsDown(int dy);
    void animationFinished();
    void showMedal();
    void skip();
    void shake();
    void shake(float dt);
    void shakeVertical();
    void shakeHorizontal();
    void stopShake();

    // The experience bar, rank plate and gold.
    void updateXP(float dt);
    void updateXPBar();
    void resetXPBar();
    // The experience's name stands left of its number, which widens as it counts.
    void placeXpCaption();
    void updateGold();
    void updateStars();
    void updateRank();
    void updateRank2();
    void updateRank3();
    void spawnParticles(int count, kite::KTPoint at);
    void countGold();
    // The next frame's step of the gold count.
    void countGold(float dt);
    void updateResourceBar();

    void popEndScene();
    void addBackground();
    void requestDialog();
    void removeSprite(kite::KTObject* node);
    void disableAllButtons();
    void wobbleNode(kite::KTNode* node);
    void pause();
    void resume();
    void startControlHandler();
    void stopControlHandler();
    void onControllerBackClicked();
    void onFacebookLikeFinished();

    int getRank() const { return bar.rank; }
    int getStars() const { return bar.stars; }
    int getXp() const { return xp; }
    int getGold() const { return gold; }
    int getKills() const { return kills; }
    int getPendingXp() const { return pendingXp; }
    int getGoldToAdd() const { return goldToAdd; }
    int getMedalXp() const { return medalXp; }
    int getFilledBullets() const { return filledBullets; }
    int getUnlockedCampaignId() const { return unlockedCampaignId; }
    int getUnlockedLevelId() const { return unlockedLevelId; }
    const MissionRewards::Bar& getBar() const { return bar; }
    bool isPerfect() const { return perfect; }
    bool isLost() const { return lost; }
    bool isTutorial() const { return tutorial; }
    bool isXpIdle() const { return xpIdle; }
    bool arePlatesDone() const { return platesDone; }
    bool areButtonsShown() const { return buttonsShown; }
    bool isLastPlateShown() const { return lastPlateShown; }
    bool isShaking() const { return shaking; }
    bool isFrozen() const { return frozen; }
    const std::list<MissionLog*>& getPendingPlates() const { return pendingPlates; }
    const std::list<MissionLog*>& getShownPlates() const { return shownPlates; }
    MenuButton* getNextButton() const { return nextButton; }
    MenuButton* getMenuButton() const { return menuButton; }
    MenuButton* getSkipButton() const { return skipButton; }
    MenuButton* getFocusedButton() const { return focusedButton; }
    kite::KTSprite* getRankPlate() const { return rankPlate; }
    const EdgeShade& getEdgeShade() const { return edgeShade; }
    kite::KTLabelTTF* getMissionNameLabel() const { return missionNameLabel; }
    kite::KTLabelTTF* getOutcomeLabel() const { return outcomeLabel; }
    kite::KTSprite* getUpperPanel() const { return upperMiddle; }
    NumberLabel* getXpNumber() const { return xpNumber; }
    kite::KTLabelTTF* getXpCaption() const { return xpCaption; }
    NumberLabel* getGoldNumber() const { return goldNumber; }
    NumberLabel* getGoldToAddNumber() const { return goldToAddNumber; }
    kite::KTNode* getResourceBar() const { return resourceBar; }
    kite::KTNode* getUpperContainer() const { return upperContainer; }
    qvutil::AudioPlayer* getXpCounterSound() const { return xpCounterSound; }
    qvutil::AudioPlayer* getGoldCounterSound() const { return goldCounterSound; }
    ControlHandler* getControlHandler() const { return controlHandler; }

private:
    // Works out and saves the rewards; answers the match's own experience for the kills plate.
    int computeRewards(GameScene* gameScene);
    void buildLayout(int matchXp);
    void buildButtons();
    void buildResourceBar();
    void queuePlates(int matchXp);
    void setupController();
    kite::KTSprite* createRankPlate(int z);
    // A rank insignia at the plate's size and place in the upper container.
    void placeRankSprite(kite::KTSprite* sprite) const;
    // The mission's name and its outcome, between the experience bar and the rank plate.
    void buildHeadline();
    kite::KTPoint bulletPosition(int index) const;
    // Star steps while xp has reached the bar's end, each paying its gold into gold to add.
    void catchUpStars(bool showGoldToAdd);
    void showGoldNumbers(bool showGoldToAdd);
    void stopCounterSound(qvutil::AudioPlayer*& player);

    MissionRewards::Bar bar;
    int32_t xp = 0;
    int32_t gold = 0;
    int32_t kills = 0;
    int32_t pendingXp = 0;
    int32_t goldToAdd = 0;
    int32_t xpStep = 0;
    int32_t medalXp = 0;
    int32_t unit = 0;
    int32_t levelId = 0;
    int32_t filledBullets = 0;
    int32_t unlockedCampaignId = -1;
    int32_t unlockedLevelId = -1;
    float shakeOffsetX = 0.0f;
    float shakeOffsetY = 0.0f;
    bool perfect = false;
    bool shaking = false;
    bool verticalShake = false;
    bool horizontalShake = false;
    bool platesDone = false;
    bool xpIdle = true;
    bool tutorial = false;
    bool buttonsShown = false;
    bool lastPlateShown = false;
    bool lost = false;
    bool dialogRequested = false;
    bool frozen = false;
    bool goldCounting = false;
    StartSettings startSettings;
    kite::KTSprite* upperMiddle = nullptr;
    kite::KTSprite* lowerMiddle = nullptr;
    kite::KTSprite* leftSide = nullptr;
    kite::KTSprite* rightSide = nullptr;
    kite::KTSprite* numberBackground = nullptr;
    kite::KTNode* upperContainer = nullptr;
    kite::KTNode* lowerContainer = nullptr;
    kite::KTNode* leftContainer = nullptr;
    kite::KTNode* rightContainer = nullptr;
    NumberLabel* xpNumber = nullptr;
    kite::KTLabelTTF* xpCaption = nullptr;
    kite::KTSprite* rankPlate = nullptr;
    EdgeShade edgeShade;
    // Children of the upper container, not owned.
    kite::KTLabelTTF* missionNameLabel = nullptr;
    kite::KTLabelTTF* outcomeLabel = nullptr;
    std::map<int, ScriptMission*> missions;
    std::list<MissionLog*> pendingPlates;
    std::list<MissionLog*> shownPlates;
    MenuButton* nextButton = nullptr;
    MenuButton* menuButton = nullptr;
    MenuButton* skipButton = nullptr;
    MenuButton* focusedButton = nullptr;
    kite::KTSprite* goldIcon = nullptr;
    NumberLabel* goldNumber = nullptr;
    NumberLabel* goldToAddNumber = nullptr;
    kite::KTSprite* barEdgeRight = nullptr;
    kite::KTSprite* barEdgeLeft = nullptr;
    kite::KTSprite* barMiddle = nullptr;
    kite::KTNode* resourceBar = nullptr;
    ClipNode* bulletClip = nullptr;
    qvutil::AudioPlayer* xpCounterSound = nullptr;
    qvutil::AudioPlayer* goldCounterSound = nullptr;
    ControlHandler* controlHandler = nullptr;
};

} // namespace ashvale

#endif
