#ifndef KITE_BASE_KTFLOAT_H
#define KITE_BASE_KTFLOAT_H

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTObject.h"

namespace kite {

// Boxed float, so that it can sit in the engine's containers.
class KTFloat : public KTObject {
public:
    explicit KTFloat(float v) : value(v) {}

    static KTFloat* create(float v)
    {
        KTFloat* boxed = new KTFloat(v);
        boxed->autorelease();
        return boxed;
    }

    float getValue() const { return value; }

    void acceptVisitor(KTDataVisitor& visitor) override { visitor.visit(this); }

private:
    float value;
};

} // namespace kite

#endif
