#ifndef KITE_ACTIONS_KTACTIONMANAGER_H
#define KITE_ACTIONS_KTACTIONMANAGER_H

#include "engine/base/KTObject.h"

namespace kite {

class KTAction;
class KTNode;
class KTSet;
struct ktActionElement;

// Owns every running action, one entry per target in the order the targets first got one.
// Steps them once per frame; actions may add, remove and stop actions of any target (their
// own included) during their step, and whatever is still in use stays alive until the walk
// is done with it.
class KTActionManager : public KTObject {
public:
    KTActionManager();
    ~KTActionManager() override;

    // Starts the action at once; a new target entry takes the paused flag, an existing one
    // keeps its own.
    void addAction(KTAction* action, KTNode* target, bool paused);

    // Removals release the actions without stopping them.
    void removeAllActions();
    void removeAllActionsFromTarget(KTObject* target);
    void removeAction(KTAction* action);
    void removeActionByTag(unsigned int tag, KTObject* target);

    KTAction* getActionByTag(unsigned int tag, KTObject* target);
    unsigned int numberOfRunningActionsInTarget(KTObject* target);
    // Running actions that will end (all but those repeating forever) of nodes in the tree under
    // `root` that are not paused: motion towards an end (a unit's move, a fade) as opposed to the
    // loops of the scenery.
    unsigned int numberOfEndingActions(const KTNode* root) const;

    void pauseTarget(KTObject* target);
    void resumeTarget(KTObject* target);
    // Returns the targets that this call paused.
    KTSet* pauseAllRunningActions();
    void resumeTargets(KTSet* targetsToResume);

    void update(float dt) override;

private:
    void removeActionAtIndex(unsigned int index, ktActionElement* element);
    void deleteHashElement(ktActionElement* element);
    void actionAllocWithHashElement(ktActionElement* element);

    ktActionElement* targets;
    ktActionElement* currentTarget;
    bool currentTargetSalvaged;
};

} // namespace kite

#endif
