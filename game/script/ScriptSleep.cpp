/*
 * Runs a timed delay on a node and reports its end to the owner through a callback. The delay is
 * built at creation but starts when runSleepAction gives it a node; after that, either its own
 * last step or instantFinish leads to endStep. There markFinished gates the callback, which keeps
 * a second end from being reported.
 */
#include "game/script/ScriptSleep.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTActionManager.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "game/core/LambdaAction.h"

namespace ashvale {

ScriptSleep::ScriptSleep(kite::KTObject* owner, SingleIdCallback ownerCallback, const std::string& name, int id,
                         int handle)
    : AbstractScriptTask(owner, name, handle)
    , callback(ownerCallback)
    , taskId(id)
    , delay(nullptr)
    , node(nullptr)
{
}

ScriptSleep::~ScriptSleep()
{
    if (delay != nullptr) {
        if (!finished && node != nullptr) {
            // The delay must not call a task that is gone; the node itself may be gone too.
            kite::KTDirector::sharedDirector()->getActionManager()->removeAction(delay);
        }
        delay->release();
    }
}

ScriptSleep* ScriptSleep::createWithDuration(float duration, kite::KTObject* owner, SingleIdCallback ownerCallback,
                                             const std::string& name, int id, int handle)
{
    auto* task = new ScriptSleep(owner, ownerCallback, name, id, handle);
    return created(task, task->initWithDuration(duration));
}

bool ScriptSleep::initWithDuration(float duration)
{
    delay = kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(duration),
                                                   ostrevia::LambdaAction::create([this]() { endStep(); }));
    // This reference keeps the sequence alive until runSleepAction, which may come much later or
    // not at all; the destructor gives it back.
    delay->retain();
    return true;
}

void ScriptSleep::runSleepAction(kite::KTNode* host)
{
    // A sleep runs on one node, once: a second call, a finished task and a null node change
    // nothing.
    if (node != nullptr || finished || host == nullptr) {
        return;
    }
    node = host;
    node->runAction(delay);
}

void ScriptSleep::instantFinish()
{
    if (finished) {
        return;
    }
    if (node != nullptr) {
        node->stopAllActions();
    }
    // With its actions stopped the sequence no longer reaches its lambda, so the end is reported
    // from here.
    endStep();
}

void ScriptSleep::endStep()
{
    if (markFinished()) {
        callOwner(callback, taskId);
    }
}

} // namespace ashvale
