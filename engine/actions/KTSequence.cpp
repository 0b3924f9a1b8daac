/*
 * Plays two actions one after the other on a single normalised time line; longer lists are folded
 * into sequences of this kind. The split marks the share of the first part, and last remembers
 * which part was started most recently, with -1 for none. Each update picks the part for the given
 * time, closes the other if needed, and passes on a time rescaled to that part.
 */
#include "engine/actions/KTSequence.h"

#include "engine/actions/ktActionSupport.h"

namespace kite {

KTSequence::KTSequence() : actions{nullptr, nullptr}, split(0.0f), last(-1)
{
}

KTSequence::~KTSequence()
{
    for (KTFiniteTimeAction* action : actions) {
        if (action != nullptr) {
            action->release();
        }
    }
}

KTSequence* KTSequence::create(KTFiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    KTSequence* sequence = createWithVariableList(first, args);
    va_end(args);
    return sequence;
}

KTSequence* KTSequence::createWithVariableList(KTFiniteTimeAction* first, va_list args)
{
    // The list is captured by reference, so each call takes the next argument from the same list.
    return ktFoldActions<KTSequence>(first, [&args]() { return va_arg(args, KTFiniteTimeAction*); });
}

KTSequence* KTSequence::create(KTArray* actions)
{
    return ktFoldActionArray<KTSequence>(actions);
}

KTSequence* KTSequence::createWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two)
{
    KTSequence* sequence = new KTSequence();
    sequence->initWithTwoActions(one, two);
    sequence->autorelease();
    return sequence;
}

bool KTSequence::initWithTwoActions(KTFiniteTimeAction* one, KTFiniteTimeAction* two)
{
    initWithDuration(one->getDuration() + two->getDuration());
    // Both are retained before the old pair is released, in case an action is in both pairs.
    one->retain();
    two->retain();
    for (KTFiniteTimeAction* action : actions) {
        if (action != nullptr) {
            action->release();
        }
    }
    actions[0] = one;
    actions[1] = two;
    return true;
}

KTObject* KTSequence::copyWithZone(KTZone* zone)
{
    KTSequence* copy = ktCopyTarget<KTSequence>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithTwoActions(static_cast<KTFiniteTimeAction*>(actions[0]->copy()->autorelease()),
                             static_cast<KTFiniteTimeAction*>(actions[1]->copy()->autorelease()));
    return copy;
}

void KTSequence::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    // Parts of 1 and 3 seconds give a split of 0.25.
    split = actions[0]->getDuration() / duration;
    last = -1;
}

void KTSequence::stop()
{
    // Only the part in progress is stopped; before the first update there is none.
    if (last != -1) {
        actions[last]->stop();
    }
    KTActionInterval::stop();
}

void KTSequence::update(float t)
{
    int found = 0;
    float localTime = 0.0f;
    if (t < split) {
        localTime = split != 0.0f ? t / split : 1.0f;
        if (last == 1) {
            // Time went back into the first part (the sequence runs reversed).
            actions[1]->update(0.0f);
            actions[1]->stop();
        }
    } else {
        found = 1;
        // With a split of 0.25, t = 0.5 gives a third of the second part. A split of 1 means the
        // second part has no length, and the fixed 1 avoids dividing by zero.
        localTime = split == 1.0f ? 1.0f : (t - split) / (1.0f - split);
        // Happens when one frame covers the whole first part, or when KTReverseTime begins near 1.
        // The second part then starts from the state the first leaves behind.
        if (last == -1) {
            // The first part was skipped entirely; it still runs to its end once.
            actions[0]->startWithTarget(target);
            actions[0]->update(1.0f);
            actions[0]->stop();
        } else if (last == 0) {
            actions[0]->update(1.0f);
            actions[0]->stop();
        }
    }
    // An instant part is done at once: it runs once, not again in every later frame.
    if (found == last && actions[found]->isDone()) {
        return;
    }
    // A part is started only on a change, so its start values are not read again in every frame.
    if (found != last) {
        actions[found]->startWithTarget(target);
    }
    actions[found]->update(localTime);
    last = found;
}

KTSequence* KTSequence::reverse()
{
    // The parts swap places as well as being reversed: A then B is undone by B reversed, then A
    // reversed.
    return KTSequence::createWithTwoActions(actions[1]->reverse(), actions[0]->reverse());
}

} // namespace kite
