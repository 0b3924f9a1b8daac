#ifndef ASHVALE_CORE_FLOAT_H
#define ASHVALE_CORE_FLOAT_H

#include "engine/base/KTObject.h"

namespace ashvale {

// A boxed single-precision float for contexts and messages.
class Float : public kite::KTObject {
public:
    explicit Float(float value);

    static Float* createWithValue(float value);

    float getValue() const { return value; }

private:
    float value;
};

} // namespace ashvale

#endif
