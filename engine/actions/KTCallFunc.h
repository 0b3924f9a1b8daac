#ifndef KITE_ACTIONS_KTCALLFUNC_H
#define KITE_ACTIONS_KTCALLFUNC_H

#include "engine/actions/KTActionInstant.h"
#include "engine/base/TypeInfo.h"

namespace kite {

class KTNode;

typedef void (KTObject::*SEL_CallFunc)();
typedef void (KTObject::*SEL_CallFuncN)(KTNode*);
typedef void (KTObject::*SEL_CallFuncND)(KTNode*, void*);
typedef void (KTObject::*SEL_CallFuncO)(KTObject*);

// Calls a member function of a game object (its selector target, kept alive for the action's
// whole life) or a script function, once each time the action is run.
class KTCallFunc : public KTActionInstant {
public:
    KTCallFunc();
    ~KTCallFunc() override;

    static KTCallFunc* create(KTObject* selectorTarget, SEL_CallFunc selector);
    // Calls only the script function behind the handler.
    static KTCallFunc* create(int handler);

    virtual bool initWithTarget(KTObject* selectorTarget);
    virtual void execute();

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    KTObject* getTargetCallback() const { return selectorTarget; }
    int getScriptHandler() const { return scriptHandler; }

protected:
    // Runs the script function with the given argument when a handler and an engine are set.
    void executeScript(KTObject* argument);

    KTObject* selectorTarget;
    int scriptHandler;

private:
    SEL_CallFunc callFunc;
};

// Passes the node the action runs on to its callback.
class KTCallFuncN : public KTCallFunc, public TypeInfo {
public:
    KTCallFuncN();

    static KTCallFuncN* create(KTObject* selectorTarget, SEL_CallFuncN selector);
    static KTCallFuncN* create(int handler);

    using KTCallFunc::initWithTarget;
    virtual bool initWithTarget(KTObject* selectorTarget, SEL_CallFuncN selector);

    // The same identifier for every node and object call-back: the hash of KTCallFunc's type name.
    int64_t getClassTypeInfo() override;

    KTObject* copyWithZone(KTZone* zone) override;
    void execute() override;

private:
    SEL_CallFuncN callFuncN;
};

// Passes the node and an untyped pointer that the caller keeps valid.
class KTCallFuncND : public KTCallFuncN {
public:
    KTCallFuncND();

    static KTCallFuncND* create(KTObject* selectorTarget, SEL_CallFuncND selector, void* data);

    using KTCallFuncN::initWithTarget;
    virtual bool initWithTarget(KTObject* selectorTarget, SEL_CallFuncND selector, void* data);

    KTObject* copyWithZone(KTZone* zone) override;
    void execute() override;

private:
    void* data;
    SEL_CallFuncND callFuncND;
};

// Passes an object that the action keeps alive for its whole life.
class KTCallFuncO : public KTCallFunc, public TypeInfo {
public:
    KTCallFuncO();
    ~KTCallFuncO() override;

    static KTCallFuncO* create(KTObject* selectorTarget, SEL_CallFuncO selector, KTObject* object);

    using KTCallFunc::initWithTarget;
    virtual bool initWithTarget(KTObject* selectorTarget, SEL_CallFuncO selector, KTObject* object);

    int64_t getClassTypeInfo() override;

    KTObject* copyWithZone(KTZone* zone) override;
    void execute() override;

private:
    KTObject* object;
    SEL_CallFuncO callFuncO;
};

} // namespace kite

#endif
