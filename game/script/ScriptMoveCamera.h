#ifndef ASHVALE_SCRIPT_SCRIPTMOVECAMERA_H
#define ASHVALE_SCRIPT_SCRIPTMOVECAMERA_H

#include "game/script/AbstractScriptTask.h"

namespace kite {
class KTAction;
}

namespace ashvale {

class HexTile;

// Glides the map's camera to a tile and zoom; the interface stays blocked while it runs.
class ScriptMoveCamera : public AbstractScriptTask {
public:
    static ScriptMoveCamera* createWithCoords(int x, int y, float zoom, float duration, kite::KTObject* target,
                                              SingleIdCallback callback, const std::string& callbackName, int taskId,
                                              int taskHandle);
    ~ScriptMoveCamera() override;

    void runCameraAction();
    // Stops every action of the map and jumps to the target.
    void instantFinish() override;
    void decrementBlockcount();

private:
    ScriptMoveCamera(kite::KTObject* target, SingleIdCallback callback, const std::string& callbackName,
                     int taskId, int taskHandle);
    bool initWithCoords(int x, int y, float zoom, float duration);
    void endStep();

    SingleIdCallback callback;
    int taskId;
    HexTile* tile;
    float zoom;
    kite::KTAction* cameraAction;
    bool blocking;
};

} // namespace ashvale

#endif
