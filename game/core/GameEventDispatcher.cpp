/*
 * Delivers game messages to registered receivers, either at once or one per update from a queue.
 * Both routes end in sendMessage, which raises dispatchDepth while it walks an event's list. While
 * that depth is above zero, registrations and removals go to pending instead of the lists, and
 * applyPendingChanges replays them in request order once the depth is back at zero. Receivers are
 * borrowed pointers, so each must be unregistered before it is destroyed; queued messages and
 * pending entries are owned and deleted here.
 */
#include "game/core/GameEventDispatcher.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"

namespace ashvale {

namespace {

// A plain bool has no destructor, so it can still be read while other statics are being destroyed.
bool s_sharedDispatcherGone = false;

// Owns the shared dispatcher until the process exits.
struct SharedDispatcher {
    GameEventDispatcher* instance;

    ~SharedDispatcher()
    {
        s_sharedDispatcherGone = true;
        if (kite::KTDirector::isSchedulerAvailable()) {
            kite::KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(instance);
        }
        instance->release();
    }
};

} // namespace

GameEventDispatcher* GameEventDispatcher::sharedInstance()
{
    static SharedDispatcher shared{new GameEventDispatcher()};
    return shared.instance;
}

bool GameEventDispatcher::isAvailable()
{
    return !s_sharedDispatcherGone;
}

GameEventDispatcher::GameEventDispatcher() : dispatchDepth(0)
{
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
}

GameEventDispatcher::~GameEventDispatcher()
{
    for (Message* message : queue) {
        delete message;
    }
    for (DelayedReceiverEntry* entry : pending) {
        delete entry;
    }
}

// Puts active entries first, in ascending priority. Inactive ones compare equal to each other
// without a look at their receivers, which may already be destroyed: during applyPendingChanges a
// registration can sort a list whose removals are still to come.
void GameEventDispatcher::sortReceivers(std::vector<ReceiverEntry>& entries, GameEvent event)
{
    auto priorityOf = [event](const ReceiverEntry& entry) {
        auto found = entry.receiver->eventPriorities.find(event);
        return found != entry.receiver->eventPriorities.end() ? found->second : 0;
    };
    // Stable, so that equal priorities are served in registration order however long the list.
    std::stable_sort(entries.begin(), entries.end(), [&](const ReceiverEntry& a, const ReceiverEntry& b) {
        if (a.active != b.active) {
            return a.active;
        }
        return a.active && priorityOf(a) < priorityOf(b);
    });
}

void GameEventDispatcher::registerEventReceiver(IGameEventReceiver* receiver, GameEvent event, int priority)
{
    if (receiver == nullptr) {
        return;
    }
    if (dispatchDepth > 0) {
        pending.push_back(new DelayedReceiverEntry{receiver, event, priority, false});
        return;
    }
    std::vector<ReceiverEntry>& entries = receivers[event];
    for (const ReceiverEntry& entry : entries) {
        if (entry.receiver == receiver) {
            return;
        }
    }
    entries.push_back(ReceiverEntry{receiver, true});
    // emplace keeps an existing value: a receiver registered with 5, removed and registered again
    // with 1 is still sorted as 5. It must run before the sort, which reads this map.
    receiver->eventPriorities.emplace(event, priority);
    sortReceivers(entries, event);
}

void GameEventDispatcher::dropPendingRegistrations(IGameEventReceiver* receiver, GameEvent event)
{
    // remove_if calls the predicate once per element, so deleting inside it frees each dropped
    // entry once. Pending removals are kept, since their inactive entries still have to be erased
    // from the lists.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](DelayedReceiverEntry* entry) {
                                     bool drop = !entry->remove && entry->receiver == receiver &&
                                                 (event == DelayedReceiverEntry::kAllEvents || entry->event == event);
                                     if (drop) {
                                         delete entry;
                                     }
                                     return drop;
                                 }),
                  pending.end());
}

void GameEventDispatcher::unregisterEventReceiver(IGameEventReceiver* receiver, GameEvent event)
{
    if (dispatchDepth > 0) {
        dropPendingRegistrations(receiver, event);
    }
    auto list = receivers.find(event);
    if (list == receivers.end()) {
        return;
    }
    std::vector<ReceiverEntry>& entries = list->second;
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [receiver](const ReceiverEntry& e) { return e.receiver == receiver; });
    if (entry == entries.end()) {
        return;
    }
    if (dispatchDepth > 0) {
        // The entry stays in place so that the indexes of the running walk hold; the flag makes
        // that walk skip it from now on.
        entry->active = false;
        pending.push_back(new DelayedReceiverEntry{receiver, event, 0, true});
        return;
    }
    entries.erase(entry);
}

void GameEventDispatcher::unregisterEventReceiver(IGameEventReceiver* receiver)
{
    if (dispatchDepth > 0) {
        dropPendingRegistrations(receiver, DelayedReceiverEntry::kAllEvents);
    }
    // The single-event overload erases from the vectors but never from the map, so this iteration
    // stays valid.
    for (auto& list : receivers) {
        unregisterEventReceiver(receiver, list.first);
    }
}

void GameEventDispatcher::sendMessage(const Message& message)
{
    ++dispatchDepth;
    auto list = receivers.find(message.getEventID());
    if (list != receivers.end()) {
        // The list cannot change during the walk: every change is deferred until depth 0.
        const std::vector<ReceiverEntry>& entries = list->second;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].active) {
                entries[i].receiver->handleEvent(message);
            }
        }
    }
    // With a send nested in a handler the depth goes 1, 2, 1, 0, and only the outer return applies
    // the changes.
    --dispatchDepth;
    if (dispatchDepth == 0) {
        applyPendingChanges();
    }
}

void GameEventDispatcher::applyPendingChanges()
{
    std::vector<DelayedReceiverEntry*> changes;
    changes.swap(pending);
    // The depth is 0 here, so both calls act on the lists directly. Order matters: a removal
    // followed by a registration ends registered, while the reverse order would ignore the
    // registration as a duplicate and then remove the receiver.
    for (DelayedReceiverEntry* change : changes) {
        if (change->remove) {
            unregisterEventReceiver(change->receiver, change->event);
        } else {
            registerEventReceiver(change->receiver, change->event, change->priority);
        }
        delete change;
    }
}

void GameEventDispatcher::sendAsyncMessage(Message* message)
{
    if (message == nullptr) {
        return;
    }
    queue.push_back(message);
    // Queued messages go out with the frames of the director of the moment: one made after this
    // dispatcher (after a purge) has not scheduled it yet.
    if (kite::KTDirector::isSchedulerAvailable()) {
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
    }
}

void GameEventDispatcher::dropQueuedMessages()
{
    // A dropped message may hold the last reference to a player or unit, whose end may queue more.
    while (!queue.empty()) {
        std::deque<Message*> dropped;
        dropped.swap(queue);
        for (Message* message : dropped) {
            delete message;
        }
    }
}

void GameEventDispatcher::update(float)
{
    if (queue.empty()) {
        return;
    }
    // Taken off the queue before delivery: messages queued by its receivers wait their turn.
    Message* message = queue.front();
    // Once popped, the message is out of reach of dropQueuedMessages, so a receiver calling that
    // cannot cause a second delete.
    queue.pop_front();
    sendMessage(*message);
    delete message;
}

void GameEventDispatcher::printReceiverList()
{
    std::printf("ReceiverList: \n");
}

void sendGameEvent(GameEvent event, int arg1)
{
    GameEventDispatcher::sharedInstance()->sendMessage(Message(event, arg1, 0));
}

} // namespace ashvale
