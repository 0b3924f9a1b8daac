#include "framework/core/SingletonRegistry.h"

#include "engine/base/KTObject.h"

#include <algorithm>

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
