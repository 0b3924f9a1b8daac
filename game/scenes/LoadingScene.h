#ifndef ASHVALE_SCENES_LOADINGSCENE_H
#define ASHVALE_SCENES_LOADINGSCENE_H

#include <cstdint>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTTouchDelegate.h"
#include "game/scenes/ImagesLoader.h"

namespace kite {
class KTLabelTTF;
class KTNode;
} // namespace kite

namespace ashvale {

// Base of the scenes that swap groups of sprite sheets in and out of texture memory: a per-frame
// step machine whose steps walk a load list and an unload list one sheet per call, so that no
// frame does more than one sheet of work.
class LoadingScene : public kite::KTScene, public kite::KTKeypadDelegate, public kite::KTTargetedTouchDelegate {
public:
    static LoadingScene* create();
    ~LoadingScene() override;

    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    int getState() const { return state; }
    void setState(int value) { state = value; }

    // One sheet of the load list: decoded and uploaded unless cached, then its frames read; true
    // once the list is done, including on the call that handles the last entry.
    virtual bool doTextureLoading();
    // One sheet of the unload list: its frames go, its texture too unless something else holds it.
    virtual bool doTextureUnloading();

    void initLoadingUi();
    void updateLabel() {}

    const ImageList& getLoadList() const { return loadList; }
    const ImageList& getUnloadList() const { return unloadList; }

protected:
    LoadingScene() = default;

    // Steps 3 to 5 of the scenes that go into and out of a match: one frame's pause, then the
    // unload list and the load list one sheet a frame; `next` follows the last sheet. False for
    // any other step.
    bool updateSheetSwap(int32_t next);

    void setLabel(kite::KTLabelTTF* value);
    void setSecondNode(kite::KTNode* value);

    kite::KTLabelTTF* label = nullptr;
    kite::KTNode* secondNode = nullptr;
    ImageList loadList;
    ImageList unloadList;
    uint32_t loadPosition = 0;
    uint32_t unloadPosition = 0;
    int32_t state = 0;
};

} // namespace ashvale

#endif
