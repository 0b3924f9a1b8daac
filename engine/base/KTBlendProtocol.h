#ifndef KITE_BASE_KTBLENDPROTOCOL_H
#define KITE_BASE_KTBLENDPROTOCOL_H

#include "engine/base/KTTypes.h"

namespace kite {

// Something drawn with a GL blend function of its own.
class KTBlendProtocol {
public:
    virtual ~KTBlendProtocol() = default;
    virtual void setBlendFunc(ktBlendFunc blendFunc) = 0;
    virtual ktBlendFunc getBlendFunc() = 0;
};

} // namespace kite

#endif
