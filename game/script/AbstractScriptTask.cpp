/*
 * Keeps what script tasks share: a finish flag that lets one caller through, an optional hold on
 * the map, and calls to the owner that are skipped when object or method is null.
 */
#include "game/script/AbstractScriptTask.h"

#include "game/map/HexMap.h"

namespace ashvale {

AbstractScriptTask::AbstractScriptTask(kite::KTObject* owner, const std::string& callback, int handle)
    : finished(false)
    , callbackName(callback)
    , taskHandle(handle)
    , target(owner)
    , map(nullptr)
{
}

AbstractScriptTask::~AbstractScriptTask()
{
    if (map != nullptr) {
        map->release();
    }
}

void AbstractScriptTask::holdCurrentMap()
{
    // A second call must not retain again, because the destructor releases the map just once.
    if (map == nullptr) {
        map = HexMap::retainCurrentMap();
    }
}

bool AbstractScriptTask::markFinished()
{
    if (finished) {
        return false;
    }
    finished = true;
    return true;
}

void AbstractScriptTask::callOwner(SingleIdCallback callback, int id)
{
    if (target != nullptr && callback != nullptr) {
        (target->*callback)(id);
    }
}

void AbstractScriptTask::callOwner(PairIdCallback callback, int first, int second)
{
    if (target != nullptr && callback != nullptr) {
        (target->*callback)(first, second);
    }
}

} // namespace ashvale
