#ifndef KITE_BASE_KTDOUBLE_H
#define KITE_BASE_KTDOUBLE_H

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTObject.h"

namespace kite {

// Boxed double, so that it can sit in the engine's containers.
class KTDouble : public KTObject {
public:
    explicit KTDouble(double v) : value(v) {}

    static KTDouble* create(double v)
    {
        KTDouble* boxed = new KTDouble(v);
        boxed->autorelease();
        return boxed;
    }

    double getValue() const { return value; }

    void acceptVisitor(KTDataVisitor& visitor) override { visitor.visit(this); }

private:
    double value;
};

} // namespace kite

#endif
