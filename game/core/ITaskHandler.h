#ifndef ASHVALE_CORE_ITASKHANDLER_H
#define ASHVALE_CORE_ITASKHANDLER_H

namespace ashvale {

class TaskData;

// Receives the tasks it registered for on a game object; handlers of one task number run in
// ascending priority.
class ITaskHandler {
public:
    virtual ~ITaskHandler() = default;
    virtual void handleTask(const TaskData& task) = 0;
    virtual int getPriority() = 0;
};

} // namespace ashvale

#endif
