/*
 * Blends two scenes through one still picture of each. Entering renders both into textures, stacks
 * them in a layer with the outgoing still over the incoming one, and fades the upper still to
 * nothing. The action sequence that runs the fade also ends the transition, and leaving removes
 * the layer.
 */
#include "engine/scene/KTTransitionCrossFade.h"

#include <GLES2/gl2.h>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"

namespace kite {

namespace {

// A window-sized still of the scene, centred on the window; null when none can be made.
KTRenderTexture* snapshot(KTScene* scene, const KTSize& size)
{
    KTRenderTexture* texture = KTRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) {
        return nullptr;
    }
    texture->getSprite()->setAnchorPoint(KTPoint(0.5f, 0.5f));
    texture->setPosition(KTPoint(size.width / 2, size.height / 2));
    texture->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The visit must stay between begin and end, which send its drawing into the texture instead
    // of the screen.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

} // namespace

KTTransitionCrossFade* KTTransitionCrossFade::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionCrossFade>(t, scene);
}

void KTTransitionCrossFade::onEnter()
{
    KTTransitionScene::onEnter();
    const KTSize size = KTDirector::sharedDirector()->getWinSize();
    KTLayerColor* layer = KTLayerColor::create(ktColor4B{0, 0, 0, 0});
    KTRenderTexture* inTexture = snapshot(inScene, size);
    // Skipped when the first still failed, so one null check covers both.
    KTRenderTexture* outTexture = inTexture ? snapshot(outScene, size) : nullptr;
    if (!outTexture) {
        // Without snapshots there is nothing to blend: the incoming scene takes over at once
        // rather than leaving the transition running for ever.
        hideOutShowIn();
        finish();
        return;
    }
    inTexture->getSprite()->setBlendFunc(ktBlendFunc{GL_ONE, GL_ONE});
    // The outgoing still is weighted by its alpha: at opacity 51 it counts 51/255 = 0.2 and what
    // lies beneath 0.8.
    outTexture->getSprite()->setBlendFunc(ktBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    // The steps run in order, so finish comes only after the full fade.
    outTexture->getSprite()->runAction(KTSequence::create(
        KTFadeTo::create(duration, 0),
        KTCallFunc::create(this, static_cast<SEL_CallFunc>(&KTTransitionScene::hideOutShowIn)),
        KTCallFunc::create(this, static_cast<SEL_CallFunc>(&KTTransitionScene::finish)), nullptr));
    addChild(layer, 2, kSceneFade);
}

void KTTransitionCrossFade::onExit()
{
    removeChildByTag(kSceneFade, false);
    KTTransitionScene::onExit();
}

// Left empty to replace the base drawing of the live scenes, which would otherwise compete with
// the stills.
void KTTransitionCrossFade::draw()
{
}

} // namespace kite
