#ifndef ASHVALE_CORE_GAMEOBJECT_H
#define ASHVALE_CORE_GAMEOBJECT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/KTNode.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/TaskIdentifier.h"

namespace ashvale {

class BaseVisualComponent;
class Component;
class Context;
class ITaskHandler;
class TaskData;

// Every live thing of a match: a scene node that receives game events, owns a child context of
// the context it was made in, knows its hex-map position and drawing layer and carries
// priority-ordered components. Work arrives as numbered tasks that the handlers registered for
// that number run at once; the object itself never interprets a task.
class GameObject : public kite::KTNode, public IGameEventReceiver {
public:
    GameObject();
    ~GameObject() override;

    virtual bool initWithContext(Context* parent);
    void handleEvent(const Message& message) override;
    virtual void setPrimaryDrawable(BaseVisualComponent* drawable);
    virtual BaseVisualComponent* getPrimaryDrawable();

    void addComponent(Component* component);
    Component* getComponent(const std::string& identifier);
    // Takes the component out of the list only: its task handlers stay registered.
    void removeComponent(Component* component);
    void removeComponentByName(const std::string& identifier);

    void addTaskHandler(TaskIdentifier taskId, ITaskHandler* handler);
    void removeTaskHandler(ITaskHandler* handler, TaskIdentifier taskId);
    void removeTaskHandler(ITaskHandler* handler);
    void scheduleTask(const TaskData& task);

    Context* getContext() const { return context; }
    int getLayer() const { return layer; }
    void setLayer(int value) { layer = value; }
    int getMapPositionX() const { return mapPositionX; }
    int getMapPositionY() const { return mapPositionY; }
    void setMapPosition(int x, int y);
    void setMapPositionX(int x) { mapPositionX = x; }
    void setMapPositionY(int y) { mapPositionY = y; }

    // Ends the object's part in the match: components and task handlers go, the object leaves
    // every game event and drops its context. Safe to call more than once.
    void dispose();

    const std::vector<Component*>& getComponents() const { return components; }

private:
    Context* context;
    int32_t layer;
    int32_t mapPositionX;
    int32_t mapPositionY;
    std::vector<Component*> components;
    BaseVisualComponent* primaryDrawable;
    std::map<std::string, Component*> componentsByIdentifier;
    std::map<TaskIdentifier, std::vector<ITaskHandler*>> taskHandlers;
};

} // namespace ashvale

#endif
