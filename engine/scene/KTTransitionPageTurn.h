#ifndef KITE_SCENE_KTTRANSITIONPAGETURN_H
#define KITE_SCENE_KTTRANSITIONPAGETURN_H

#include "engine/scene/KTTransition.h"

namespace kite {

// The outgoing scene turns away like a page from its bottom-right corner; backwards, the incoming
// scene turns back in from fully turned to flat.
class KTTransitionPageTurn : public KTTransitionScene {
public:
    KTTransitionPageTurn() : back(false) {}

    static KTTransitionPageTurn* create(float t, KTScene* scene, bool backwards);
    using KTTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, KTScene* scene, bool backwards);
    void sceneOrder() override;
    void onEnter() override;

    KTActionInterval* actionWithSize(const KTSize& size);

protected:
    bool back;
};

} // namespace kite

#endif
