/*
 * Shows and hides a unit's fire range outline in answer to the tasks of its game object. A
 * movement or loading task only marks the outline as stale; the next fire range task that asks for
 * display rebuilds it from the tiles in the object's context. Between those, one retained mesh is
 * put on the map and taken off again.
 */
#include "game/map/InteractionRange.h"

#include "engine/actions/KTFiniteTimeAction.h"
#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTileMesh.h"

namespace ashvale {

namespace {

const kite::ktColor4B kOutlineColor = {186, 133, 133, 175};
// Alpha 0 lets the band fade from the line's 175 to nothing across its width.
const kite::ktColor4B kBandColor = {186, 133, 133, 0};
const float kBandWidth = 20.0f;
const float kFadeTime = 0.3f;

} // namespace

InteractionRange::InteractionRange() : owner(nullptr), mesh(nullptr), stale(true), map(nullptr) {}

InteractionRange::~InteractionRange()
{
    removeComponent();
}

bool InteractionRange::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier) || object == nullptr) {
        return false;
    }
    // Comes retained; removeComponent gives the reference back.
    map = HexMap::retainCurrentMap();
    owner = object;
    for (TaskIdentifier task : {kTaskFireRange, kTaskMovementStarted, kTaskTransporterLoadingStarted}) {
        owner->addTaskHandler(task, this);
    }
    return true;
}

// Also called by the destructor, so the pointers are nulled to make a second call harmless.
void InteractionRange::removeComponent()
{
    if (mesh != nullptr) {
        mesh->release();
        mesh = nullptr;
    }
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void InteractionRange::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskFireRange:
        if (task.getArg1() == 0) {
            hideRange();
        } else if (task.getArg1() == 1) {
            displayRange(kTaskFireRange);
        }
        break;
    case kTaskMovementStarted:
    case kTaskTransporterLoadingStarted:
        stale = true;
        break;
    default:
        break;
    }
}

// Needs a mesh; the callers check for null.
void InteractionRange::dropMesh()
{
    if (mesh->getParent() != nullptr) {
        mesh->removeFromParentAndCleanup(true);
    }
}

void InteractionRange::displayRange(int task)
{
    if (stale) {
        if (task != kTaskFireRange) {
            return;
        }
        if (mesh != nullptr) {
            dropMesh();
            mesh->release();
            mesh = nullptr;
        }
        if (auto* tiles = dynamic_cast<kite::KTArray*>(owner->getContext()->get("fire.range"))) {
            mesh = HexTileMesh::createWithRange(tiles, kOutlineColor, kBandColor, kBandWidth, false);
            if (mesh != nullptr) {
                // Keeps the mesh alive while it is off the map, so it can be shown again without a
                // rebuild.
                mesh->retain();
            }
        }
    }
    if (mesh != nullptr && map != nullptr) {
        // The mesh may still be on the map, fading out, and must leave it before being added
        // again.
        dropMesh();
        mesh->setOpacity(0);
        mesh->runAction(mesh->fadeIn(kFadeTime));
        // The mesh's points already contain the tile positions, so the same place serves every
        // range.
        map->addOnTile(0, 0, mesh, 0);
    }
    // Cleared even if no mesh was made, so the next attempt waits for another movement or loading.
    stale = false;
}

void InteractionRange::hideRange()
{
    if (mesh != nullptr && mesh->getParent() != nullptr) {
        mesh->runAction(mesh->fadeOutAndRemove(kFadeTime));
    }
}

} // namespace ashvale
