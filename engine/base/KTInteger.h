#ifndef KITE_BASE_KTINTEGER_H
#define KITE_BASE_KTINTEGER_H

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTObject.h"

namespace kite {

// Boxed signed 32-bit integer, so that it can sit in the engine's containers.
class KTInteger : public KTObject {
public:
    explicit KTInteger(int v) : value(v) {}

    static KTInteger* create(int v)
    {
        KTInteger* boxed = new KTInteger(v);
        boxed->autorelease();
        return boxed;
    }

    int getValue() const { return value; }

    void acceptVisitor(KTDataVisitor& visitor) override { visitor.visit(this); }

private:
    int value;
};

} // namespace kite

#endif
