#ifndef KITE_SCENE_KTTRANSITIONPROGRESS_H
#define KITE_SCENE_KTTRANSITIONPROGRESS_H

#include "engine/scene/KTTransition.h"

namespace kite {

class KTRenderTexture;

// Tag of the progress node over both scenes.
constexpr int kSceneRadial = 0xC001;

// A snapshot of one scene shown through a progress timer whose percentage runs over the
// transition's time, uncovering (or covering with) the other scene.
class KTTransitionProgress : public KTTransitionScene {
public:
    KTTransitionProgress() : to(0.0f), from(0.0f), sceneToBeModified(nullptr) {}

    static KTTransitionProgress* create(float t, KTScene* scene);
    void sceneOrder() override;
    void onEnter() override;
    void onExit() override;

    // The node that shows the snapshot; none for the plain progress transition.
    virtual KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture);
    // The snapshot's scene and the percentages it runs between.
    virtual void setupTransition();

protected:
    float to;
    float from;
    KTNode* sceneToBeModified;
};

// The snapshot of the outgoing scene wipes away counter-clockwise.
class KTTransitionProgressRadialCCW : public KTTransitionProgress {
public:
    static KTTransitionProgressRadialCCW* create(float t, KTScene* scene);
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
};

// Clockwise.
class KTTransitionProgressRadialCW : public KTTransitionProgress {
public:
    static KTTransitionProgressRadialCW* create(float t, KTScene* scene);
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
};

// Wiped away horizontally.
class KTTransitionProgressHorizontal : public KTTransitionProgress {
public:
    static KTTransitionProgressHorizontal* create(float t, KTScene* scene);
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
};

// Wiped away vertically.
class KTTransitionProgressVertical : public KTTransitionProgress {
public:
    static KTTransitionProgressVertical* create(float t, KTScene* scene);
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
};

// The snapshot of the incoming scene grows from the middle over both scenes.
class KTTransitionProgressInOut : public KTTransitionProgress {
public:
    static KTTransitionProgressInOut* create(float t, KTScene* scene);
    void sceneOrder() override;
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
    void setupTransition() override;
};

// The snapshot of the outgoing scene shrinks into the middle.
class KTTransitionProgressOutIn : public KTTransitionProgress {
public:
    static KTTransitionProgressOutIn* create(float t, KTScene* scene);
    KTNode* progressTimerNodeWithRenderTexture(KTRenderTexture* texture) override;
};

} // namespace kite

#endif
