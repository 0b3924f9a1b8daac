#ifndef KITE_BASE_TYPEINFO_H
#define KITE_BASE_TYPEINFO_H

#include <cstdint>

namespace kite {

// Case-insensitive 32-bit hash of a type name; the script bindings tell engine classes apart by it.
uint32_t getHashCodeByString(const char* text);

class TypeInfo {
public:
    virtual ~TypeInfo() {}
    virtual long long getClassTypeInfo() = 0;
};

} // namespace kite

#endif
