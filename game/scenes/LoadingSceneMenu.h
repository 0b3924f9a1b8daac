#ifndef ASHVALE_SCENES_LOADINGSCENEMENU_H
#define ASHVALE_SCENES_LOADINGSCENEMENU_H

#include "game/scenes/FactionSelectionNode.h"
#include "game/model/GameMode.h"
#include "game/scenes/LoadingScene.h"

namespace ashvale {

// The way from a match back to the menus: the menu backdrop and music while the game sheets go
// and the mission sheets come back, one sheet a frame, then a fade to the menu of the game mode.
class LoadingSceneMenu : public LoadingScene {
public:
    // Steps of the state counter; 2 and 6 are never set.
    enum Step { STEP_START = 0, STEP_WAIT = 1, STEP_UNLOAD_NEXT = 3, STEP_UNLOAD = 4, STEP_LOAD = 5, STEP_LEAVE = 7,
                STEP_LEFT = 8 };
    static constexpr float kFadeTime = 0.5f;

    // The level selection of a mode; the campaign one opens at `campaign` with `level` and the faction.
    static LoadingSceneMenu* create(GameMode mode, SelectedFaction faction, int campaign, int level);
    // Online, after a match's end: the main menu with `mainMenuFlag` when `toMainMenu`, else the
    // online level selection.
    static LoadingSceneMenu* createFromeMPEndscene(bool toMainMenu, bool mainMenuFlag);
    bool initWith(GameMode mode, SelectedFaction faction, int campaign, int level);
    bool initFromMPEndscene(bool toMainMenu, bool mainMenuFlag);

    bool init() override;
    void initLoadingUi();
    void onEnter() override;
    void update(float dt) override;
    // The menu this scene leads to; null when it cannot be made.
    kite::KTScene* createNextScene() const;

    GameMode getGameMode() const { return gameMode; }
    SelectedFaction getFaction() const { return faction; }
    int getCampaignId() const { return campaignId; }
    int getLevelId() const { return levelId; }
    bool isToMainMenu() const { return toMainMenu; }
    bool getMainMenuFlag() const { return mainMenuFlag; }

private:
    LoadingSceneMenu() = default;
    void addBackdrop();

    GameMode gameMode = GAME_MODE_CAMPAIGN;
    SelectedFaction faction = SELECTED_FACTION_NONE;
    int campaignId = -1;
    int levelId = -1;
    bool toMainMenu = true;
    bool fromEndScene = false;
    bool mainMenuFlag = true;
};

} // namespace ashvale

#endif
