#ifndef KITE_BASE_TYPEINFO_H
#define KITE_BASE_TYPEINFO_H

#include <cstdint>

namespace kite {

// Classes that answer a stable identifier of their class family.
class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual int64_t getClassTypeInfo() = 0;
};

// A case-insensitive 32-bit hash of a type name (FNV-style multiply, then XOR of each upper-cased
// byte); 0 for an empty or null text.
uint32_t getHashCodeByString(const char* text);

} // namespace kite

#endif
