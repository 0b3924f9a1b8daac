#ifndef KITE_SCRIPT_KTLUASTACK_H
#define KITE_SCRIPT_KTLUASTACK_H

#include "engine/base/KTObject.h"
#include "engine/script/KTLuaValue.h"

#include <lua.hpp>

#include <cstdint>

namespace kite {

class KTArray;

// Owns one Lua state: opens it with the libraries, the bindings and the module loader, pushes
// native values and runs functions in protected mode.
class KTLuaStack : public KTObject {
public:
    static KTLuaStack* create();
    static KTLuaStack* attach(lua_State* L);

    ~KTLuaStack() override;

    virtual bool init();
    bool initWithLuaState(lua_State* L);

    lua_State* getLuaState() const { return state; }

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction loader);
    virtual void removeScriptObjectByKTObject(KTObject* object);
    virtual void removeScriptHandler(int handler);
    virtual int reallocateScriptHandler(int handler);
    virtual int executeString(const char* code);
    virtual int executeScriptFile(const char* file);
    virtual int executeGlobalFunction(const char* name);
    virtual void clean();
    virtual void pushInt(int value);
    virtual void pushFloat(float value);
    virtual void pushBoolean(bool value);
    virtual void pushString(const char* value);
    virtual void pushString(const char* value, int length);
    virtual void pushNil();
    virtual void pushKTObject(KTObject* object, const char* typeName);
    virtual void pushKTLuaValue(const KTLuaValue& value);
    virtual void pushKTLuaValueDict(const KTLuaValueDict& dict);
    virtual void pushKTLuaValueArray(const KTLuaValueArray& array);
    virtual bool pushFunctionByHandler(int handler);
    virtual int executeFunction(int numArgs);
    virtual int executeFunctionByHandler(int handler, int numArgs);
    virtual int executeFunctionReturnArray(int handler, int numArgs, int numResults, KTArray* results);
    virtual bool handleAssert(const char* message);

    virtual void setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    virtual void cleanupXXTEAKeyAndSign();
    virtual int luaLoadBuffer(lua_State* L, const char* chunk, int size, const char* chunkName);

    int getCallDepth() const { return callDepth; }

    // Each call into the state from outside (a chunk, a function, a coroutine until it yields or
    // ends), with whatever it calls in turn, may run this many Lua instructions; past them it
    // fails with an error. Saves and match files hand scripts the values their loops count to:
    // no value may hold the thread.
    static constexpr int64_t kDefaultInstructionBudget = 1000000;
    // How often the budget is checked, in instructions: the figures below are in its steps.
    static constexpr int kBudgetCheckInterval = 1000;
    void setInstructionBudget(int64_t instructions) { budget = instructions; }
    int64_t getInstructionBudget() const { return budget; }
    // The most instructions one call has run in this state, counted when it ended.
    int64_t getLongestCall() const { return longestCall; }
    // The calls the budget has stopped, in every state of the process.
    static uint64_t getBudgetStopCount();

    // Brackets a call into the state from outside: instructions count towards the budget only
    // inside one, the outermost starts the count afresh and, when its call was stopped, logs it.
    class Call {
    public:
        explicit Call(KTLuaStack* stack);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        KTLuaStack* stack;
    };

protected:
    KTLuaStack() = default;

private:
    // Runs the function below its numArgs arguments under a message handler; on success the
    // results lie above the handler, on failure both are gone. Answers lua_pcall's status.
    int protectedCall(int numArgs, int numResults);
    // The count hook: charges the instructions run since its last call to the open call and
    // stops a call over its budget.
    static void budgetHook(lua_State* L, lua_Debug* ar);

    lua_State* state = nullptr;
    int callDepth = 0;
    int64_t budget = kDefaultInstructionBudget;
    int budgetDepth = 0;
    int64_t spent = 0;
    int64_t longestCall = 0;
    bool exhausted = false;
    bool xxteaEnabled = false;
    char* xxteaKey = nullptr;
    int xxteaKeyLength = 0;
    char* xxteaSign = nullptr;
    int xxteaSignLength = 0;
};

} // namespace kite

#endif
