/*
 * Serialises tiles, units, animations and campaigns into binary files. The public functions hand
 * their writing code to writeFile, which owns the stream and asks once at the end whether it
 * worked, so the code in between writes without checking. Values go out without names or field
 * sizes, and lists have their count in front, except for trigger parameters: a reader depends
 * wholly on the order of the statements. Levels and unit costs refer to tiles, unit types and
 * sheet frames by position in their vectors, so the vectors given to the different functions must
 * agree in order.
 */
#include "tools/leveldata/LevelDataWriter.h"

#include "game/core/DataOutputStream.h"

#include <functional>
#include <iostream>

namespace ashvale {
namespace tools {

const char* const LevelDataWriter::TERRAIN_SHEET = "Terrain";
const char* const LevelDataWriter::OBJECTS_SHEET = "Objects";

namespace {

// The number after a layer's name tells its form: GRID_LAYER is followed by the cells of the whole
// map, OBJECT_LAYER by a count and a list of placed frames.
const int GRID_LAYER = 1;
const int OBJECT_LAYER = 0;
const int MISSION_TILE = 13;

} // namespace

// Writes exactly four bytes, with no length and no terminator, so a tag needs at least four
// characters; "TILE" goes out as T, I, L, E.
void LevelDataWriter::writeTag(DataOutputStream& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) {
        out.writeInt8(tag[i]);
    }
}

// A flag takes a full 32-bit integer, not a byte.
void LevelDataWriter::writeFlag(DataOutputStream& out, bool flag)
{
    out.writeInt32(flag ? 1 : 0);
}

bool LevelDataWriter::writeFile(const std::string& path, const std::function<void(DataOutputStream&)>& body)
{
    DataOutputStream out;
    // When the file cannot be opened the body is skipped, and the result rests on the check below.
    if (out.initWithFileName(path)) {
        body(out);
    }
    // The order matters: after a failed write the condition is already true and close is not
    // called here. A close that fails counts as a failed file too.
    if (out.hasFailed() || !out.close()) {
        std::cerr << path << ": cannot be written" << std::endl;
        return false;
    }
    return true;
}

bool LevelDataWriter::writeTileFile(const std::string& path, const std::vector<TileSource>& tiles)
{
    // Capturing by reference is sound because writeFile runs the body before it returns.
    return writeFile(path, [&](DataOutputStream& out) { writeTiles(out, tiles); });
}

// A tile record is eleven 32-bit values: cost, two multipliers, sight bonus and seven flags. It
// holds no id; a tile is known by its position, which is also the index that writeUnit puts in
// front of a movement cost.
void LevelDataWriter::writeTiles(DataOutputStream& out, const std::vector<TileSource>& tiles)
{
    writeTag(out, "TILE");
    out.writeInt32(static_cast<int>(tiles.size()));
    for (const TileSource& tile : tiles) {
        const TileCategory& category = tile.category;
        out.writeInt32(category.cost);
        out.writeFloat32(category.damageOutMultiplier);
        out.writeFloat32(category.damageInMultiplier);
        out.writeInt32(category.sightRangeBonus);
        writeFlag(out, category.blocksFireRange);
        writeFlag(out, category.blocksSight);
        writeFlag(out, category.ignoresSightBlocking);
        writeFlag(out, category.hasShade);
        writeFlag(out, category.canCamouflage);
        writeFlag(out, category.canFortify);
        writeFlag(out, category.isAirfield);
    }
}

bool LevelDataWriter::writeUnitFile(const std::string& path, const std::vector<UnitData>& units,
                                    const std::vector<TileSource>& tiles)
{
    // The tiles must be the list written by writeTileFile, in the same order. Costs equal to the
    // tile's own are dropped against it, so another list would change what the missing entries
    // mean.
    return writeFile(path, [&](DataOutputStream& out) {
        writeTag(out, "UNIT");
        out.writeInt32(static_cast<int>(units.size()));
        for (const UnitData& unit : units) {
            writeUnit(out, unit, tiles);
        }
    });
}

void LevelDataWriter::writeUnit(DataOutputStream& out, const UnitData& unit, const std::vector<TileSource>& tiles)
{
    const CombatUnitData& combat = unit.combat;
    out.writeSizedString(unit.name);
    out.writeSizedString(unit.description);
    out.writeSizedString(unit.spriteName);
    out.writeSizedString(unit.unboardIcon);
    out.writeInt32(unit.hapticEffectImpact);
    out.writeInt32(unit.hapticEffectMove);
    out.writeInt32(unit.hapticEffectShoot);
    out.writeInt32(unit.hapticEffectDeath);
    out.writeSizedString(unit.soundMove);
    out.writeSizedString(unit.soundAttack);
    out.writeSizedString(unit.soundImpact);
    out.writeSizedString(unit.soundImpactInfantry);
    out.writeSizedString(unit.soundDeath);
    // This slot gets an empty string for every unit. Dropping it would shift all values that
    // follow.
    out.writeSizedString(std::string());
    out.writeInt32(unit.cost);
    out.writeInt32(unit.unknownNumber);
    out.writeInt32(unit.maxActionPoints);
    out.writeInt32(unit.maxFuel);
    out.writeInt32(unit.maxHealth);
    out.writeInt32(unit.fuelPerSupply);
    out.writeFloat32(unit.healthDamageRatio);
    out.writeInt32(unit.sightRange);
    out.writeInt32(unit.category);
    out.writeFloat32(unit.speed);
    out.writeFloat32(unit.impactDuration);
    out.writeInt32(unit.fortifyOffsetX);
    out.writeInt32(unit.fortifyOffsetY);
    writeFlag(out, unit.hasOwnFlag);
    out.writeSizedString(unit.flagName);
    out.writeInt32(unit.flagOffsetX);
    out.writeInt32(unit.flagOffsetY);
    writeFlag(out, unit.isTransportable);
    writeFlag(out, unit.canCamouflage);
    writeFlag(out, unit.autoCamouflage);
    writeFlag(out, unit.canFortify);
    writeFlag(out, unit.consumesFuel);
    writeFlag(out, unit.canOccupy);
    writeFlag(out, unit.canCapture);
    writeFlag(out, unit.isOccupiable);
    writeFlag(out, unit.isCapturable);
    writeFlag(out, unit.isATInfantry);
    writeFlag(out, unit.unknownFlag);
    out.writeInt32(unit.attackMode);
    out.writeInt32(unit.unknownNumber2);
    out.writeInt32(combat.maxAmmunition);
    out.writeInt32(combat.maxAttacks);
    out.writeInt32(combat.ammoPerSupply);
    out.writeInt32(combat.damage);
    out.writeInt32(combat.damageRandomizationMax);
    out.writeInt32(combat.damageRandomizationMin);
    out.writeInt32(combat.firingRange);
    out.writeInt32(combat.minFiringRange);
    out.writeInt32(unit.maxSupplyLoad);
    writeFlag(out, unit.canSupplyGroundUnits);
    writeFlag(out, unit.canSupplyAirplanes);
    // Direct firing is stored inverted: 0 means direct.
    out.writeInt32(combat.hasDirectFiring ? 0 : 1);
    writeFlag(out, combat.hasAutoFire);
    out.writeSizedString(combat.attackAnimation);
    out.writeInt32(combat.attackAnimationOffsetX);
    out.writeInt32(combat.attackAnimationOffsetY);
    out.writeInt32(combat.attackAnimationRotation);
    writeFlag(out, combat.attackAnimationBelowObject);
    out.writeFloat32(combat.attackDurationMax);
    out.writeFloat32(combat.attackDurationMin);
    out.writeInt32(unit.maxTransportLoad);
    out.writeInt32(static_cast<int>(combat.strongAgainst.size()));
    for (const float factor : combat.strongAgainst) {
        out.writeFloat32(factor);
    }
    // The differing costs are gathered first because their count has to precede them. With tile
    // costs 1, 2, 1 and unit costs 1, 3, -1 the file gets the count 2 and the pairs (1, 3) and (2,
    // -1). The loop ends with the shorter of the two lists; a tile beyond the unit's list gives no
    // pair, just as an equal cost does.
    std::vector<std::pair<int, int>> costs;
    for (size_t i = 0; i < unit.movementCosts.size() && i < tiles.size(); ++i) {
        if (unit.movementCosts[i] != tiles[i].category.cost) {
            costs.emplace_back(static_cast<int>(i), unit.movementCosts[i]);
        }
    }
    out.writeInt32(static_cast<int>(costs.size()));
    for (const auto& cost : costs) {
        out.writeInt32(cost.first);
        out.writeInt32(cost.second);
    }
    // A value of its own, not the length of the spot list, which has its own count next.
    out.writeInt32(combat.impactExplosionCount);
    out.writeInt32(static_cast<int>(unit.impactSpots.size()));
    for (const ImpactSpot& spot : unit.impactSpots) {
        // The cast drops any fraction towards zero: 3.7 would be written as 3.
        out.writeInt32(static_cast<int>(spot.x));
        out.writeInt32(static_cast<int>(spot.y));
    }
    out.writeInt32(unit.goldDropChance);
    out.writeInt32(unit.goldDropMin);
    out.writeInt32(unit.goldDropMax);
}

bool LevelDataWriter::writeAnimationFile(const std::string& path, const std::vector<AnimationSource>& animations)
{
    // Animations name their frames by string, so they do not depend on the order of a sheet,
    // unlike the numbered frames of writeSheet.
    return writeFile(path, [&](DataOutputStream& out) {
        writeTag(out, "ANIM");
        out.writeInt32(static_cast<int>(animations.size()));
        for (const AnimationSource& animation : animations) {
            out.writeSizedString(animation.name);
            out.writeInt32(animation.framesPerSecond);
            out.writeInt32(static_cast<int>(animation.frames.size()));
            for (const std::string& frame : animation.frames) {
                out.writeSizedString(frame);
            }
        }
    });
}

// The number after a frame's name is its position in the vector; the third frame gets 2. Terrain
// cells and decorations store these numbers, so reordering the frames without rebuilding the
// levels would change what is drawn.
void LevelDataWriter::writeSheet(DataOutputStream& out, const char* sheet, const std::vector<std::string>& frames)
{
    writeTag(out, "SSHT");
    out.writeSizedString(sheet);
    out.writeInt32(static_cast<int>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        out.writeSizedString(frames[i]);
        out.writeInt32(static_cast<int>(i));
    }
}

bool LevelDataWriter::writeLevelFile(const std::string& path, const std::vector<std::string>& terrainFrames,
                                     const std::vector<std::string>& objectFrames,
                                     const std::vector<CampaignSource>& campaigns)
{
    return writeFile(path, [&](DataOutputStream& out) { writeCampaigns(out, terrainFrames, objectFrames, campaigns); });
}

// The sprite index comes first and the campaigns follow in the same file, with the tags as the
// marks between the parts.
void LevelDataWriter::writeCampaigns(DataOutputStream& out, const std::vector<std::string>& terrainFrames,
                                     const std::vector<std::string>& objectFrames,
                                     const std::vector<CampaignSource>& campaigns)
{
    writeTag(out, "SPRT");
    // The number of sheets that follow; it must change along with the writeSheet calls below.
    out.writeInt32(2);
    writeSheet(out, TERRAIN_SHEET, terrainFrames);
    writeSheet(out, OBJECTS_SHEET, objectFrames);

    writeTag(out, "CAMP");
    out.writeInt32(static_cast<int>(campaigns.size()));
    for (const CampaignSource& campaign : campaigns) {
        out.writeInt32(campaign.id);
        // The same -1 for every campaign; it holds a place in the record and no source field feeds
        // it.
        out.writeInt32(-1);
        // Stored inverted: 0 means unlocked from the start.
        out.writeInt32(campaign.unlockedByDefault ? 0 : 1);
        writeFlag(out, campaign.multiplayer);
        out.writeSizedString(campaign.nameMacro);
        out.writeSizedString(campaign.descriptionMacro);
        out.writeSizedString(campaign.imageName);
        out.writeInt32(static_cast<int>(campaign.levels.size()));
        for (const LevelSource& level : campaign.levels) {
            writeLevel(out, level);
        }
    }
}

// The grids must cover width by height cells and the units must stand inside the map, since cells
// are indexed here without a bounds check. A level has no end mark: the next one begins right
// after the money values.
void LevelDataWriter::writeLevel(DataOutputStream& out, const LevelSource& level)
{
    out.writeInt32(level.id);
    out.writeInt32(level.width);
    out.writeInt32(level.height);
    out.writeInt32(static_cast<int>(level.players.size()));
    for (const LevelDataPlayer& player : level.players) {
        out.writeInt32(player.fraction);
        out.writeInt32(player.startX);
        out.writeInt32(player.startY);
    }
    // Missions and rewards are the mission scripts' business; the file carries none.
    out.writeInt32(0);
    out.writeInt32(0);
    out.writeSizedString(level.nameMacro);
    out.writeSizedString(level.flavorTextMacro);
    out.writeSizedString(level.flavorTextImage);
    out.writeSizedString(level.scriptFilename);
    out.writeInt32(static_cast<int>(level.triggers.size()));
    for (const LevelDataTrigger& trigger : level.triggers) {
        out.writeInt32(trigger.type);
        out.writeSizedString(trigger.functionName);
        // No count is written for the parameters, so a trigger's parameter list must have a length
        // the reader already knows.
        for (const int parameter : trigger.parameters) {
            out.writeInt32(parameter);
        }
    }

    // Cells go out column by column: a map 2 wide and 3 high gives (0,0), (0,1), (0,2), (1,0),
    // (1,1), (1,2). The callback decides how many values a cell takes, so layers may differ in
    // cell size.
    const auto writeGrid = [&](const char* name, const std::function<void(int, int)>& cell) {
        out.writeSizedString(name);
        out.writeInt32(GRID_LAYER);
        for (int x = 0; x < level.width; ++x) {
            for (int y = 0; y < level.height; ++y) {
                cell(x, y);
            }
        }
    };
    // Three layers are there for every level: "Tiles", the terrain and "Units". Decorations add
    // one if there are any, and each mission area adds one: decorations and two areas give 3 + 1 +
    // 2 = 6. The count must match the layers written below.
    const int layerCount = 3 + (level.decorations.empty() ? 0 : 1) + static_cast<int>(level.missionAreas.size());
    out.writeInt32(layerCount);
    writeGrid("Tiles", [&](int x, int y) { out.writeInt16(level.tiles[x][y]); });
    writeGrid(TERRAIN_SHEET, [&](int x, int y) { out.writeInt16(level.terrain[x][y]); });
    // Without decorations the layer is left out altogether, under the same condition as in
    // layerCount.
    if (!level.decorations.empty()) {
        out.writeSizedString(OBJECTS_SHEET);
        out.writeInt32(OBJECT_LAYER);
        out.writeInt32(static_cast<int>(level.decorations.size()));
        for (const DecorationSource& decoration : level.decorations) {
            out.writeInt32(decoration.frameId);
            out.writeInt32(decoration.x);
            out.writeInt32(decoration.y);
        }
    }
    // Turns the unit list into a lookup by cell, with -1 for an empty one. If two units share a
    // cell, the later one in the list is the one written.
    Grid unitIndex(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), -1));
    for (size_t i = 0; i < level.units.size(); ++i) {
        unitIndex[level.units[i].x][level.units[i].y] = static_cast<int>(i);
    }
    writeGrid("Units", [&](int x, int y) {
        const int index = unitIndex[x][y];
        if (index < 0) {
            // An empty cell is a single 16-bit -1, an occupied one six 16-bit values. The first
            // value therefore tells the reader whether five more follow.
            out.writeInt16(-1);
            return;
        }
        const LevelDataUnit& unit = level.units[static_cast<size_t>(index)];
        out.writeInt16(unit.unitType);
        out.writeInt16(unit.player);
        out.writeInt16(unit.carriedUnitType);
        out.writeInt16(unit.unitId);
        out.writeInt16(unit.squadId);
        out.writeInt16(unit.aiState);
    });
    // Mission areas share the name of the ground layer, so a name alone does not tell them apart;
    // they come after "Units". Nonzero cells become MISSION_TILE, the others 0.
    for (const Grid& area : level.missionAreas) {
        writeGrid("Tiles", [&](int x, int y) { out.writeInt16(area[x][y] ? MISSION_TILE : 0); });
    }

    out.writeInt32(static_cast<int>(level.reinforcements.size()));
    for (const int unitType : level.reinforcements) {
        out.writeInt32(unitType);
    }
    out.writeInt32(static_cast<int>(level.tutorialFlags.size()));
    for (const int flag : level.tutorialFlags) {
        out.writeInt32(flag);
    }
    out.writeInt32(level.moneyMin);
    out.writeInt32(level.moneyMax);
    out.writeInt32(level.moneyDefault);
}

} // namespace tools
} // namespace ashvale
