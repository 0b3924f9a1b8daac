#ifndef KITE_SCENE_KTSCENE_H
#define KITE_SCENE_KTSCENE_H

#include "engine/base/KTNode.h"

namespace kite {

// The root node of one screen: as large as the window, its bottom-left corner at its position.
class KTScene : public KTNode {
public:
    KTScene();

    static KTScene* create();
    bool init() override;

    // True for a scene that animates the change from one scene to another: the director then
    // leaves the entering and exiting of the two scenes to it.
    virtual bool isTransitionScene() const { return false; }
    // The scene the player sees of this one: itself, or for a transition the scene it shows now.
    virtual KTScene* getShownScene() { return this; }

    // A scene that lays itself out in a window of any shape: while it is shown, the design area
    // grows to the window's own shape and the scene is drawn over the whole window. Other scenes
    // keep the design area they were made for, with bands where the window's shape differs.
    // It is built in that area too (KTFrameFillingDesign).
    void setFillsWindow(bool value) { fillsWindow = value; }
    bool getFillsWindow() const { return fillsWindow; }

    // A scene whose motion is only scenery (drifting clouds, a menu's ambient life) lets the frame
    // rate drop while the player leaves it alone; input brings the full rate back at once. A
    // restful scene rests at 15 frames a second (a frame every 4 refreshes of 1/60 s) unless it
    // asks for another interval: scenery that only drifts still looks smooth, and a software
    // renderer fills the screen a quarter as often.
    static constexpr int kDefaultRestInterval = 4;
    void setRestful(bool value) { restInterval = value ? kDefaultRestInterval : 0; }
    bool isRestful() const { return restInterval > 0; }
    // Refreshes between frames while resting (0: the scene does not rest).
    void setRestInterval(int refreshes) { restInterval = refreshes > 0 ? refreshes : 0; }
    int getRestInterval() const { return restInterval; }

private:
    int restInterval = 0;
    bool fillsWindow = false;
};

} // namespace kite

#endif
