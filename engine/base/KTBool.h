#ifndef KITE_BASE_KTBOOL_H
#define KITE_BASE_KTBOOL_H

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTObject.h"

namespace kite {

// Boxed flag, so that it can sit in the engine's containers.
class KTBool : public KTObject {
public:
    explicit KTBool(bool v) : value(v) {}

    static KTBool* create(bool v)
    {
        KTBool* boxed = new KTBool(v);
        boxed->autorelease();
        return boxed;
    }

    bool getValue() const { return value; }

    void acceptVisitor(KTDataVisitor& visitor) override { visitor.visit(this); }

private:
    bool value;
};

} // namespace kite

#endif
