#ifndef KITE_BASE_KTNODERGBA_H
#define KITE_BASE_KTNODERGBA_H

#include "engine/base/KTNode.h"
#include "engine/base/KTRGBAImpl.h"

namespace kite {

// A node implementing the colour protocol.
class KTNodeRGBA : public KTRGBAImpl<KTNode> {
public:
    static KTNodeRGBA* create();
    bool init() override;
};

} // namespace kite

#endif
