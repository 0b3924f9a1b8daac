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

// Gives up the reference a field holds. The field is cleared first, so that code the release runs
// never reaches the object through it.
template <typename T>
void ktReleaseAndNull(T*& field)
{
    T* held = field;
    field = nullptr;
    if (held != nullptr) {
        held->release();
    }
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
