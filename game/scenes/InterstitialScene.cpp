/*
 * Builds an empty autoreleased scene and asks for the ad banner whenever the scene exits, after
 * the base class has done its own exit work.
 */
#include "game/scenes/InterstitialScene.h"

#include "game/shop/AdBannerManager.h"

namespace ashvale {

InterstitialScene* InterstitialScene::create()
{
    InterstitialScene* scene = new InterstitialScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void InterstitialScene::onEnterTransitionDidFinish()
{
    KTScene::onEnterTransitionDidFinish();
}

void InterstitialScene::onExit()
{
    KTScene::onExit();
    AdBannerManager::sharedInstance()->showBanner();
}

} // namespace ashvale
