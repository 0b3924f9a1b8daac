#ifndef ASHVALE_HUD_PAUSEPOPUP_H
#define ASHVALE_HUD_PAUSEPOPUP_H

#include <functional>

#include "engine/base/KTGeometry.h"
#include "game/model/GameMode.h"
#include "game/ui/Popup.h"

namespace ashvale {

class BasicSettingsNode;
class GameScene;

// The match's pause menu: the mission objectives with continue, exit, settings and, where the
// game mode allows it, surrender. Exit and surrender ask again on a page of their own, settings
// shows the volume panel in place; back on any page but the first returns to the first.
class PausePopup : public Popup {
public:
    // Leaves the match for the level selection of a game mode with a faction chosen there.
    using LeaveMatchHandler = std::function<void(GameMode gameMode, int selectedFaction)>;

    PausePopup() = default;
    ~PausePopup() override;

    static PausePopup* create(bool showTitle);
    bool initPausePopup(bool showTitle);

    void onMainNodeClicked(MenuButton* button);
    void onMenuClicked(MenuButton* button);
    void onOptionsClicked(MenuButton* button);
    void onSurrenderClicked(MenuButton* button);
    void onExitCancel(MenuButton* button);
    void onExitConfirm(MenuButton* button);
    void onSurrenderConfirm(MenuButton* button);
    void handleExitConfirm();

    // The faction the level selection starts with after leaving: a tutorial 1, otherwise in a
    // campaign 2 after a Soviet and 3 after a German first player; 0 in the other modes.
    static int getSelectedFaction(GameMode gameMode, bool tutorial, int firstPlayerFaction);
    // Leaving goes through this handler (the application's menu loading); without one the
    // program ends.
    static void setLeaveMatchHandler(LeaveMatchHandler handler);

    bool isSurrenderAllowed() const { return surrenderAllowed; }
    bool isOnMainPage() const { return onMainPage; }
    BasicSettingsNode* getSettingsNode() const { return settingsNode; }

private:
    void onBackKey();
    // The pad's pause button closes the popup it opened.
    void onControllerPausePressed() override { dismiss(); }
    // Puts the page's content in place and marks it as the main page or not.
    void showPage(kite::KTNode* content, bool mainPage);
    // `confirmHint`: what the confirming icon says it does.
    void showConfirmation(MenuButton* clicked, const char* textKey, float width, SEL_MenuButton confirm,
                          const char* confirmHint, bool selectConfirm);
    static GameScene* runningGameScene();

    BasicSettingsNode* settingsNode = nullptr;
    int textSize = 12;
    kite::KTSize textDimensions = kite::KTSize(0.0f, 0.0f);
    bool surrenderAllowed = false;
    bool showTitle = false;
    bool onMainPage = false;
};

} // namespace ashvale

#endif
