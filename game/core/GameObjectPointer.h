#ifndef ASHVALE_CORE_GAMEOBJECTPOINTER_H
#define ASHVALE_CORE_GAMEOBJECTPOINTER_H

#include <cstddef>
#include <type_traits>

namespace ashvale {

class GameObject;

// A pointer to a game object of a class the core only names (a unit, a player), carried together
// with the same object seen as its GameObject. The pointer is made from a T* where the caller
// knows T's full class, so the messages and task records of the core can retain and release the
// object, and hand it back typed, without knowing more of it than its name. Converts implicitly
// from a T* (or a pointer to a class derived from T) and from nullptr.
template <class T>
class GameObjectPointer {
public:
    GameObjectPointer(std::nullptr_t = nullptr) {}

    template <class U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    GameObjectPointer(U* object) : typed(object), gameObject(object)
    {
    }

    T* get() const { return typed; }
    GameObject* getGameObject() const { return gameObject; }

private:
    T* typed = nullptr;
    GameObject* gameObject = nullptr;
};

} // namespace ashvale

#endif
