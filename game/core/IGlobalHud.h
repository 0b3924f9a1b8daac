#ifndef ASHVALE_CORE_IGLOBALHUD_H
#define ASHVALE_CORE_IGLOBALHUD_H

#include <string>

#include "engine/base/KTGeometry.h"

namespace ashvale {

class Context;
class GameObject;
class GameScene;
class MenuButton;
class Subtitle;

// What the match asks of its in-game heads-up display: the controller cursor's buttons reach
// the display's end-turn, pause, zoom, skip and interaction buttons through it.
class IGlobalHud {
public:
    // What makes the display; the HUD installs it (game/hud/GlobalHud.cpp), so the match names no
    // display. A program without the HUD shows matches without one.
    using Maker = IGlobalHud* (*)(GameScene* scene, Context* context, int levelId);
    static void setMaker(Maker made) { maker = made; }
    // The display of the match `scene` of level `levelId`, its context under `context`; null when
    // it cannot be made or nothing makes one.
    static IGlobalHud* create(GameScene* scene, Context* context, int levelId)
    {
        return maker != nullptr ? maker(scene, context, levelId) : nullptr;
    }
    // The display of the match on the screen, which the match sets when it builds one and the units
    // ask for their refusals and controller hand-overs; null while none shows.
    static IGlobalHud* shown() { return current; }
    static void setShown(IGlobalHud* hud) { current = hud; }

    virtual ~IGlobalHud() = default;

    // The display as a game object: the match hangs it in its scene, hangs the players' contexts
    // under its context and disposes of it with the scene. Null for a display that is none.
    virtual GameObject* getHudObject() { return nullptr; }
    virtual void setIsTutorial(bool /*tutorial*/) {}
    // The controller's pause button: opens the pause popup, or closes it when it is up.
    virtual void onPauseButtonPressed() {}

    virtual bool isCutScene() = 0;
    virtual bool isReplay() = 0;
    virtual bool isEndTurnAvailable() = 0;
    virtual bool isSkipCutsceneButtonEnabled() = 0;
    virtual void performSkipCutsceneButtonClick() = 0;
    virtual void performSkipReplayButtonClick() = 0;
    // The clicks of the display's own pause and end-turn buttons.
    virtual void onPauseClicked() = 0;
    virtual void onEndTurnClicked() = 0;
    virtual void zoomIn(float step) = 0;
    virtual void zoomOut(float step) = 0;
    // Gives the game controller to the display's button navigation.
    virtual void startControlHandler() = 0;
    // Takes the game controller from the display's button navigation.
    virtual void stopControlHandler() {}
    // After a unit's fortify or camouflage step: the controller returns from the map cursor to the
    // display's interaction buttons when there are any.
    virtual void stopGameAndStartHudControlHandler() = 0;
    virtual void resetInteractionButtonStates(bool) = 0;
    // The interaction buttons, indexes 0 to 27; null where there is none.
    virtual MenuButton* getInteractionButtons(int index) = 0;
    // The interaction buttons shown and enabled; none on a display without them.
    virtual int countUsableInteractionButtons() { return 0; }
    virtual void update(float dt) = 0;
    // Subtitles of the mission script; a duration of -1 keeps one until dismissed. A display
    // without subtitles ignores them.
    virtual void showSubtitle(Subtitle*, float /*duration*/, float /*delay*/) {}
    virtual void dismissSubtitle() {}
    // Says why an action the player asked for was refused: the text of the key as a short notice.
    virtual void showRefusal(const std::string& /*textKey*/) {}
    // The window took a new shape: what the generic carry-over of the scene's nodes cannot place
    // is laid out again for it.
    virtual void windowResized(const kite::KTSize& /*from*/, const kite::KTSize& /*to*/) {}

private:
    static inline Maker maker = nullptr;
    static inline IGlobalHud* current = nullptr;
};

} // namespace ashvale

#endif
