/*
 * Lets units reach the match through whichever scene the director runs at the moment.
 */
#include "game/units/IMatchScene.h"

#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"

namespace ashvale {

IMatchScene* IMatchScene::running()
{
    return dynamic_cast<IMatchScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
}

} // namespace ashvale
