#ifndef KITE_BASE_KTNOTIFICATIONCENTER_H
#define KITE_BASE_KTNOTIFICATIONCENTER_H

#include <string>

#include "engine/base/KTObject.h"

namespace kite {

class KTArray;

typedef void (KTObject::*SEL_CallFuncO)(KTObject*);

// One registration: a member function on a target, or a script handler, for a name and
// optionally one sender. Neither target nor sender is retained.
class KTNotificationObserver : public KTObject {
public:
    KTNotificationObserver(KTObject* target, SEL_CallFuncO selector, const char* name, KTObject* object);

    // Calls the selector with `object`, or with the observer's own object when that is null.
    void performSelector(KTObject* object);

    virtual KTObject* getTarget() const { return target; }
    virtual SEL_CallFuncO getSelector() const { return selector; }
    virtual const char* getName() const { return name.c_str(); }
    virtual KTObject* getObject() const { return object; }
    virtual int getHandler() const { return handler; }
    virtual void setHandler(int value) { handler = value; }

private:
    KTObject* target;
    SEL_CallFuncO selector;
    std::string name;
    KTObject* object;
    int handler;
};

// The process-wide broadcast registry: posting a name calls every observer of that name whose
// sender matches.
class KTNotificationCenter : public KTObject {
public:
    KTNotificationCenter();
    ~KTNotificationCenter() override;

    static KTNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    // Nothing when the target already observes the name.
    void addObserver(KTObject* target, SEL_CallFuncO selector, const char* name, KTObject* object);
    void removeObserver(KTObject* target, const char* name);
    // Answers how many observers were removed.
    int removeAllObservers(KTObject* target);
    void registerScriptObserver(KTObject* target, int handler, const char* name);
    void unregisterScriptObserver(KTObject* target, const char* name);

    void postNotification(const char* name);
    void postNotification(const char* name, KTObject* object);

    // The handler of the first observer of the name, even 0; -1 for no observer or no name.
    int getObserverHandlerByName(const char* name);
    bool observerExisted(KTObject* target, const char* name);

    int getScriptHandler() const { return scriptHandler; }

private:
    KTNotificationObserver* findObserver(KTObject* target, const char* name) const;
    void appendObserver(KTNotificationObserver* observer);

    KTArray* observers;
    int scriptHandler;
};

} // namespace kite

#endif
