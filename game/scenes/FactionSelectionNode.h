#ifndef ASHVALE_SCENES_FACTIONSELECTIONNODE_H
#define ASHVALE_SCENES_FACTIONSELECTIONNODE_H

#include <cstdint>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNode.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class ControlHandler;
class FactionButton;

// The choice a player makes on the single-player level selection's first page.
enum SelectedFaction : int32_t {
    SELECTED_FACTION_NONE = 0,
    SELECTED_FACTION_TUTORIAL = 1,
    SELECTED_FACTION_ALLIES = 2,
    SELECTED_FACTION_AXIS = 3,
};

// First page of the single-player level selection: the Soviet tile slides in from the left, the
// German tile from the right, the tutorial tile fades in at the top and, when there is a last
// played level to go on with, a continue button at the bottom. A choice calls a member of the
// owner; the owner decides what it means.
class FactionSelectionNode : public kite::KTNode {
public:
    static constexpr int kAnimationTag = 6942;
    static constexpr float kEnterDuration = 0.9f;
    static constexpr float kExitDuration = 0.45f;
    static constexpr float kWideAspect = 1.37f;

    FactionSelectionNode() = default;
    ~FactionSelectionNode() override;

    static FactionSelectionNode* createFactionSelection(float topOffset, kite::KTObject* owner,
                                                        kite::SEL_CallFunc tutorial, kite::SEL_CallFunc axis,
                                                        kite::SEL_CallFunc allies, kite::SEL_CallFunc continueLevel);
    bool initSelection(float topOffset, kite::KTObject* owner, kite::SEL_CallFunc tutorial, kite::SEL_CallFunc axis,
                       kite::SEL_CallFunc allies, kite::SEL_CallFunc continueLevel);

    void onEnter() override;
    void onExit() override;

    void startEnterAnimation();
    void startExitAnimation();
    void onEnterAnimationFinished();
    void onExitAnimationFinished() {}
    void enableButtons();
    void disableButtons();
    void startControlHandler();
    void stopControlHandler();
    void setControlerSelection(SelectedFaction faction);
    bool isTutorialButtonSelected() const;
    void playSound(const char* name);
    void stopSound(qvutil::AudioPlayer* player);

    void onAlliesClicked();
    void onAxiesClicked();
    void onTutorialClicked();
    void onContinueClicked();

    // True when a profile that played a level has something to continue: a save of that level or
    // of a mission left in the middle, or a next level.
    static bool hasLevelToContinue();

    // The tag of a tile's name.
    static constexpr int kNameTag = 7;

    FactionButton* getLeftTile() const { return leftTile; }
    FactionButton* getRightTile() const { return rightTile; }
    FactionButton* getTutorialTile() const { return tutorialTile; }
    FactionButton* getContinueButton() const { return continueButton; }
    ControlHandler* getControlHandler() const { return controlHandler; }

private:
    FactionButton* makeTile(const char* normal, const char* pressed, const char* selected, const std::string& icon,
                            kite::SEL_CallFunc callback, const std::string& nameKey, int fontSize, float labelX,
                            float labelY, float widthShare);
    void choose(kite::SEL_CallFunc choice);

    FactionButton* leftTile = nullptr;
    FactionButton* rightTile = nullptr;
    FactionButton* tutorialTile = nullptr;
    FactionButton* continueButton = nullptr;
    kite::KTObject* owner = nullptr;
    kite::SEL_CallFunc tutorialCallback = nullptr;
    kite::SEL_CallFunc axisCallback = nullptr;
    kite::SEL_CallFunc alliesCallback = nullptr;
    kite::SEL_CallFunc continueCallback = nullptr;
    qvutil::AudioPlayer* soundPlayer = nullptr;
    ControlHandler* controlHandler = nullptr;
    // The entrance holds one unit of the interface block until it ends.
    bool entering = false;
};

} // namespace ashvale

#endif
