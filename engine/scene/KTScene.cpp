#include "engine/scene/KTScene.h"

#include "engine/base/KTDirector.h"

namespace kite {

KTScene::KTScene()
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(KTPoint(0.5f, 0.5f));
}

KTScene* KTScene::create()
{
    KTScene* scene = new KTScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool KTScene::init()
{
    // A node cannot exist without the director, so the size is always available here.
    setContentSize(KTDirector::sharedDirector()->getWinSize());
    return true;
}

} // namespace kite
