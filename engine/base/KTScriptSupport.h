#ifndef KITE_BASE_KTSCRIPTSUPPORT_H
#define KITE_BASE_KTSCRIPTSUPPORT_H

#include "engine/base/KTObject.h"

#include <string>

namespace kite {

class KTNode;
class KTLayer;
class KTMenuItem;
class KTCallFunc;
class KTNotificationCenter;
class KTSet;
class KTTouch;
class KTAcceleration;
class KTTimer;
class KTArray;

// Kinds of configuration text a script may be asked to parse.
enum ConfigType {
    kConfigTypeNone = 0,
};

// Kinds of script engine as answered by getScriptType.
enum ktScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    // An engine that keeps a script object for every native object; none exists here.
    kScriptTypeTracking = 2,
};

// What the engine's objects ask of the installed script engine. Handlers are handles of
// script functions; 0 means none.
class KTScriptEngineProtocol : public KTObject {
public:
    virtual int getScriptType() = 0;
    virtual void removeScriptObjectByKTObject(KTObject* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    // Registers the handler's function again and answers the new handle (-1 when none).
    virtual int reallocateScriptHandler(int handler) = 0;
    virtual int executeString(const char* code) = 0;
    virtual int executeScriptFile(const char* file) = 0;
    virtual int executeGlobalFunction(const char* name) = 0;
    virtual int executeNodeEvent(KTNode* node, int event) = 0;
    virtual int executeMenuItemEvent(KTMenuItem* item) = 0;
    virtual int executeNotificationEvent(KTNotificationCenter* center, const char* name) = 0;
    virtual int executeCallFuncActionEvent(KTCallFunc* action, KTObject* target = nullptr) = 0;
    virtual int executeSchedule(int handler, float dt, KTNode* node = nullptr) = 0;
    virtual int executeLayerTouchesEvent(KTLayer* layer, int eventType, KTSet* touches) = 0;
    virtual int executeLayerTouchEvent(KTLayer* layer, int eventType, KTTouch* touch) = 0;
    virtual int executeLayerKeypadEvent(KTLayer* layer, int eventType) = 0;
    virtual int executeAccelerometerEvent(KTLayer* layer, KTAcceleration* acceleration) = 0;
    virtual int executeEvent(int handler, const char* name, KTObject* object = nullptr,
                             const char* typeName = nullptr) = 0;
    virtual int executeEventWithArgs(int handler, KTArray* args) = 0;
    // Turns an engine assertion into a script error while a script runs; false otherwise.
    virtual bool handleAssert(const char* message) = 0;
    virtual bool parseConfig(ConfigType type, const std::string& text) = 0;
};

// Holds the one installed script engine of the process (retained) and runs its per-frame
// update through the director's scheduler; none until one is set.
class KTScriptEngineManager {
public:
    static KTScriptEngineManager* sharedManager();
    static void purgeSharedManager();

    KTScriptEngineProtocol* getScriptEngine() const { return scriptEngine; }
    void setScriptEngine(KTScriptEngineProtocol* engine);
    void removeScriptEngine();

private:
    KTScriptEngineManager() = default;
    ~KTScriptEngineManager();

    KTScriptEngineProtocol* scriptEngine = nullptr;
};

// A script function registered by an engine object, with an id unique in the process.
class KTScriptHandlerEntry : public KTObject {
public:
    static KTScriptHandlerEntry* create(int handler);
    ~KTScriptHandlerEntry() override;

    int getHandler() const { return handler; }
    int getEntryId() const { return entryId; }

protected:
    explicit KTScriptHandlerEntry(int handler);

private:
    int handler;
    int entryId;
};

// A layer's script touch handler with the settings it registers with.
class KTTouchScriptHandlerEntry : public KTScriptHandlerEntry {
public:
    static KTTouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority,
                                             bool swallowsTouches);

    bool isMultiTouches() const { return multiTouches; }
    int getPriority() const { return priority; }
    bool getSwallowsTouches() const { return swallowsTouches; }

private:
    KTTouchScriptHandlerEntry(int handler, bool isMultiTouches, int priority, bool swallowsTouches);

    bool multiTouches;
    int priority;
    bool swallowsTouches;
};

// A script function scheduled on the scheduler: the timer that calls it, and whether it is
// paused or due for removal at the scheduler's next step.
class KTSchedulerScriptHandlerEntry : public KTScriptHandlerEntry {
public:
    static KTSchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~KTSchedulerScriptHandlerEntry() override;

    KTTimer* getTimer() const { return timer; }
    bool isPaused() const { return paused; }
    bool isMarkedForDeletion() const { return markedForDeletion; }
    void markForDeletion() { markedForDeletion = true; }

private:
    KTSchedulerScriptHandlerEntry(int handler, float interval, bool paused);

    KTTimer* timer;
    bool paused;
    bool markedForDeletion;
};

// Lets the installed engine turn an assertion into a script error; false when no engine is set.
bool kt_assert_script_compatible(const char* message);

} // namespace kite

#endif
