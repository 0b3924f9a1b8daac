#ifndef ASHVALE_SCENES_LEVELSELECTIONSCENESP_H
#define ASHVALE_SCENES_LEVELSELECTIONSCENESP_H

#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/FactionSelectionNode.h"

namespace ashvale {

// The campaign level selection: first the faction choice, then the pager of the chosen side's
// campaigns or of the tutorials. It can also go straight on with the last played level, and it
// asks a new player once whether to play the tutorial first.
class LevelSelectionSceneSP : public AbstractLevelSelectionScene {
public:
    // Where a pager built after a choice slides in from.
    enum SlideFrom : int32_t { SLIDE_FROM_LEFT = 1, SLIDE_FROM_TOP = 2, SLIDE_FROM_RIGHT = 3 };

    // What continue leads to: a level's save, a new match of a level, or nothing.
    struct ContinueChoice {
        int level = 0;
        bool fromSave = false;
    };

    static constexpr float kTopOffset = 62.0f;
    static constexpr float kPageChangeDelay = 0.45f;
    static constexpr float kBackDelay = 0.4f;
    static constexpr float kMoveInTime = 0.3f;
    static constexpr float kCampaignPageTime = 1.0f;

    // The flag has no effect. A faction other than 0 shows its pager at once.
    static LevelSelectionSceneSP* create(int campaignToShow, int levelToAnimate, SelectedFaction faction, bool);

    virtual void moveInSelector();
    void onSelectorShowAnimationFinished() override;
    void onBackButtonClicked(MenuButton* button) override;
    void keyBackClicked() override;

    void setSelector();
    void setFactionSelection();
    void removeSelector();
    void removeFactionSelection();
    void showFactionSelection();

    void onAlliesClicked();
    void onAxiesClicked();
    void onTutorialClicked();
    void onContinueClicked();
    void displayTutorialPopup();
    void onTutorialPopupAccept();
    void onTutorialPopupCancel();

    // The level continue goes to: the last played level's save, else the next level when it is
    // unlocked, else (the last mission was lost) the mission left in the middle most lately, else
    // the last played level again.
    static ContinueChoice chooseContinueLevel();

    SelectedFaction getSelectedFaction() const { return selectedFaction; }
    int getSlideFrom() const { return slideFrom; }

private:
    void chooseSide(SelectedFaction faction, SlideFrom side);
    void changePage();
    void backToFactionChoice();

    int32_t campaignToShow = -1;
    int32_t levelToAnimate = -1;
    int32_t slideFrom = -1;
    bool openFirstPopupPending = false;
    bool exitStarted = false;
    SelectedFaction selectedFaction = SELECTED_FACTION_NONE;
};

} // namespace ashvale

#endif
