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
    virtual ~KTSingleton() {}

    static T* sharedInstance()
    {
        if (sharedInstance_ != nullptr) {
            return sharedInstance_;
        }
        sharedInstance_ = new T();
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
    }

protected:
    static T* sharedInstance_;
};

template <class T, bool callInit>
T* KTSingleton<T, callInit>::sharedInstance_ = nullptr;

}  // namespace qvutil
