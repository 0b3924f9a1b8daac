/*
 * Runs a scripted camera move as a task that blocks the interface until it ends. Creation only
 * prepares the action; runCameraAction() has to be called to start it. The move ends through the
 * action's last step or through instantFinish(), and both lead to endStep(), which lifts the block
 * and calls the owner once.
 */
#include "game/script/ScriptMoveCamera.h"

#include "engine/actions/KTSequence.h"
#include "game/core/LambdaAction.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"

namespace ashvale {

ScriptMoveCamera::ScriptMoveCamera(kite::KTObject* owner, SingleIdCallback ownerCallback, const std::string& name,
                                   int id, int handle)
    : AbstractScriptTask(owner, name, handle)
    , callback(ownerCallback)
    , taskId(id)
    , tile(nullptr)
    , zoom(1.0f)
    , cameraAction(nullptr)
    , blocking(false)
{
    holdCurrentMap();
}

// Covers a task dropped halfway: its action is stopped, and a block it still holds is given back.
ScriptMoveCamera::~ScriptMoveCamera()
{
    if (!finished && map != nullptr) {
        // The camera action must not call a task that is gone.
        map->stopAction(cameraAction);
    }
    decrementBlockcount();
    if (cameraAction != nullptr) {
        cameraAction->release();
    }
}

ScriptMoveCamera* ScriptMoveCamera::createWithCoords(int x, int y, float zoom, float duration, kite::KTObject* owner,
                                                     SingleIdCallback ownerCallback, const std::string& name, int id,
                                                     int handle)
{
    auto* task = new ScriptMoveCamera(owner, ownerCallback, name, id, handle);
    return created(task, task->initWithCoords(x, y, zoom, duration));
}

bool ScriptMoveCamera::initWithCoords(int x, int y, float scale, float duration)
{
    zoom = scale;
    // The action is built with autorelease and may wait a while before it is run, which is why it
    // is retained below.
    auto* end = ostrevia::LambdaAction::create([this]() { endStep(); });
    tile = map != nullptr ? map->getTile(x, y) : nullptr;
    // Without a tile to go to, the task only ends.
    auto* move = tile != nullptr ? dynamic_cast<kite::KTFiniteTimeAction*>(map->moveCameraToTile(tile, duration, zoom,
                                                                                                 true))
                                 : nullptr;
    cameraAction = move != nullptr ? static_cast<kite::KTAction*>(kite::KTSequence::createWithTwoActions(move, end))
                                   : end;
    cameraAction->retain();
    return true;
}

void ScriptMoveCamera::runCameraAction()
{
    if (finished || blocking) {
        return;
    }
    // Set before anything can end the task. Without a map, endStep() runs right here and must find
    // the flag to lift the block just added.
    blocking = true;
    Utility::incrementBlockCount();
    if (map != nullptr) {
        map->runAction(cameraAction);
    } else {
        endStep();
    }
}

void ScriptMoveCamera::instantFinish()
{
    if (finished) {
        return;
    }
    if (map != nullptr) {
        // This also stops the task's own action, so its last step will not run and endStep() is
        // called below. The jump has to start after this line, or it would be stopped too.
        map->stopAllActions();
        if (tile != nullptr) {
            map->runAction(map->moveCameraToTile(tile, 0.0f, zoom, true));
        }
    }
    endStep();
}

// The flag makes a second call harmless: after endStep() has lowered the count, the destructor
// finds it false and does not lower it again.
void ScriptMoveCamera::decrementBlockcount()
{
    if (blocking) {
        blocking = false;
        Utility::decrementBlockCount();
    }
}

void ScriptMoveCamera::endStep()
{
    if (!markFinished()) {
        return;
    }
    decrementBlockcount();
    callOwner(callback, taskId);
}

} // namespace ashvale
