#ifndef ASHVALE_MAP_INTERACTIONRANGE_H
#define ASHVALE_MAP_INTERACTIONRANGE_H

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class HexTileMesh;

// Shows the outline of the unit's fire range while a finger rests on the selected unit. The
// outline is rebuilt only after the unit moved or started loading.
class InteractionRange : public Component {
public:
    InteractionRange();
    ~InteractionRange() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;
    void removeComponent() override;

    void displayRange(int task);
    void hideRange();
    HexTileMesh* getMesh() const { return mesh; }

private:
    void dropMesh();

    GameObject* owner;
    HexTileMesh* mesh;
    bool stale;
    HexMap* map;
};

} // namespace ashvale

#endif
