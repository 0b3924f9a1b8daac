// KTNode's side of the action manager and the grid: the members that run actions and draw
// through a grid, defined beside those classes so that the node's own folder stays below them.
#include "engine/base/KTNode.h"

#include "engine/actions/KTAction.h"
#include "engine/actions/KTActionManager.h"
#include "engine/actions/KTGridBase.h"
#include "engine/base/KTScheduler.h"

namespace kite {

void KTNode::retainActionManager()
{
    actionManager->retain();
}

void KTNode::releaseActionManager()
{
    actionManager->release();
}

bool KTNode::isGridActive() const
{
    return grid && grid->isActive();
}

// The grid is used without a check here, so the caller passes one that exists, as isGridActive
// establishes for the node's own grid.
void KTNode::gridBeforeDraw(KTGridBase* activeGrid)
{
    activeGrid->beforeDraw();
}

void KTNode::gridAfterDraw(KTGridBase* activeGrid)
{
    activeGrid->afterDraw(this);
}

// Actions belong to the manager they were added to, so they are stopped through the old one before
// the pointer changes. Setting the same manager again returns early and leaves its actions
// running. The new manager must not be null.
void KTNode::setActionManager(KTActionManager* value)
{
    if (value == actionManager) {
        return;
    }
    stopAllActions();
    value->retain();
    actionManager->release();
    actionManager = value;
}

KTActionManager* KTNode::getActionManager() const
{
    return actionManager;
}

KTAction* KTNode::runAction(KTAction* action)
{
    // The last argument is true while the node is not running.
    actionManager->addAction(action, this, !running);
    return action;
}

void KTNode::stopAllActions()
{
    actionManager->removeAllActionsFromTarget(this);
}

void KTNode::stopAction(KTAction* action)
{
    // Only the action is passed, not this node, unlike the calls by tag.
    actionManager->removeAction(action);
}

void KTNode::stopActionByTag(int actionTag)
{
    actionManager->removeActionByTag(actionTag, this);
}

KTAction* KTNode::getActionByTag(int actionTag)
{
    return actionManager->getActionByTag(actionTag, this);
}

unsigned int KTNode::numberOfRunningActions()
{
    return actionManager->numberOfRunningActionsInTarget(this);
}

// Timers and actions are kept by two separate objects, so both are paused here and both resumed in
// resumeSchedulerAndActions.
void KTNode::pauseSchedulerAndActions()
{
    scheduler->pauseTarget(this);
    actionManager->pauseTarget(this);
}

void KTNode::resumeSchedulerAndActions()
{
    scheduler->resumeTarget(this);
    actionManager->resumeTarget(this);
}

KTGridBase* KTNode::getGrid() const
{
    return grid;
}

void KTNode::setGrid(KTGridBase* value)
{
    // Retaining before releasing keeps the grid alive when the same one is set again. Null takes
    // the grid away.
    if (value) {
        value->retain();
    }
    if (grid) {
        grid->release();
    }
    grid = value;
}

} // namespace kite
