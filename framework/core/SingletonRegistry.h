#pragma once

#include <vector>

namespace kite {
class KTObject;
}

namespace qvinternal {

// Every singleton made through qvutil::KTSingleton, released in reverse order of registration when
// the process exits (the application has no termination step of its own), before the statics that
// existed when the last of them was registered are destroyed.
class SingletonRegistry {
public:
    static SingletonRegistry instance;

    SingletonRegistry() = default;
    ~SingletonRegistry();
    SingletonRegistry(const SingletonRegistry&) = delete;
    SingletonRegistry& operator=(const SingletonRegistry&) = delete;

    // Appends the object; an object added twice is held twice.
    void addSingleton(kite::KTObject* object);
    // Removes the first entry of the object without releasing it.
    void removeSingleton(kite::KTObject* object);
    // Releases every entry, the last registered first, and empties the list.
    void removeAllSingletons();
    static bool isExiting();

    const std::vector<kite::KTObject*>& singletons() const { return singletons_; }

private:
    void releaseAll();
    static void exitRelease();

    std::vector<kite::KTObject*> singletons_;
    static bool sIsExiting;
};

}  // namespace qvinternal
