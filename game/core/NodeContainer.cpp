/*
 * Draws a node's subtree under a game object's transform while the node itself hangs elsewhere in
 * the scene graph.
 */
#include "game/core/NodeContainer.h"

#include "engine/base/kmGLMatrixStack.h"
#include "game/core/GameObject.h"

namespace ashvale {

NodeContainer::NodeContainer() : layer(0), parentObject(nullptr) {}

NodeContainer* NodeContainer::createWithParentObject(GameObject* parent, int layer)
{
    NodeContainer* container = new NodeContainer();
    if (!container->initWithParentObject(parent, layer)) {
        // A null parent also ends here; the release gives up the reference from new.
        container->release();
        return nullptr;
    }
    container->autorelease();
    return container;
}

bool NodeContainer::initWithParentObject(GameObject* parent, int newLayer)
{
    if (!KTNode::init()) {
        return false;
    }
    parentObject = parent;
    layer = newLayer;
    return parent != nullptr;
}

void NodeContainer::visit()
{
    if (drawCondition && !drawCondition()) {
        // Leaving before the push keeps the matrix stack balanced.
        return;
    }
    kmGLPushMatrix();
    if (parentObject != nullptr) {
        // Applied before the node's own visit, so the container's position counts relative to the
        // object.
        parentObject->transform();
    }
    KTNode::visit();
    kmGLPopMatrix();
}

} // namespace ashvale
