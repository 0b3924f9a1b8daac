#ifndef ASHVALE_CORE_NODECONTAINER_H
#define ASHVALE_CORE_NODECONTAINER_H

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/base/KTNode.h"

namespace ashvale {

class GameObject;

// A node that lives in one place of the scene graph but draws as if it were a child of a game
// object, so that markers can sit in a map layer above all units while following their unit.
// It belongs under a node that shares the object's parent space, and does not keep the object
// alive: its owner removes it before the object goes.
class NodeContainer : public kite::KTNode {
public:
    NodeContainer();

    static NodeContainer* createWithParentObject(GameObject* parent, int layer);
    bool initWithParentObject(GameObject* parent, int layer);

    // The map layer the container is meant for.
    int getLayer() const { return layer; }
    GameObject* getParentObject() const { return parentObject; }
    // Drawn only while the condition holds, whatever its own visibility: what it shows belongs to
    // an object that may be hidden from the player.
    void setDrawCondition(std::function<bool()> condition) { drawCondition = std::move(condition); }

    void visit() override;

private:
    int32_t layer;
    GameObject* parentObject;
    std::function<bool()> drawCondition;
};

} // namespace ashvale

#endif
