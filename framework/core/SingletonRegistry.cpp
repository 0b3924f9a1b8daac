#include "framework/core/SingletonRegistry.h"

#include "engine/base/KTObject.h"

#include <algorithm>
#include <cstdlib>

namespace qvinternal {

SingletonRegistry SingletonRegistry::instance;
bool SingletonRegistry::sIsExiting = false;

SingletonRegistry::~SingletonRegistry()
{
    sIsExiting = true;
    releaseAll();
}

void SingletonRegistry::addSingleton(kite::KTObject* object)
{
    singletons_.push_back(object);
    if (this == &instance) {
        // The exit release must run while what the singletons' destructors use still exists: the
        // statics of other files (a service's backends, the main queue) may be destroyed before
        // this registry, and a release then freed into a destroyed map. Exit handlers run in the
        // reverse order of their registration, so one registered now runs before every static made
        // so far is destroyed; the first of them to run releases, the others find the list empty.
        std::atexit(&SingletonRegistry::exitRelease);
    }
}

void SingletonRegistry::exitRelease()
{
    sIsExiting = true;
    instance.releaseAll();
}

void SingletonRegistry::removeSingleton(kite::KTObject* object)
{
    auto found = std::find(singletons_.begin(), singletons_.end(), object);
    if (found != singletons_.end()) {
        singletons_.erase(found);
    }
}

void SingletonRegistry::removeAllSingletons()
{
    releaseAll();
}

bool SingletonRegistry::isExiting()
{
    return sIsExiting;
}

void SingletonRegistry::releaseAll()
{
    // Taken out of the list first: a destructor that purges another singleton finds a consistent list.
    std::vector<kite::KTObject*> releasing;
    releasing.swap(singletons_);
    for (auto object = releasing.rbegin(); object != releasing.rend(); ++object) {
        (*object)->release();
    }
}

}  // namespace qvinternal
