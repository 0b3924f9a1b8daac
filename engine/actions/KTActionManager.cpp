/*
 * Steps the running actions of all targets once per frame from a hash table keyed by target, which
 * is also a linked list in insertion order. An entry holds a reference to its target and to each
 * of its actions. Since a step can remove the very action or empty the very entry that update is
 * using, removals do not free those: the current action gets one extra reference and the current
 * entry is only marked, and update releases or deletes them once it is past them. currentTarget,
 * currentAction and the two salvaged flags carry this agreement between update and the removal
 * methods.
 */
#include "engine/actions/KTActionManager.h"

#include <uthash.h>

#include <algorithm>
#include <vector>

#include "engine/actions/KTAction.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTSet.h"

namespace kite {

// The actions of one target; the table keeps the order in which targets were added.
struct ktActionElement {
    std::vector<KTAction*> actions;
    KTObject* target;
    // Position of the running walk in actions; removeActionAtIndex moves it back when the current
    // or an earlier action goes.
    unsigned int actionIndex;
    KTAction* currentAction;
    // True once the action being stepped was removed and holds the extra reference that update
    // must release.
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

constexpr size_t kActionsInitialCapacity = 4;

ktActionElement* findElement(ktActionElement* table, const KTObject* target)
{
    ktActionElement* element = nullptr;
    HASH_FIND_PTR(table, &target, element);
    return element;
}

bool holds(const ktActionElement* element, const KTAction* action)
{
    return std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end();
}

} // namespace

KTActionManager::KTActionManager() : targets(nullptr), currentTarget(nullptr), currentTargetSalvaged(false)
{
}

KTActionManager::~KTActionManager()
{
    removeAllActions();
}

void KTActionManager::deleteHashElement(ktActionElement* element)
{
    // The list is moved out first, so that code run by a release does not meet it half emptied.
    std::vector<KTAction*> actions;
    actions.swap(element->actions);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        (*it)->release();
    }
    HASH_DEL(targets, element);
    KTObject* target = element->target;
    delete element;
    // Released last: this may destroy the target, and by then its entry is out of the table and
    // freed.
    target->release();
}

void KTActionManager::actionAllocWithHashElement(ktActionElement* element)
{
    // Room grows 4, 8, 16; the capacity is 0 for a new entry and again after
    // removeAllActionsFromTarget swapped the list away.
    if (element->actions.capacity() == 0) {
        element->actions.reserve(kActionsInitialCapacity);
    } else if (element->actions.size() == element->actions.capacity()) {
        element->actions.reserve(element->actions.capacity() * 2);
    }
}

