#ifndef KITE_BASE_KTSCENE_H
#define KITE_BASE_KTSCENE_H

#include "engine/base/KTNode.h"

namespace kite {

// The root node of one screen: as large as the window, its bottom-left corner at its position.
class KTScene : public KTNode {
public:
    KTScene();

    static KTScene* create();
    bool init() override;
};

} // namespace kite

#endif
