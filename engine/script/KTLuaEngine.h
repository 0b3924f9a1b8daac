#ifndef KITE_SCRIPT_KTLUAENGINE_H
#define KITE_SCRIPT_KTLUAENGINE_H

#include "engine/base/KTScriptSupport.h"
#include "engine/script/KTLuaStack.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kite {

// A value queued as an argument of the next coroutine start.
class LuaParameter {
public:
    enum Kind { kInteger = 0, kFloat = 1, kString = 2, kObject = 3 };

    explicit LuaParameter(int parameterKind) : kind(parameterKind) {}
    virtual ~LuaParameter() = default;

    int kind;
};

template <class T>
class TypedParameter : public LuaParameter {
public:
    TypedParameter(int parameterKind, const T& parameterValue) : LuaParameter(parameterKind), value(parameterValue) {}

    T value;
};

class ObjectParameterType : public LuaParameter {
public:
    ObjectParameterType(void* parameterObject, const std::string& scriptTypeName)
        : LuaParameter(kObject), object(parameterObject), typeName(scriptTypeName)
    {
    }

    void* object;
    std::string typeName;
};

// The script engine over one Lua stack: engine events reach script handlers, and script entry
// points run as coroutines that wait for time or for task handles and resume in update.
class KTLuaEngine : public KTScriptEngineProtocol {
public:
    // Created on first use and autoreleased: whoever keeps it must retain it.
    static KTLuaEngine* defaultEngine();

    ~KTLuaEngine() override;

    virtual bool init();

    KTLuaStack* getLuaStack() const { return stack; }

    void update(float dt) override;

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByKTObject(KTObject* object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* code) override;
    int executeScriptFile(const char* file) override;
    int executeGlobalFunction(const char* name) override;
    int executeNodeEvent(KTNode* node, int event) override;
    int executeMenuItemEvent(KTMenuItem* item) override;
    int executeNotificationEvent(KTNotificationCenter* center, const char* name) override;
    int executeCallFuncActionEvent(KTCallFunc* action, KTObject* target = nullptr) override;
    int executeSchedule(int handler, float dt, KTNode* node = nullptr) override;
    int executeLayerTouchesEvent(KTLayer* layer, int eventType, KTSet* touches) override;
    int executeLayerTouchEvent(KTLayer* layer, int eventType, KTTouch* touch) override;
    int executeLayerKeypadEvent(KTLayer* layer, int eventType) override;
    int executeAccelerometerEvent(KTLayer* layer, KTAcceleration* acceleration) override;
    int executeEvent(int handler, const char* name, KTObject* object = nullptr,
                     const char* typeName = nullptr) override;
    int executeEventWithArgs(int handler, KTArray* args) override;
    bool handleAssert(const char* message) override;
    bool parseConfig(ConfigType type, const std::string& text) override;

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction loader);

    // Starts the global function as a coroutine with the queued parameters; false when it failed.
    bool executeFunction(const std::string& name);
    void addIntegerParameter(int value);
    void addFloatParameter(float value);
    void addStringParameter(const std::string& value);
    void addObjectParameter(void* object, const std::string& typeName);
    void addHandle(int handle, lua_State* coroutine);
    void fireHandleFinished(int handle);
    bool isValidHandle(int handle) const;
    // Wakes every coroutine that waits for time, whatever it has left.
    void skipEngine();
    // Called with true before script code starts or resumes and with false after it yields or
    // ends; nested runs report only the outermost. An empty function removes the observer.
    void setRunObserver(std::function<void(bool starting)> observer) { runObserver = std::move(observer); }

protected:
    KTLuaEngine() = default;

private:
    // Calls the handler with the numArgs values pushed and leaves the stack empty.
    int callHandler(int handler, int numArgs);
    void resumeWaiting(int reference);
    // Files a coroutine by its last resume: a yield waits, an end or a failure releases it.
    bool settle(int reference, lua_State* coroutine, int status, const std::string& failure);
    // lua_resume with the run observer told.
    int resume(lua_State* coroutine, int count);

    KTLuaStack* stack = nullptr;
    std::map<int, double> waits;
    std::vector<LuaParameter*> parameters;
    std::map<int, lua_State*> handles;
    bool skipping = false;
    std::function<void(bool)> runObserver;
    int runDepth = 0;
};

} // namespace kite

#endif
