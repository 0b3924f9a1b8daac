#ifndef KITE_SCRIPT_KTLUASTACK_H
#define KITE_SCRIPT_KTLUASTACK_H

#include "engine/base/KTObject.h"
#include "engine/script/KTLuaValue.h"

#include <lua.hpp>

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

protected:
    KTLuaStack() = default;

private:
    // Runs the function below its numArgs arguments under a message handler; on success the
    // results lie above the handler, on failure both are gone. Answers lua_pcall's status.
    int protectedCall(int numArgs, int numResults);

    lua_State* state = nullptr;
    int callDepth = 0;
    bool xxteaEnabled = false;
    char* xxteaKey = nullptr;
    int xxteaKeyLength = 0;
    char* xxteaSign = nullptr;
    int xxteaSignLength = 0;
};

} // namespace kite

#endif
