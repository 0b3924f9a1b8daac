/*
 * Connects engine events to Lua handlers and runs Lua functions as coroutines that can wait. Event
 * methods find a handler id, push arguments on the shared stack and go through callHandler, which
 * runs the handler and cleans the stack. Queued parameters are used up by executeFunction, which
 * starts a coroutine through resume and passes the outcome to settle. A coroutine that yields is
 * recorded in waits, and update resumes it once its time has run out or its handle has finished.
 */
#include "engine/script/KTLuaEngine.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTAccelerometerDelegate.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTBool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTFloat.h"
#include "engine/base/KTInteger.h"
#include "engine/scene/KTLayer.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTNotificationCenter.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTString.h"
#include "engine/base/KTTouch.h"
#include "engine/menus/KTMenuItem.h"
#include "engine/base/KTLog.h"
#include "engine/script/tolua_fix.h"

namespace kite {

namespace {

KTLuaEngine* s_defaultEngine = nullptr;

// Indexed by the event number, so the order matters: event 2 is sent as "enterTransitionFinish".
const char* const kNodeEventNames[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
const char* const kTouchPhaseNames[] = {"began", "moved", "ended", "cancelled"};

const char* touchPhaseName(int eventType)
{
    return eventType >= 0 && eventType < 4 ? kTouchPhaseNames[eventType] : nullptr;
}

int touchHandlerOf(KTLayer* layer)
{
    KTTouchScriptHandlerEntry* entry = layer->getScriptTouchHandlerEntry();
    return entry != nullptr ? entry->getHandler() : 0;
}

// The error on a failed coroutine's stack top with the coroutine's traceback.
std::string coroutineFailure(lua_State* L, lua_State* coroutine)
{
    std::string message;
    if (lua_isstring(coroutine, -1)) {
        message = lua_tostring(coroutine, -1);
    } else {
        // An error raised with a table or another value without text is described by its type
        // instead.
        message = std::string("(error object is a ") + luaL_typename(coroutine, -1) + " value)";
    }
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        if (lua_isfunction(L, -1)) {
            // debug.traceback takes the coroutine and the message. A thread can only push itself
            // on its own stack, so it is moved to L from there.
            lua_pushthread(coroutine);
            lua_xmove(coroutine, L, 1);
            lua_pushlstring(L, message.data(), message.size());
            if (lua_pcall(L, 2, 1, 0) == 0 && lua_isstring(L, -1)) {
                message = lua_tostring(L, -1);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return message;
}

} // namespace

// Built on first use. The destructor clears the pointer, so a call after the engine is gone makes
// a new one.
KTLuaEngine* KTLuaEngine::defaultEngine()
{
    if (s_defaultEngine == nullptr) {
        s_defaultEngine = new KTLuaEngine();
        s_defaultEngine->init();
        s_defaultEngine->autorelease();
    }
    return s_defaultEngine;
}

bool KTLuaEngine::init()
{
    stack = KTLuaStack::create();
    stack->retain();
    return true;
}

KTLuaEngine::~KTLuaEngine()
{
    if (stack != nullptr) {
        lua_State* L = stack->getLuaState();
        // Waiting coroutines give up their registry references while the Lua state can still be
        // reached, so this comes before the stack is released.
        for (const auto& wait : waits) {
            luaL_unref(L, LUA_REGISTRYINDEX, wait.first);
        }
        stack->release();
    }
    if (s_defaultEngine == this) {
        s_defaultEngine = nullptr;
    }
    for (LuaParameter* parameter : parameters) {
        delete parameter;
    }
}

void KTLuaEngine::addSearchPath(const char* path)
{
    stack->addSearchPath(path);
}

void KTLuaEngine::addLuaLoader(lua_CFunction loader)
{
    stack->addLuaLoader(loader);
}

void KTLuaEngine::removeScriptObjectByKTObject(KTObject* object)
{
    stack->removeScriptObjectByKTObject(object);
}

void KTLuaEngine::removeScriptHandler(int handler)
{
    stack->removeScriptHandler(handler);
}

int KTLuaEngine::reallocateScriptHandler(int handler)
{
    const int result = stack->reallocateScriptHandler(handler);
    stack->clean();
    return result;
}

int KTLuaEngine::executeString(const char* code)
{
    const int result = stack->executeString(code);
    stack->clean();
    return result;
}

int KTLuaEngine::executeScriptFile(const char* file)
{
    const int result = stack->executeScriptFile(file);
    stack->clean();
    return result;
}

int KTLuaEngine::executeGlobalFunction(const char* name)
{
    const int result = stack->executeGlobalFunction(name);
    stack->clean();
    return result;
}

bool KTLuaEngine::handleAssert(const char* message)
{
    const bool result = stack->handleAssert(message);
    stack->clean();
    return result;
}

// Expects the arguments already pushed in order, with numArgs equal to their number. Callers turn
// away handler 0 beforehand.
int KTLuaEngine::callHandler(int handler, int numArgs)
{
    const int result = stack->executeFunctionByHandler(handler, numArgs);
    stack->clean();
    return result;
}

int KTLuaEngine::executeNodeEvent(KTNode* node, int event)
{
    const int handler = node->getScriptHandler();
    if (handler == 0 || event < 0 || event > 4) {
        return 0;
    }
    stack->pushString(kNodeEventNames[event]);
    return callHandler(handler, 1);
}

int KTLuaEngine::executeMenuItemEvent(KTMenuItem* item)
{
    const int handler = item->getScriptTapHandler();
    if (handler == 0) {
        return 0;
    }
    stack->pushInt(item->getTag());
    stack->pushKTObject(item, "KTMenuItem");
    return callHandler(handler, 2);
}

int KTLuaEngine::executeNotificationEvent(KTNotificationCenter* center, const char* name)
{
    const int handler = center->getObserverHandlerByName(name);
    if (handler == 0) {
        return 0;
    }
    stack->pushString(name);
    return callHandler(handler, 1);
}

int KTLuaEngine::executeCallFuncActionEvent(KTCallFunc* action, KTObject* target)
{
    const int handler = action->getScriptHandler();
    if (handler == 0) {
        return 0;
    }
    if (target != nullptr) {
        stack->pushKTObject(target, "KTNode");
    }
    return callHandler(handler, target != nullptr ? 1 : 0);
}

int KTLuaEngine::executeSchedule(int handler, float dt, KTNode*)
{
    if (handler == 0) {
        return 0;
    }
    stack->pushFloat(dt);
    return callHandler(handler, 1);
}

// Sends the phase and one flat table with x, y and id for each touch: with two touches, the second
// one's values land at 4, 5 and 6. The set must hold KTTouch objects, because the cast is
// unchecked.
int KTLuaEngine::executeLayerTouchesEvent(KTLayer* layer, int eventType, KTSet* touches)
{
    const int handler = touchHandlerOf(layer);
    const char* phase = touchPhaseName(eventType);
    if (handler == 0 || phase == nullptr) {
        return 0;
    }
    stack->pushString(phase);
    lua_State* L = stack->getLuaState();
    lua_newtable(L);
    int index = 1;
    KTDirector* director = KTDirector::sharedDirector();
    for (KTObject* object : *touches) {
        KTTouch* touch = static_cast<KTTouch*>(object);
        const KTPoint point = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, point.x);
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    return callHandler(handler, 2);
}

int KTLuaEngine::executeLayerTouchEvent(KTLayer* layer, int eventType, KTTouch* touch)
{
    const int handler = touchHandlerOf(layer);
    const char* phase = touchPhaseName(eventType);
    if (handler == 0 || phase == nullptr) {
        return 0;
    }
    const KTPoint point = KTDirector::sharedDirector()->convertToGL(touch->getLocationInView());
    stack->pushString(phase);
    stack->pushFloat(point.x);
    stack->pushFloat(point.y);
    return callHandler(handler, 3);
}

int KTLuaEngine::executeLayerKeypadEvent(KTLayer* layer, int eventType)
{
    KTScriptHandlerEntry* entry = layer->getScriptKeypadHandlerEntry();
    const int handler = entry != nullptr ? entry->getHandler() : 0;
    if (handler == 0 || (eventType != 1 && eventType != 2)) {
        return 0;
    }
    stack->pushString(eventType == 1 ? "backClicked" : "menuClicked");
    return callHandler(handler, 1);
}

int KTLuaEngine::executeAccelerometerEvent(KTLayer* layer, KTAcceleration* acceleration)
{
    KTScriptHandlerEntry* entry = layer->getScriptAccelerateHandlerEntry();
    const int handler = entry != nullptr ? entry->getHandler() : 0;
    if (handler == 0) {
        return 0;
    }
    stack->pushFloat(static_cast<float>(acceleration->x));
    stack->pushFloat(static_cast<float>(acceleration->y));
    stack->pushFloat(static_cast<float>(acceleration->z));
    stack->pushFloat(static_cast<float>(acceleration->timestamp));
    return callHandler(handler, 4);
}

int KTLuaEngine::executeEvent(int handler, const char* name, KTObject* object, const char* typeName)
{
    if (handler == 0) {
        return 0;
    }
    stack->pushString(name);
    if (object != nullptr) {
        stack->pushKTObject(object, typeName != nullptr ? typeName : "KTObject");
    }
    return callHandler(handler, object != nullptr ? 2 : 1);
}

// Pushes the elements as separate arguments in array order, choosing the Lua value by each
// element's class. Doubles are narrowed to float on the way, and objects of other classes are
// passed as KTObject.
int KTLuaEngine::executeEventWithArgs(int handler, KTArray* args)
{
    if (handler == 0 || args == nullptr) {
        return 0;
    }
    const unsigned int count = args->count();
    for (unsigned int i = 0; i < count; ++i) {
        KTObject* object = args->objectAtIndex(i);
        if (auto* integer = dynamic_cast<KTInteger*>(object)) {
            stack->pushInt(integer->getValue());
        } else if (auto* text = dynamic_cast<KTString*>(object)) {
            stack->pushString(text->getCString(), static_cast<int>(text->length()));
        } else if (auto* number = dynamic_cast<KTDouble*>(object)) {
            stack->pushFloat(static_cast<float>(number->getValue()));
        } else if (auto* single = dynamic_cast<KTFloat*>(object)) {
            stack->pushFloat(single->getValue());
        } else if (auto* flag = dynamic_cast<KTBool*>(object)) {
            stack->pushBoolean(flag->getValue());
        } else {
            stack->pushKTObject(object, "KTObject");
        }
    }
    return callHandler(handler, static_cast<int>(count));
}

bool KTLuaEngine::parseConfig(ConfigType type, const std::string& text)
{
    lua_State* L = stack->getLuaState();
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    stack->pushInt(type);
    stack->pushString(text.c_str(), static_cast<int>(text.size()));
    const bool parsed = stack->executeFunction(2) != 0;
    stack->clean();
    return parsed;
}

// Queues an argument for the next executeFunction, which deletes it. The order of the add calls is
// the order of the arguments.
void KTLuaEngine::addIntegerParameter(int value)
{
    parameters.push_back(new TypedParameter<int>(LuaParameter::kInteger, value));
}

void KTLuaEngine::addFloatParameter(float value)
{
    parameters.push_back(new TypedParameter<float>(LuaParameter::kFloat, value));
}

void KTLuaEngine::addStringParameter(const std::string& value)
{
    parameters.push_back(new TypedParameter<std::string>(LuaParameter::kString, value));
}

void KTLuaEngine::addObjectParameter(void* object, const std::string& typeName)
{
    parameters.push_back(new ObjectParameterType(object, typeName));
}

// Calls the global function with the queued parameters in a new coroutine. True means it finished
// or is now waiting; an error, including an undefined name, is logged and gives false.
bool KTLuaEngine::executeFunction(const std::string& name)
{
    lua_State* L = stack->getLuaState();
    lua_State* coroutine = lua_newthread(L);
    // luaL_ref takes the thread off L and anchors it in the registry; without that the collector
    // could free it while it waits. The reference is also its key in waits.
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(coroutine, name.c_str());
    int count = 0;
    // kind decides the cast, so it must match the type the parameter was created with. With 7 and
    // then "a" queued, the coroutine holds the function, 7 and "a", and count is 2.
    for (LuaParameter* parameter : parameters) {
        switch (parameter->kind) {
        case LuaParameter::kInteger:
            lua_pushinteger(coroutine, static_cast<TypedParameter<int>*>(parameter)->value);
            ++count;
            break;
        case LuaParameter::kFloat:
            lua_pushnumber(coroutine, static_cast<TypedParameter<float>*>(parameter)->value);
            ++count;
            break;
        case LuaParameter::kString: {
            const std::string& text = static_cast<TypedParameter<std::string>*>(parameter)->value;
            lua_pushlstring(coroutine, text.data(), text.size());
            ++count;
            break;
        }
        case LuaParameter::kObject: {
            auto* object = static_cast<ObjectParameterType*>(parameter);
            toluafix_pushusertype(coroutine, object->object, object->typeName.c_str());
            ++count;
            break;
        }
        default:
            KTLog("Error: %s", "Invalid Parameter type");
            break;
        }
        delete parameter;
    }
    // Emptied before the script runs, so a nested executeFunction does not meet the deleted
    // pointers.
    parameters.clear();
    const int status = resume(coroutine, count);
    return settle(reference, coroutine, status, "Error executing function " + name + ": ");
}

// Runs the coroutine and tells runObserver, when set, about the outermost run only. If a script
// starts another, the depth goes 0, 1, 2, 1, 0: the observer hears true on the first step and
// false on the last.
int KTLuaEngine::resume(lua_State* coroutine, int count)
{
    const bool outermost = runDepth++ == 0;
    if (outermost && runObserver) {
        runObserver(true);
    }
    int status = 0;
    {
        const KTLuaStack::Call call(stack);
        status = lua_resume(coroutine, count);
    }
    if (--runDepth == 0 && runObserver) {
        runObserver(false);
    }
    return status;
}

// Files the outcome of a run. A yield keeps the reference and records the wait; finishing or
// failing gives up both the entry and the reference.
bool KTLuaEngine::settle(int reference, lua_State* coroutine, int status, const std::string& failure)
{
    lua_State* L = stack->getLuaState();
    if (status == LUA_YIELD) {
        // Zero or more is a time to wait, in the units of update's dt, and a negative number names
        // a handle: yielding -5 waits for handle 5. A value that is not a number counts as 0,
        // which comes due on the next update with a positive dt.
        waits[reference] = lua_isnumber(coroutine, -1) ? lua_tonumber(coroutine, -1) : 0.0;
        // The next resume expects only the values it passes in on this stack, so the yielded ones
        // are removed.
        lua_settop(coroutine, 0);
        return true;
    }
    if (status != 0) {
        // The error is read while the registry reference still keeps the coroutine alive.
        KTLog("Error: %s", (failure + coroutineFailure(L, coroutine)).c_str());
    }
    waits.erase(reference);
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
    return status == 0;
}

void KTLuaEngine::resumeWaiting(int reference)
{
    lua_State* L = stack->getLuaState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
    lua_State* coroutine = lua_tothread(L, -1);
    lua_pop(L, 1);
    // A coroutine that is running now (an update started from inside it) is left alone.
    if (coroutine == nullptr || lua_status(coroutine) != LUA_YIELD) {
        return;
    }
    const int status = resume(coroutine, 0);
    settle(reference, coroutine, status, "Lua Error on resuming thread: ");
}

void KTLuaEngine::update(float dt)
{
    const double delta = dt;
    auto entry = waits.begin();
    while (entry != waits.end()) {
        const int reference = entry->first;
        bool resume = false;
        if (entry->second < 0) {
            // Handle waits have no countdown: -5 resumes once 5 is absent from handles, so also
            // when it was never added.
            resume = handles.count(static_cast<int>(-entry->second)) == 0;
        } else {
            entry->second -= delta;
            // The test is strict: a wait of 0.5 with dt 0.25 goes to 0.25, then 0, and resumes on
            // the third update at -0.25. skipping ends timed waits at once but not handle waits.
            resume = entry->second < 0 || skipping;
        }
        auto next = std::next(entry);
        if (!resume) {
            entry = next;
            continue;
        }
        // Resuming may add entries or, through a nested update, remove any: go on by key.
        const bool hasNext = next != waits.end();
        const int nextReference = hasNext ? next->first : 0;
        resumeWaiting(reference);
        // The next key may be gone by now: with 3 and 7 waiting, if resuming 3 removes 7 and adds
        // 9, the walk goes on at 9. Entries added below the next key, or while the last one is
        // resumed, are left for a later update.
        entry = hasNext ? waits.lower_bound(nextReference) : waits.end();
    }
}

// The handle has to be added before update checks a wait on it, or that wait ends at once.
void KTLuaEngine::addHandle(int handle, lua_State* coroutine)
{
    handles.emplace(handle, coroutine);
}

// Only drops the handle; a coroutine waiting on it is resumed by update, not from here.
void KTLuaEngine::fireHandleFinished(int handle)
{
    handles.erase(handle);
}

bool KTLuaEngine::isValidHandle(int handle) const
{
    return handles.count(handle) != 0;
}

// Makes one pass in which timed waits end whatever time they have left. A coroutine that waits
// again during the pass stays waiting, since the walk does not return to its key.
void KTLuaEngine::skipEngine()
{
    skipping = true;
    update(0.0f);
    // Left set, this would end timed waits early in later updates too.
    skipping = false;
}

} // namespace kite
