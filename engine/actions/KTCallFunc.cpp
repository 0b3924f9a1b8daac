/*
 * Runs a callback when the action is updated: update calls execute, which the derived classes
 * override to pass their own arguments to a member function of the retained selector target. The
 * plain and node forms also run a script function through the engine, if a handler is set. Copies
 * are built in layers, the base class filling in target, plain callback and script handler before
 * the derived class adds its own fields.
 */
#include "engine/actions/KTCallFunc.h"

#include <functional>
#include <typeinfo>

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTScriptSupport.h"

namespace kite {

namespace {

KTScriptEngineProtocol* scriptEngine()
{
    return KTScriptEngineManager::sharedManager()->getScriptEngine();
}

int64_t callFuncTypeInfo()
{
    // Hashed once, on the first call. Naming KTCallFunc here, not the calling class, is what makes
    // the identifier common to the derived classes.
    static const int64_t id = getHashCodeByString(typeid(KTCallFunc).name());
    return id;
}

// Replaces a retained reference, retaining the new object before releasing the old one.
void exchangeRetained(KTObject*& slot, KTObject* object)
{
    // Should the slot already hold the object, releasing first could destroy it. That case arises
    // in copies, where the base class and then the derived initWithTarget store the same target.
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

} // namespace

KTCallFunc::KTCallFunc() : selectorTarget(nullptr), scriptHandler(0), callFunc(nullptr)
{
}

KTCallFunc::~KTCallFunc()
{
    // Without an engine there is nobody to forget the handler.
    KTScriptEngineProtocol* engine = scriptEngine();
    if (scriptHandler != 0 && engine != nullptr) {
        engine->removeScriptHandler(scriptHandler);
    }
    if (selectorTarget != nullptr) {
        selectorTarget->release();
    }
}

KTCallFunc* KTCallFunc::create(KTObject* target, SEL_CallFunc selector)
{
    KTCallFunc* action = new KTCallFunc();
    action->initWithTarget(target);
    action->callFunc = selector;
    action->autorelease();
    return action;
}

KTCallFunc* KTCallFunc::create(int handler)
{
    KTCallFunc* action = new KTCallFunc();
    action->scriptHandler = handler;
    action->autorelease();
    return action;
}

bool KTCallFunc::initWithTarget(KTObject* target)
{
    exchangeRetained(selectorTarget, target);
    return true;
}

// The time is ignored, so each update call runs the callback once more.
void KTCallFunc::update(float)
{
    execute();
}

void KTCallFunc::execute()
{
    if (callFunc != nullptr) {
        std::invoke(callFunc, selectorTarget);
    }
    // Runs as well as the member function, not instead of it; the plain form has no argument to
    // give.
    executeScript(nullptr);
}

void KTCallFunc::executeScript(KTObject* argument)
{
    KTScriptEngineProtocol* engine = scriptEngine();
    if (scriptHandler != 0 && engine != nullptr) {
        engine->executeCallFuncActionEvent(this, argument);
    }
}

KTObject* KTCallFunc::copyWithZone(KTZone* zone)
{
    KTCallFunc* copy = ktCopyTarget<KTCallFunc>(zone);
    KTZone copyZone(copy);
    KTActionInstant::copyWithZone(&copyZone);
    copy->initWithTarget(selectorTarget);
    copy->callFunc = callFunc;
    // The copy owns a handle of its own for the same script function; a handle that refers to
    // no function (-1), or no engine to ask, leaves the copy without one.
    KTScriptEngineProtocol* engine = scriptEngine();
    if (scriptHandler > 0 && engine != nullptr) {
        int handler = engine->reallocateScriptHandler(scriptHandler);
        // With handler 7 and 9 handed back, the copy keeps 9, and each destructor removes its own.
        // A result of 0 or less is stored as 0, the value that executeScript and the destructor
        // take as no handler.
        copy->scriptHandler = handler > 0 ? handler : 0;
    }
    return copy;
}

KTCallFuncN::KTCallFuncN() : callFuncN(nullptr)
{
}

KTCallFuncN* KTCallFuncN::create(KTObject* target, SEL_CallFuncN selector)
{
    KTCallFuncN* action = new KTCallFuncN();
    action->initWithTarget(target, selector);
    action->autorelease();
    return action;
}

KTCallFuncN* KTCallFuncN::create(int handler)
{
    KTCallFuncN* action = new KTCallFuncN();
    action->scriptHandler = handler;
    action->autorelease();
    return action;
}

bool KTCallFuncN::initWithTarget(KTObject* target, SEL_CallFuncN selector)
{
    KTCallFunc::initWithTarget(target);
    callFuncN = selector;
    return true;
}

int64_t KTCallFuncN::getClassTypeInfo()
{
    return callFuncTypeInfo();
}

KTObject* KTCallFuncN::copyWithZone(KTZone* zone)
{
    KTCallFuncN* copy = ktCopyTarget<KTCallFuncN>(zone);
    KTZone copyZone(copy);
    // Copies the target, the plain callback and the script handler, which leaves callFuncN to be
    // set below.
    KTCallFunc::copyWithZone(&copyZone);
    copy->initWithTarget(selectorTarget, callFuncN);
    return copy;
}

void KTCallFuncN::execute()
{
    if (callFuncN != nullptr) {
        std::invoke(callFuncN, selectorTarget, target);
    }
    executeScript(target);
}

KTCallFuncND::KTCallFuncND() : data(nullptr), callFuncND(nullptr)
{
}

KTCallFuncND* KTCallFuncND::create(KTObject* target, SEL_CallFuncND selector, void* data)
{
    KTCallFuncND* action = new KTCallFuncND();
    action->initWithTarget(target, selector, data);
    action->autorelease();
    return action;
}

bool KTCallFuncND::initWithTarget(KTObject* target, SEL_CallFuncND selector, void* pointer)
{
    KTCallFunc::initWithTarget(target);
    data = pointer;
    callFuncND = selector;
    return true;
}

KTObject* KTCallFuncND::copyWithZone(KTZone* zone)
{
    KTCallFuncND* copy = ktCopyTarget<KTCallFuncND>(zone);
    KTZone copyZone(copy);
    KTCallFunc::copyWithZone(&copyZone);
    // The pointer itself is copied, so action and copy refer to the same data and it has to
    // outlive both.
    copy->initWithTarget(selectorTarget, callFuncND, data);
    return copy;
}

void KTCallFuncND::execute()
{
    if (callFuncND != nullptr) {
        std::invoke(callFuncND, selectorTarget, target, data);
    }
}

KTCallFuncO::KTCallFuncO() : object(nullptr), callFuncO(nullptr)
{
}

KTCallFuncO::~KTCallFuncO()
{
    if (object != nullptr) {
        object->release();
    }
}

KTCallFuncO* KTCallFuncO::create(KTObject* target, SEL_CallFuncO selector, KTObject* argument)
{
    KTCallFuncO* action = new KTCallFuncO();
    action->initWithTarget(target, selector, argument);
    action->autorelease();
    return action;
}

bool KTCallFuncO::initWithTarget(KTObject* target, SEL_CallFuncO selector, KTObject* argument)
{
    KTCallFunc::initWithTarget(target);
    // The argument is retained like the target, so it can still be passed after the caller has let
    // go of it.
    exchangeRetained(object, argument);
    callFuncO = selector;
    return true;
}

int64_t KTCallFuncO::getClassTypeInfo()
{
    return callFuncTypeInfo();
}

KTObject* KTCallFuncO::copyWithZone(KTZone* zone)
{
    KTCallFuncO* copy = ktCopyTarget<KTCallFuncO>(zone);
    KTZone copyZone(copy);
    KTCallFunc::copyWithZone(&copyZone);
    // The argument is shared with the copy, which holds a reference of its own, and not
    // duplicated.
    copy->initWithTarget(selectorTarget, callFuncO, object);
    return copy;
}

// Passes the stored object in place of the node, and no script function is run here.
void KTCallFuncO::execute()
{
    if (callFuncO != nullptr) {
        std::invoke(callFuncO, selectorTarget, object);
    }
}

} // namespace kite
