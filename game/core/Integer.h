#ifndef ASHVALE_CORE_INTEGER_H
#define ASHVALE_CORE_INTEGER_H

#include <cstdint>

#include "engine/base/KTObject.h"

namespace ashvale {

// A boxed int for contexts and messages.
class Integer : public kite::KTObject {
public:
    explicit Integer(int value);

    static Integer* createWithValue(int value);

    int getValue() const { return value; }

private:
    int32_t value;
};

} // namespace ashvale

#endif
