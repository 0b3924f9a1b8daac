#ifndef ASHVALE_UNITS_ISQUADLEADER_H
#define ASHVALE_UNITS_ISQUADLEADER_H

namespace ashvale {

class HexTile;

// What a unit and its side read of the component that leads a computer squad (the match's
// SquadLeader): the tile a script sent the squad to, which a save keeps with the leader and the
// side hands on at its next turn.
class ISquadLeader {
public:
    virtual ~ISquadLeader() = default;
    // Null while no script sent the squad anywhere.
    virtual HexTile* getScriptTile() const = 0;
    virtual void setScriptTile(HexTile* tile) = 0;
};

} // namespace ashvale

#endif
