#pragma once

#include "framework/core/SingletonRegistry.h"

namespace qvutil {

// Process-wide instance of T, made on first use and registered for release at exit. T derives
// from KTSingleton<T> and from kite::KTObject. With callInit, the new instance gets T::init()
// (T's own, not an override of a class derived from T) before it is registered; the instance is
// already shared at that point, so init() may ask for it.
template <class T, bool callInit = false>
class KTSingleton {
public:
    // An instance released by the registry forgets itself, so no later use finds a dead one.
    virtual ~KTSingleton()
    {
        if (this == sharedBase_) {
            sharedInstance_ = nullptr;
            sharedBase_ = nullptr;
        }
    }

    static T* sharedInstance()
    {
        if (sharedInstance_ != nullptr) {
            return sharedInstance_;
        }
        sharedInstance_ = new T();
        sharedBase_ = sharedInstance_;
        if constexpr (callInit) {
            sharedInstance_->T::init();
        }
        qvinternal::SingletonRegistry::instance.addSingleton(sharedInstance_);
        return sharedInstance_;
    }

    // Deletes the instance at once; nobody else may hold a reference to it.
    static void purgeInstance()
    {
        if (sharedInstance_ == nullptr) {
            return;
        }
        qvinternal::SingletonRegistry::instance.removeSingleton(sharedInstance_);
        delete sharedInstance_;
        sharedInstance_ = nullptr;
        sharedBase_ = nullptr;
    }

protected:
    static T* sharedInstance_;

private:
    // The instance seen as this base, taken while it is alive, for the destructor's test.
    static KTSingleton* sharedBase_;
};

template <class T, bool callInit>
T* KTSingleton<T, callInit>::sharedInstance_ = nullptr;

template <class T, bool callInit>
KTSingleton<T, callInit>* KTSingleton<T, callInit>::sharedBase_ = nullptr;

}  // namespace qvutil
