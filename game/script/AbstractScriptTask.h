#ifndef ASHVALE_SCRIPT_ABSTRACTSCRIPTTASK_H
#define ASHVALE_SCRIPT_ABSTRACTSCRIPTTASK_H

#include <string>

#include "engine/base/KTObject.h"

namespace ashvale {

class HexMap;

// One scripted action that takes time on screen. The script manager files it under a text key;
// when the action ends (once: a late end after an instant finish does nothing) the task calls
// its owner back with the ids it was made for, and the owner then starts the script callback or
// fires the task handle. The owner releases the task inside that call, so a task touches none of
// its own state after calling back.
class AbstractScriptTask : public kite::KTObject {
public:
    using SingleIdCallback = void (kite::KTObject::*)(int);
    using PairIdCallback = void (kite::KTObject::*)(int, int);

    ~AbstractScriptTask() override;

    // Ends the action at once, skipping its animation, and calls back unless already finished.
    virtual void instantFinish() = 0;
    // The script function to start when the task ends; empty for none.
    virtual const std::string& getScriptCallbackName() const { return callbackName; }
    // The handle a waiting coroutine waits for; 0 for none.
    virtual int getTaskHandle() const { return taskHandle; }

    bool isFinished() const { return finished; }

protected:
    AbstractScriptTask(kite::KTObject* target, const std::string& callbackName, int taskHandle);

    // The end of a creation function: the task autoreleased, or null (the task deleted) when its
    // start conditions failed.
    template <typename Task>
    static Task* created(Task* task, bool started)
    {
        if (!started) {
            delete task;
            return nullptr;
        }
        task->autorelease();
        return task;
    }
    // Holds the current map for the task's life; the sleep task needs none.
    void holdCurrentMap();
    // True the first time only: the end of a task is noticed once.
    bool markFinished();
    void callOwner(SingleIdCallback callback, int id);
    void callOwner(PairIdCallback callback, int first, int second);

    bool finished;
    std::string callbackName;
    int taskHandle;
    kite::KTObject* target;
    HexMap* map;
};

} // namespace ashvale

#endif