void KTActionManager::removeActionAtIndex(unsigned int index, ktActionElement* element)
{
    KTAction* action = element->actions[index];
    // Erasing may drop the last reference while the action's own step is still on the stack, so it
    // is kept alive until update releases it.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    element->actions.erase(element->actions.begin() + index);
    action->release();

    // Keeps a running walk on the action that moved into the hole; an index of 0 wraps and is
    // brought back by the walk's increment.
    if (element->actionIndex >= index) {
        element->actionIndex--;
    }
    if (element->actions.empty()) {
        // The walk still reads the current entry, so its deletion waits until update has finished
        // with it.
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void KTActionManager::addAction(KTAction* action, KTNode* target, bool paused)
{
    ktActionElement* element = findElement(targets, target);
    if (!element) {
        element = new ktActionElement();
        element->target = target;
        element->actionIndex = 0;
        element->currentAction = nullptr;
        element->currentActionSalvaged = false;
        element->paused = paused;
        // The entry's own reference keeps the key pointer valid until deleteHashElement gives it
        // up.
        target->retain();
        HASH_ADD_PTR(targets, target, element);
    }
    actionAllocWithHashElement(element);
    element->actions.push_back(action);
    action->retain();
    // Started last, when the action is already listed and retained, so its start code can find it
    // through the manager.
    action->startWithTarget(target);
}

void KTActionManager::removeAllActions()
{
    ktActionElement* next = nullptr;
    for (ktActionElement* element = targets; element; element = next) {
        // Read before the removal, which may free this entry.
        next = static_cast<ktActionElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
    }
}

void KTActionManager::removeAllActionsFromTarget(KTObject* target)
{
    if (!target) {
        return;
    }
    ktActionElement* element = findElement(targets, target);
    if (!element) {
        return;
    }
    // As in removeActionAtIndex, an action in mid-step must survive the releases below.
    if (element->currentAction && !element->currentActionSalvaged && holds(element, element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    std::vector<KTAction*> actions;
    actions.swap(element->actions);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        (*it)->release();
    }
    if (currentTarget == element) {
        currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void KTActionManager::removeAction(KTAction* action)
{
    if (!action) {
        return;
    }
    ktActionElement* element = findElement(targets, action->getOriginalTarget());
    if (!element) {
        return;
    }
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) {
        removeActionAtIndex(static_cast<unsigned int>(it - element->actions.begin()), element);
    }
}

void KTActionManager::removeActionByTag(unsigned int tag, KTObject* target)
{
    ktActionElement* element = findElement(targets, target);
    if (!element) {
        return;
    }
    for (unsigned int i = 0; i < element->actions.size(); ++i) {
        KTAction* action = element->actions[i];
        if (action->getTag() == static_cast<int>(tag) && action->getOriginalTarget() == target) {
            // Only the first match goes; returning at once also avoids touching the entry, which
            // the removal may have deleted.
            removeActionAtIndex(i, element);
            return;
        }
    }
}

KTAction* KTActionManager::getActionByTag(unsigned int tag, KTObject* target)
{
    ktActionElement* element = findElement(targets, target);
    if (!element) {
        return nullptr;
    }
    for (KTAction* action : element->actions) {
        if (action->getTag() == static_cast<int>(tag)) {
            // Handed out without a retain, so it stays valid only while something still holds it.
            return action;
        }
    }
    return nullptr;
}

unsigned int KTActionManager::numberOfRunningActionsInTarget(KTObject* target)
{
    ktActionElement* element = findElement(targets, target);
    return element ? static_cast<unsigned int>(element->actions.size()) : 0;
}

unsigned int KTActionManager::numberOfEndingActions(const KTNode* root) const
{
    unsigned int count = 0;
    for (ktActionElement* element = targets; element; element = static_cast<ktActionElement*>(element->hh.next)) {
        // Only the tree's: a node outside it (the sound system's fades) shows nothing there.
        const KTNode* node = dynamic_cast<KTNode*>(element->target);
        if (element->paused || node == nullptr) {
            continue;
        }
        // Climbs the parents until root or the top: root itself counts, a node detached from the
        // tree does not, and a null root matches nothing.
        while (node != nullptr && node != root) {
            node = node->getParent();
        }
        if (node == nullptr) {
            continue;
        }
        for (KTAction* action : element->actions) {
            if (action != nullptr && !action->isDone() && dynamic_cast<KTRepeatForever*>(action) == nullptr) {
                ++count;
            }
        }
    }
    return count;
}

void KTActionManager::pauseTarget(KTObject* target)
{
    if (ktActionElement* element = findElement(targets, target)) {
        element->paused = true;
    }
}

void KTActionManager::resumeTarget(KTObject* target)
{
    if (ktActionElement* element = findElement(targets, target)) {
        element->paused = false;
    }
}

KTSet* KTActionManager::pauseAllRunningActions()
{
    KTSet* paused = KTSet::create();
    for (ktActionElement* element = targets; element; element = static_cast<ktActionElement*>(element->hh.next)) {
        if (!element->paused) {
            element->paused = true;
            // Targets that were already paused stay out of the set, so resumeTargets does not wake
            // them later.
            paused->addObject(element->target);
        }
    }
    return paused;
}

void KTActionManager::resumeTargets(KTSet* targetsToResume)
{
    for (KTObject* target : *targetsToResume) {
        resumeTarget(target);
    }
}

void KTActionManager::update(float dt)
{
    ktActionElement* next = nullptr;
    for (ktActionElement* element = targets; element; element = next) {
        currentTarget = element;
        currentTargetSalvaged = false;
        if (!element->paused) {
            // The count is read again after every action: actions added meanwhile run now.
            for (element->actionIndex = 0; element->actionIndex < element->actions.size(); ++element->actionIndex) {
                KTAction* action = element->actions[element->actionIndex];
                element->currentAction = action;
                if (!action) {
                    continue;
                }
                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its own step: drop the reference that kept it alive.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Cleared before the removal; otherwise removeActionAtIndex would take an
                    // extra reference that nothing releases again.
                    element->currentAction = nullptr;
                    if (element->currentActionSalvaged) {
                        // Removed during its own stop.
                        action->release();
                    } else {
                        // Finds the entry through the original target, so stop must leave that in
                        // place. The removal also moves actionIndex back, so the walk's increment
                        // lands on the next action: removing index 1 of three sets it to 0, then
                        // 1.
                        removeAction(action);
                    }
                }
                element->currentAction = nullptr;
            }
        }
        // Read only now, because the actions may have deleted the following entry or added new
        // ones. New targets join at the end of the list, so they are still stepped in this frame.
        next = static_cast<ktActionElement*>(element->hh.next);
        // Actions added after the entry was marked keep it in the table.
        if (currentTargetSalvaged && element->actions.empty()) {
            deleteHashElement(element);
        }
    }
    // From here on, removals delete emptied entries at once instead of marking them.
    currentTarget = nullptr;
}

} // namespace kite
