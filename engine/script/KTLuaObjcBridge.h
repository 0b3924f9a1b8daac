#ifndef KITE_SCRIPT_KTLUAOBJCBRIDGE_H
#define KITE_SCRIPT_KTLUAOBJCBRIDGE_H

#include "engine/script/KTLuaBridge.h"

#include <string>

namespace kite {

class KTDictionary;
class KTObject;

// Scripts call native static methods by class and method name:
// KTLuaObjcBridge.callStaticMethod(className, methodName, argumentTable) answers a success flag
// and the method's result or an error code. Linux has no runtime that finds classes and methods
// by name, so the methods are the ones registered here; a method that takes the argument table
// is registered under its name followed by ":".
class KTLuaObjcBridge : public KTLuaBridge {
public:
    enum {
        kLuaBridgeErrorOk = 0,
        kLuaBridgeErrorInvalidParameters = -1,
        kLuaBridgeErrorClassNotFound = -2,
        kLuaBridgeErrorMethodNotFound = -3,
        kLuaBridgeErrorMethodSignature = -5,
    };

    // Answers an autoreleased engine value (KTBool, KTInteger, KTFloat, KTDouble, KTString,
    // KTDictionary, any other object), or null for no result. The arguments are null when the
    // script passed no table.
    typedef KTObject* (*StaticMethod)(KTDictionary* arguments);

    static void registerStaticMethod(const std::string& className, const std::string& methodName,
                                     StaticMethod method);
    static void removeAllStaticMethods();

    static void luaopen_luaoc(lua_State* L);
    // Forgets the state before it is closed; the bridge again serves the state opened before it.
    static void luaclose_luaoc(lua_State* L);

protected:
    static int callObjcStaticMethod(lua_State* L);
    static void pushValue(lua_State* L, KTObject* value);
};

} // namespace kite

#endif
