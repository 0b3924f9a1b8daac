#ifndef ASHVALE_SHOP_SHOPSCENE_H
#define ASHVALE_SHOP_SHOPSCENE_H

#include <cstdint>
#include <functional>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "framework/services/input/InputDelegate.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/GameMode.h"

namespace kite {
class KTNode;
class KTSprite;
} // namespace kite

namespace ashvale {

class ControlHandler;
class MenuButton;
class MenuStatusBarTop;
class ShopScrollLayer;

// The full-screen shop: menu backdrop, a header with the title and the player's gold, a back button
// and the column pager of items. It replaces a level selection, or is pushed over a running match;
// leaving goes back the way it came.
class ShopScene : public kite::KTScene,
                  public kite::KTKeypadDelegate,
                  public qvutil::InputDelegate,
                  public IGameEventReceiver {
public:
    static constexpr float kArrowFadeTime = 0.3f;
    static constexpr float kTransitionTime = 0.3f;

    // Where the shop leads back to, set by the shell's wiring (game/scenes/SceneWiring.cpp): the
    // level selection of a game mode. Unset, leaving makes no scene. The backdrop under the shop is
    // the menus' (MenuBackdrop).
    struct Links {
        std::function<kite::KTScene*(GameMode)> levelSelection;
    };
    static void setLinks(Links given);

    static ShopScene* create(GameMode mode, bool openedFromMatch);
    // Pushes the shop of a running match's mode over it with a fade and closes the popup on top.
    static void pushOverMatch(GameMode mode);
    ~ShopScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void handleEvent(const Message& message) override;
    void keyBackClicked() override;

    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                              float) override
    {
    }

    void updateArrows(bool moving);
    void fadeInLeftArrow();
    void fadeInRightArrow();
    void fadeOutLeftArrow();
    void fadeOutRightArrow();

    void startControlHandler();
    void stopControlHandler();
    void focusScrollLayer();
    void updateSelectedButton();
    void unregisterSelectableButton(MenuButton* button);
    void setButtonsEnabled(bool enabled);
    void updateFromProfile();
    void moveToItemPosition(int) {}
    void onBackButtonClicked(MenuButton* button);

    ShopScrollLayer* getScrollLayer() const { return scrollLayer; }
    MenuButton* getBackButton() const { return backButton; }
    kite::KTSprite* getLeftArrow() const { return leftArrow; }
    kite::KTSprite* getRightArrow() const { return rightArrow; }
    kite::KTSprite* getHeader() const { return header; }
    MenuStatusBarTop* getStatusBar() const { return statusBar; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    GameMode getGameMode() const { return gameMode; }
    bool isOpenedFromMatch() const { return openedFromMatch; }

private:
    ShopScene() = default;
    bool initScene(GameMode mode, bool fromMatch);
    void buildHeader();
    void buildBackButton();
    void runExitAnimation();
    void leave();

    kite::KTSprite* header = nullptr;
    kite::KTSprite* title = nullptr;
    kite::KTSprite* leftArrow = nullptr;
    kite::KTSprite* rightArrow = nullptr;
    ShopScrollLayer* scrollLayer = nullptr;
    MenuButton* backButton = nullptr;
    MenuStatusBarTop* statusBar = nullptr;
    GameMode gameMode = GAME_MODE_ONLINE;
    int32_t leftArrowFade = 0;
    int32_t rightArrowFade = 0;
    bool openedFromMatch = false;
    ControlHandler* controlHandler = nullptr;
};

} // namespace ashvale

#endif
