#ifndef KITE_BASE_KTRETAINED_H
#define KITE_BASE_KTRETAINED_H

namespace kite {

// Stores `value` in a field that holds one reference: the new object is retained before the old
// one is released, so storing the object already held is harmless.
template <typename T>
void ktSetRetained(T*& field, T* value)
{
    if (field == value) {
        return;
    }
    if (value != nullptr) {
        value->retain();
    }
    if (field != nullptr) {
        field->release();
    }
    field = value;
}

// An autoreleased copy of `original`, or null for null.
template <typename T>
T* ktAutoreleasedCopy(T* original)
{
    if (original == nullptr) {
        return nullptr;
    }
    T* copy = static_cast<T*>(original->copy());
    copy->autorelease();
    return copy;
}

} // namespace kite

#endif
