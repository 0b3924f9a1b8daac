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

    // A scene whose motion is only scenery (drifting clouds, a menu's ambient life) lets the frame
    // rate drop while the player leaves it alone; input brings the full rate back at once.
    void setRestful(bool value) { restful = value; }
    bool isRestful() const { return restful; }

private:
    bool restful = false;
};

} // namespace kite

#endif
