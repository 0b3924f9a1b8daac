// A whole save game handed to the match as "continue" hands it: the input is the file. The bundle's
// levels, tables and sheets are loaded once; a match that loads plays a few frames (the turn
// start reaches every unit of the save) and is left again. The seeds are saves of campaign and
// pass-and-play levels of the bundle.
#include "FuzzSupport.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTEGLView.h"
#include "game/model/CampaignData.h"
#include "game/core/DataInputStream.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"
#include "game/units/Unit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool prepare()
{
    if (!fuzzsupport::ensureGL()) {
        return false;
    }
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    view->setFrameSize(64.0f, 64.0f);
    view->setDesignResolutionSize(480.0f, 320.0f, kite::kResolutionFixedHeight);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (director->getOpenGLView() != view) {
        director->setOpenGLView(view);
    }
    // The tables stay for every input and go when the process ends.
    std::atexit([] {
        ashvale::LevelData::releaseLevelData();
        ashvale::CampaignData::releaseCampaignData();
    });
    return ashvale::MatchLauncher::loadContent();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = prepare();
    if (!ready) {
        return 0;
    }
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data, size, "fuzz.sav");
    // Made as autoplay makes its matches: no HUD, no saves written, no waiting for a person.
    ashvale::MatchModes computers;
    computers.autoplay = true;
    ashvale::GameScene* scene = ashvale::GameScene::createWithSavegame(stream, false, computers);
    if (scene != nullptr) {
        scene->retain();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        kite::KTScheduler* scheduler = kite::KTDirector::sharedDirector()->getScheduler();
        for (int frame = 0; frame < 4; ++frame) {
            scheduler->update(1.0f / 60.0f);
            fuzzsupport::drainPool();
        }
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    fuzzsupport::drainPool();
    // What the match left to later frames goes before the next input.
    kite::KTScheduler* scheduler = kite::KTDirector::sharedDirector()->getScheduler();
    for (int frame = 0; frame < 2; ++frame) {
        scheduler->update(1.0f / 60.0f);
        fuzzsupport::drainPool();
    }
    ashvale::Unit::resetUnitList();
    ashvale::Utility::purgeApplicationContext();
    return 0;
}
