#ifndef ASHVALE_CORE_GAMEEVENTDISPATCHER_H
#define ASHVALE_CORE_GAMEEVENTDISPATCHER_H

#include <deque>
#include <map>
#include <vector>

#include "engine/base/KTObject.h"
#include "game/core/GameEvent.h"

namespace ashvale {

class IGameEventReceiver;
class Message;

// One registration in an event's list.
struct ReceiverEntry {
    IGameEventReceiver* receiver;
    bool active;
};

// A registration or removal requested during a dispatch, applied when the outermost dispatch
// returns. Removals from every event are requested event by event; kAllEvents stands for every
// event where pending registrations are dropped.
struct DelayedReceiverEntry {
    static constexpr GameEvent kAllEvents = -1;

    IGameEventReceiver* receiver;
    GameEvent event;
    int priority;
    bool remove;
};

// The process-wide switchboard of game events. sendMessage delivers at once to every receiver of
// the event in ascending priority (equal priorities in registration order); sendAsyncMessage
// queues a message that update delivers, one per frame. Lists are never changed while a dispatch
// walks them: changes requested meanwhile wait for the outermost dispatch to end, and a receiver
// removed during a dispatch gets nothing more from it.
class GameEventDispatcher : public kite::KTObject {
public:
    static GameEventDispatcher* sharedInstance();
    // False once the process has begun to tear the shared dispatcher down: receivers that outlive
    // it (kept by other singletons) must not touch it then.
    static bool isAvailable();

    ~GameEventDispatcher() override;

    void registerEventReceiver(IGameEventReceiver* receiver, GameEvent event, int priority);
    void unregisterEventReceiver(IGameEventReceiver* receiver, GameEvent event);
    void unregisterEventReceiver(IGameEventReceiver* receiver);

    void sendMessage(const Message& message);
    // Takes ownership of a message made with new.
    void sendAsyncMessage(Message* message);
    // Deletes every queued message undelivered: a match that ends drops what it queued, which
    // would otherwise keep its players and units alive and reach them after the match is gone.
    void dropQueuedMessages();
    bool hasQueuedMessages() const { return !queue.empty(); }

    void update(float dt) override;

    void printReceiverList();

private:
    GameEventDispatcher();

    // Drops registrations of the receiver still waiting to be applied, so that a receiver that
    // registers and then removes itself during a dispatch ends unregistered and is never touched
    // again (it may be destroyed before the dispatch ends).
    void dropPendingRegistrations(IGameEventReceiver* receiver, GameEvent event);
    void applyPendingChanges();
    static void sortReceivers(std::vector<ReceiverEntry>& entries, GameEvent event);

    std::map<GameEvent, std::vector<ReceiverEntry>> receivers;
    std::deque<Message*> queue;
    int dispatchDepth;
    std::vector<DelayedReceiverEntry*> pending;
};

// Sends a plain message of `event` through the shared dispatcher now; the second argument is 0.
void sendGameEvent(GameEvent event, int arg1 = 0);

} // namespace ashvale

#endif
