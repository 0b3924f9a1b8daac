/*
 * Builds the game's level data from readable text sources. load or loadTexts hands the texts to
 * parse, which runs the readers in a fixed order: tiles, units, animations, object frames, then
 * campaigns with their levels, and last the checks in finish. Later readers look things up in what
 * earlier ones stored, and positions in those lists become the numbers used in the data. The first
 * error is printed and stops the run with false. After success, write produces the data files, and
 * the name lists at the end serve to check frames, texts and scripts.
 */
#include "tools/leveldata/ContentSet.h"

#include "game/model/LevelDataReader.h"
#include "game/model/UnitCategory.h"
#include "tools/leveldata/LevelChecker.h"
#include "tools/leveldata/LevelDataWriter.h"
#include "tools/leveldata/MapGenerator.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace ashvale {
namespace tools {

namespace {

// The position of a name is the number stored in UnitData::category, so this order must match the
// category constants. Each name is a single word, because the "category" setter accepts just one.
const char* const CATEGORY_NAMES[UNIT_CATEGORY_COUNT] = {"Building", "Airplanes", "Anti-Airplanes", "Artillery",
                                                         "Truck",    "Tank",      "Infantry",       "Anti-Infantry"};
// The position is cast to PlayerFraction in readLevel, so the order must match that enumeration.
const char* const FACTION_NAMES[3] = {"Neutral", "German", "Soviet"};

// Unlike an empty file, which succeeds with empty text, a file that cannot be opened is reported
// and leaves text unchanged.
bool readText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read" << std::endl;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Appends the words from position first onwards as numbers. No words at all is a success, and on a
// bad word the numbers before it have already been appended, so callers must give up on false.
bool parseInts(const std::vector<std::string>& words, size_t first, std::vector<int>& values)
{
    for (size_t i = first; i < words.size(); ++i) {
        int value = 0;
        if (!parseInt(words[i], value)) {
            return false;
        }
        values.push_back(value);
    }
    return true;
}

// Expands "Name00..Name14" into the frames between, keeping the digits' width.
bool expandFrames(const std::string& word, std::vector<std::string>& frames)
{
    // A word without ".." is a single frame and is taken as it stands.
    const size_t dots = word.find("..");
    if (dots == std::string::npos) {
        frames.push_back(word);
        return true;
    }
    const std::string first = word.substr(0, dots);
    const std::string last = word.substr(dots + 2);
    // Walks back over the trailing digits only, so digits inside the name stay in the prefix:
    // "T34Fire08" splits into "T34Fire" and "08".
    size_t digits = first.size();
    while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') {
        --digits;
    }
    const std::string prefix = first.substr(0, digits);
    const size_t width = first.size() - digits;
    int from = 0;
    int to = 0;
    // The range needs digits to count, the same prefix on both ends and an end not below its
    // start. "Name00..Other14" and "Name05..Name02" are both refused.
    if (width == 0 || last.compare(0, prefix.size(), prefix) != 0 || !parseInt(first.substr(digits), from) ||
        !parseInt(last.substr(prefix.size()), to) || to < from) {
        return false;
    }
    for (int i = from; i <= to; ++i) {
        std::string number = std::to_string(i);
        // Pads with zeros up to the width of the first number: with "Name00", 7 becomes "07". A
        // number already wider is left as it is, so the subtraction is never made below zero.
        number.insert(0, number.size() < width ? width - number.size() : 0, '0');
        frames.push_back(prefix + number);
    }
    return true;
}

// Exact, case-sensitive match; -1 marks an unknown name.
int factionByName(const std::string& name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == FACTION_NAMES[i]) {
            return i;
        }
    }
    return -1;
}

using UnitSetter = std::function<bool(UnitData&, const std::vector<std::string>&, const std::vector<TileSource>&)>;

// Makes a setter for a one-word text field. An empty value is allowed and clears what a template
// had set, while two or more words are an error.
UnitSetter text(std::string UnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        unit.*field = words.empty() ? std::string() : words[0];
        return words.size() <= 1;
    };
}

// The number is parsed straight into the field, so a bad word leaves the earlier value there;
// readUnits then ends the load anyway.
UnitSetter number(int32_t UnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 1 && parseInt(words[0], unit.*field);
    };
}

UnitSetter real(float UnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 1 && parseFloat(words[0], unit.*field);
    };
}

UnitSetter flag(bool UnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 1 && parseBool(words[0], unit.*field);
    };
}

// The combat fields belong to a nested structure, and a pointer to a member of CombatUnitData
// cannot be applied to UnitData, hence the separate helpers for them.
UnitSetter combatNumber(int32_t CombatUnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 1 && parseInt(words[0], unit.combat.*field);
    };
}

UnitSetter combatFlag(bool CombatUnitData::*field)
{
    return [field](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 1 && parseBool(words[0], unit.combat.*field);
    };
}

// Expects exactly two words, first field then second, as in "fortify_offset = 4 -6".
UnitSetter pair(int32_t UnitData::*first, int32_t UnitData::*second)
{
    return [first, second](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
        return words.size() == 2 && parseInt(words[0], unit.*first) && parseInt(words[1], unit.*second);
    };
}

// The table of keys allowed in a unit or template section, built on the first call and shared
// afterwards. The setters hold nothing but member pointers, so one table serves every unit. They
// all take the tile list to share one signature, although only "move" uses it.
const std::map<std::string, UnitSetter>& unitKeys()
{
    static const std::map<std::string, UnitSetter> keys = {
        {"name", text(&UnitData::name)},
        {"description", text(&UnitData::description)},
        {"sprite", text(&UnitData::spriteName)},
        {"unboard_icon", text(&UnitData::unboardIcon)},
        {"haptics",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // The four words are impact, move, shoot and death, in that order.
             return words.size() == 4 && parseInt(words[0], unit.hapticEffectImpact) &&
                    parseInt(words[1], unit.hapticEffectMove) && parseInt(words[2], unit.hapticEffectShoot) &&
                    parseInt(words[3], unit.hapticEffectDeath);
         }},
        {"sound_move", text(&UnitData::soundMove)},
        {"sound_attack", text(&UnitData::soundAttack)},
        {"sound_impact", text(&UnitData::soundImpact)},
        {"sound_impact_infantry", text(&UnitData::soundImpactInfantry)},
        {"sound_death", text(&UnitData::soundDeath)},
        {"cost", number(&UnitData::cost)},
        {"action_points", number(&UnitData::maxActionPoints)},
        {"fuel", number(&UnitData::maxFuel)},
        {"health", number(&UnitData::maxHealth)},
        {"fuel_per_supply", number(&UnitData::fuelPerSupply)},
        {"health_damage_ratio", real(&UnitData::healthDamageRatio)},
        {"sight", number(&UnitData::sightRange)},
        {"category",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // The word count is part of the loop condition, so a value with no word or several
             // skips the loop and ends in the false below.
             for (int i = 0; words.size() == 1 && i < UNIT_CATEGORY_COUNT; ++i) {
                 if (words[0] == CATEGORY_NAMES[i]) {
                     unit.category = i;
                     return true;
                 }
             }
             return false;
         }},
        {"speed", real(&UnitData::speed)},
        {"impact_duration", real(&UnitData::impactDuration)},
        {"fortify_offset", pair(&UnitData::fortifyOffsetX, &UnitData::fortifyOffsetY)},
        {"flag",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             unit.flagName = words.empty() ? std::string() : words[0];
             // The marker follows the name, so an empty "flag =" in a unit takes away the flag
             // that its template gave it.
             unit.hasOwnFlag = !unit.flagName.empty();
             return words.size() <= 1;
         }},
        {"flag_offset", pair(&UnitData::flagOffsetX, &UnitData::flagOffsetY)},
        {"transportable", flag(&UnitData::isTransportable)},
        {"camouflage", flag(&UnitData::canCamouflage)},
        {"auto_camouflage", flag(&UnitData::autoCamouflage)},
        {"fortify", flag(&UnitData::canFortify)},
        {"consumes_fuel", flag(&UnitData::consumesFuel)},
        {"occupy", flag(&UnitData::canOccupy)},
        {"capture", flag(&UnitData::canCapture)},
        {"occupiable", flag(&UnitData::isOccupiable)},
        {"capturable", flag(&UnitData::isCapturable)},
        {"at_infantry", flag(&UnitData::isATInfantry)},
        {"attack_mode", number(&UnitData::attackMode)},
        {"ammo", combatNumber(&CombatUnitData::maxAmmunition)},
        {"attacks", combatNumber(&CombatUnitData::maxAttacks)},
        {"ammo_per_supply", combatNumber(&CombatUnitData::ammoPerSupply)},
        {"damage", combatNumber(&CombatUnitData::damage)},
        {"damage_random",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             return words.size() == 2 && parseInt(words[0], unit.combat.damageRandomizationMin) &&
                    parseInt(words[1], unit.combat.damageRandomizationMax);
         }},
        {"range",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // The minimum comes first: "range = 2 5" stores 2 in minFiringRange and 5 in
             // firingRange.
             return words.size() == 2 && parseInt(words[0], unit.combat.minFiringRange) &&
                    parseInt(words[1], unit.combat.firingRange);
         }},
        {"supply_load", number(&UnitData::maxSupplyLoad)},
        {"supply_ground", flag(&UnitData::canSupplyGroundUnits)},
        {"supply_air", flag(&UnitData::canSupplyAirplanes)},
        {"direct_fire", combatFlag(&CombatUnitData::hasDirectFiring)},
        {"auto_fire", combatFlag(&CombatUnitData::hasAutoFire)},
        {"attack_animation",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             unit.combat.attackAnimation = words.empty() ? std::string() : words[0];
             return words.size() <= 1;
         }},
        {"attack_animation_offset",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             return words.size() == 2 && parseInt(words[0], unit.combat.attackAnimationOffsetX) &&
                    parseInt(words[1], unit.combat.attackAnimationOffsetY);
         }},
        {"attack_animation_rotation", combatNumber(&CombatUnitData::attackAnimationRotation)},
        {"attack_animation_below", combatFlag(&CombatUnitData::attackAnimationBelowObject)},
        {"attack_duration",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             return words.size() == 2 && parseFloat(words[0], unit.combat.attackDurationMin) &&
                    parseFloat(words[1], unit.combat.attackDurationMax);
         }},
        {"transport_load", number(&UnitData::maxTransportLoad)},
        {"strong_against",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // The list must be complete, with one number for each category in the order of their
             // numbers. It replaces the template's list as a whole; single categories cannot be
             // overridden.
             if (words.size() != UNIT_CATEGORY_COUNT) {
                 return false;
             }
             unit.combat.strongAgainst.assign(UNIT_CATEGORY_COUNT, 0.0f);
             for (size_t i = 0; i < words.size(); ++i) {
                 if (!parseFloat(words[i], unit.combat.strongAgainst[i])) {
                     return false;
                 }
             }
             return true;
         }},
        {"move",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>& tiles) {
             // "tile:cost" pairs; "all:cost" sets every category.
             for (const std::string& word : words) {
                 // Pairs are applied from left to right, so the order matters: "all:3 road:1"
                 // gives 3 everywhere but 1 on road, while "road:1 all:3" ends with 3 everywhere.
                 const size_t colon = word.find(':');
                 int cost = 0;
                 if (colon == std::string::npos || !parseInt(word.substr(colon + 1), cost)) {
                     return false;
                 }
                 const std::string tile = word.substr(0, colon);
                 bool found = false;
                 for (size_t i = 0; i < tiles.size(); ++i) {
                     if (tile == "all" || tiles[i].name == tile) {
                         // Safe to index because readUnits has filled movementCosts with one entry
                         // per tile category before any setter runs. Categories not named keep the
                         // cost they had.
                         unit.movementCosts[i] = cost;
                         found = true;
                     }
                 }
                 // A name that matches no category fails, so a misspelt tile is reported instead
                 // of being ignored.
                 if (!found) {
                     return false;
                 }
             }
             return true;
         }},
        {"impact_explosions", combatNumber(&CombatUnitData::impactExplosionCount)},
        {"impact_spots",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // Starting from an empty list makes the value replace the template's spots instead of
             // adding to them.
             unit.impactSpots.clear();
             for (const std::string& word : words) {
                 // Blanks separate the spots, so a pair is written without any: "10,-5 0,8" gives
                 // the spots (10, -5) and (0, 8).
                 const size_t comma = word.find(',');
                 int x = 0;
                 int y = 0;
                 if (comma == std::string::npos || !parseInt(word.substr(0, comma), x) ||
                     !parseInt(word.substr(comma + 1), y)) {
                     return false;
                 }
                 unit.impactSpots.emplace_back(static_cast<float>(x), static_cast<float>(y));
             }
             // The count is derived from the list here so that the two cannot disagree.
             unit.impactSpotCount = static_cast<int32_t>(unit.impactSpots.size());
             return true;
         }},
        {"gold_drop",
         [](UnitData& unit, const std::vector<std::string>& words, const std::vector<TileSource>&) {
             // The order is chance, minimum, maximum.
             return words.size() == 3 && parseInt(words[0], unit.goldDropChance) &&
                    parseInt(words[1], unit.goldDropMin) && parseInt(words[2], unit.goldDropMax);
         }},
    };
    return keys;
}

} // namespace

// Reads every file into memory before any parsing starts, so an unreadable file is reported
// without touching the content already held.
bool ContentSet::load(const std::string& folder)
{
    std::string tilesText;
    std::string unitsText;
    std::string animationsText;
    std::string objectsText;
    if (!readText(folder + "/tiles.ini", tilesText) || !readText(folder + "/units.ini", unitsText) ||
        !readText(folder + "/animations.ini", animationsText) || !readText(folder + "/objects.txt", objectsText)) {
        return false;
    }
    const std::string campaignFolder = folder + "/campaigns";
    std::vector<std::string> names;
    // A folder that cannot be opened leaves the list empty and ends in the "no campaign files"
    // message below.
    if (DIR* dir = opendir(campaignFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The size test keeps compare in range and also passes over a file named just ".ini".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0) {
                names.push_back(campaignFolder + "/" + name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes the campaign order, and with it the written data,
    // the same on every machine.
    std::sort(names.begin(), names.end());
    std::vector<std::string> campaignTexts(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (!readText(names[i], campaignTexts[i])) {
            return false;
        }
    }
    if (names.empty()) {
        std::cerr << campaignFolder << ": no campaign files" << std::endl;
        return false;
    }
    // The folder is passed as a prefix so that error messages show the path of the file.
    return parse(folder + "/", tilesText, unitsText, animationsText, objectsText, campaignTexts, names);
}

// Takes the same way through parse for texts already in memory. The campaigns get made-up names
// such as "campaign 0" for error messages.
bool ContentSet::loadTexts(const std::string& tilesText, const std::string& unitsText,
                           const std::string& animationsText, const std::string& objectsText,
                           const std::vector<std::string>& campaignTexts)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < campaignTexts.size(); ++i) {
        names.push_back("campaign " + std::to_string(i));
    }
    return parse(std::string(), tilesText, unitsText, animationsText, objectsText, campaignTexts, names);
}

// Shared end of both loading methods. campaignNames must hold a name for each text, in the same
// order. After a false return the object may hold part of the new content and should not be
// written.
bool ContentSet::parse(const std::string& prefix, const std::string& tilesText, const std::string& unitsText,
                       const std::string& animationsText, const std::string& objectsText,
                       const std::vector<std::string>& campaignTexts, const std::vector<std::string>& campaignNames)
{
    // Emptied first so that a second load does not add to the earlier content; the two frame lists
    // are cleared by their own readers.
    tiles.clear();
    units.clear();
    animations.clear();
    campaigns.clear();
    ContentFile tileFile;
    ContentFile unitFile;
    ContentFile animationFile;
    // The order of this chain matters: units take their movement costs from the tiles, and levels
    // refer to tiles, units and object frames. && stops at the first failure.
    if (!tileFile.parse(tilesText, prefix + "tiles.ini") || !readTiles(tileFile) ||
        !unitFile.parse(unitsText, prefix + "units.ini") || !readUnits(unitFile) ||
        !animationFile.parse(animationsText, prefix + "animations.ini") || !readAnimations(animationFile) ||
        !readObjects(objectsText)) {
        return false;
    }
    for (size_t i = 0; i < campaignTexts.size(); ++i) {
        ContentFile campaignFile;
        if (!campaignFile.parse(campaignTexts[i], campaignNames[i]) || !readCampaigns(campaignFile)) {
            return false;
        }
    }
    return finish();
}

// Reads the terrain categories and builds the terrain frame list. A category's position in tiles
// is its number in map cells and in movementCosts, so reordering the sections changes those
// numbers.
bool ContentSet::readTiles(const ContentFile& file)
{
    terrainFrames.clear();
    for (const ContentFile::Section& section : file.getSections()) {
        if (section.kind != "tile") {
            return file.error(section.line, "expected a [tile name] section");
        }
        TileSource tile;
        tile.name = section.name;
        for (const ContentFile::Entry& entry : section.entries) {
            const std::vector<std::string> words = splitWords(entry.value);
            TileCategory& category = tile.category;
            // A single word is the normal case; the two frame lists below replace this test with
            // their own, which asks for at least one word.
            bool ok = words.size() == 1;
            if (entry.key == "symbol") {
                ok = ok && words[0].size() == 1;
                // The '?' only avoids reading a missing character; a bad symbol is refused a few
                // lines further on.
                tile.symbol = ok ? words[0][0] : '?';
            } else if (entry.key == "cost") {
                ok = ok && parseInt(words[0], category.cost);
            } else if (entry.key == "damage_out") {
                ok = ok && parseFloat(words[0], category.damageOutMultiplier);
            } else if (entry.key == "damage_in") {
                ok = ok && parseFloat(words[0], category.damageInMultiplier);
            } else if (entry.key == "sight_bonus") {
                ok = ok && parseInt(words[0], category.sightRangeBonus);
            } else if (entry.key == "blocks_fire") {
                ok = ok && parseBool(words[0], category.blocksFireRange);
            } else if (entry.key == "blocks_sight") {
                ok = ok && parseBool(words[0], category.blocksSight);
            } else if (entry.key == "ignores_sight_blocking") {
                ok = ok && parseBool(words[0], category.ignoresSightBlocking);
            } else if (entry.key == "shade") {
                ok = ok && parseBool(words[0], category.hasShade);
            } else if (entry.key == "camouflage") {
                ok = ok && parseBool(words[0], category.canCamouflage);
            } else if (entry.key == "fortify") {
                ok = ok && parseBool(words[0], category.canFortify);
            } else if (entry.key == "airfield") {
                ok = ok && parseBool(words[0], category.isAirfield);
            } else if (entry.key == "frames") {
                tile.frames = words;
                ok = !words.empty();
            } else if (entry.key == "winter_frames") {
                tile.winterFrames = words;
                ok = !words.empty();
            } else if (entry.key == "winter_ground") {
                ok = ok && parseBool(words[0], tile.winterGround);
            } else {
                return file.error(entry.line, "unknown tile key '" + entry.key + "'");
            }
            if (!ok) {
                return file.error(entry.line, "bad value for '" + entry.key + "'");
            }
        }
        // Names and symbols must be unique, because "move" pairs find a category by name and map
        // rows find it by symbol.
        for (const TileSource& other : tiles) {
            if (other.symbol == tile.symbol || other.name == tile.name) {
                return file.error(section.line, "tile '" + tile.name + "' repeats a name or symbol");
            }
        }
        // Frames are numbered by position. With frames a1 a2 for the first tile, b1 for the second
        // and a winter frame w1 for the first, the list is a1=0, a2=1, b1=2, w1=3.
        terrainFrames.insert(terrainFrames.end(), tile.frames.begin(), tile.frames.end());
        tiles.push_back(tile);
    }
    // Winter frames follow every category's own, so that adding them leaves the others' numbers.
    for (const TileSource& tile : tiles) {
        terrainFrames.insert(terrainFrames.end(), tile.winterFrames.begin(), tile.winterFrames.end());
    }
    return !tiles.empty() || file.error(0, "no tile categories");
}

// Works in two steps: it first sorts the sections into templates and units, then builds each unit.
// A template may therefore stand after the units that use it. The maps hold pointers into the
// file's sections, so the file must outlive them.
bool ContentSet::readUnits(const ContentFile& file)
{
    std::map<std::string, const ContentFile::Section*> templates;
    std::map<int, const ContentFile::Section*> byId;
    for (const ContentFile::Section& section : file.getSections()) {
        if (section.kind == "template") {
            templates[section.name] = &section;
        } else if (section.kind == "unit") {
            int id = 0;
            // The count test refuses an id used before, which would otherwise silently replace the
            // first unit.
            if (!parseInt(section.name, id) || id < 0 || byId.count(id) != 0) {
                return file.error(section.line, "a unit id is a new number from 0");
            }
            byId[id] = &section;
        } else {
            return file.error(section.line, "expected [template name] or [unit id]");
        }
    }
    // The ids are distinct and not negative, so they are gapless exactly when the largest is one
    // less than their count. Ids 0, 1 and 3 fail, since 3 is not 2.
    if (byId.empty() || byId.rbegin()->first != static_cast<int>(byId.size()) - 1) {
        return file.error(0, "unit ids must run from 0 without gaps");
    }
    for (const auto& entry : byId) {
        // The template chain first, the unit's own values last.
        std::vector<const ContentFile::Section*> chain{entry.second};
        while (const ContentFile::Entry* base = chain.back()->find("template")) {
            const auto found = templates.find(base->value);
            // A chain without a loop holds at most the unit and every template once. With two
            // templates that makes three sections, so a further "template" entry at size 3 must
            // lead back to one already visited.
            if (found == templates.end() || chain.size() > templates.size()) {
                return file.error(base->line, "unknown or circular template '" + base->value + "'");
            }
            chain.push_back(found->second);
        }
        UnitData unit;
        // Defaults that hold unless a section overrides them: 1.0 against every category, and each
        // tile's own cost for moving over it.
        unit.combat.strongAgainst.assign(UNIT_CATEGORY_COUNT, 1.0f);
        for (const TileSource& tile : tiles) {
            unit.movementCosts.push_back(tile.category.cost);
        }
        // Runs from the most distant template back to the unit, so nearer sections overwrite
        // farther ones. If "vehicle" sets health 10, "heavy" based on it sets 15 and the unit sets
        // none, the unit ends with 15.
        for (auto section = chain.rbegin(); section != chain.rend(); ++section) {
            for (const ContentFile::Entry& value : (*section)->entries) {
                // Already used to build the chain; it is not a property and has no setter.
                if (value.key == "template") {
                    continue;
                }
                const auto setter = unitKeys().find(value.key);
                if (setter == unitKeys().end()) {
                    return file.error(value.line, "unknown unit key '" + value.key + "'");
                }
                if (!setter->second(unit, splitWords(value.value), tiles)) {
                    return file.error(value.line, "bad value for '" + value.key + "'");
                }
            }
        }
        // Supply packages divide by these sizes.
        if (unit.consumesFuel && unit.fuelPerSupply < 1) {
            // Checked on the merged unit, as a template alone may be incomplete. The unit's header
            // line is reported because the value may come from a template or be absent.
            return file.error(entry.second->line, "a unit that consumes fuel needs fuel_per_supply above 0");
        }
        if (unit.combat.maxAmmunition != 0 && unit.combat.ammoPerSupply < 1) {
            return file.error(entry.second->line, "a unit with ammunition needs ammo_per_supply above 0");
        }
        // byId runs in ascending order without gaps, so the position in units equals the unit id.
        units.push_back(std::move(unit));
    }
    return true;
}

// Each section gives one animation, in file order. Errors about values point to the section
// header, since get returns the text without its line.
bool ContentSet::readAnimations(const ContentFile& file)
{
    for (const ContentFile::Section& section : file.getSections()) {
        if (section.kind != "animation") {
            return file.error(section.line, "expected an [animation name] section");
        }
        AnimationSource animation;
        animation.name = section.name;
        // A missing fps arrives as an empty string, which parseInt refuses, so the key is
        // required.
        if (!parseInt(section.get("fps"), animation.framesPerSecond) || animation.framesPerSecond <= 0) {
            return file.error(section.line, "an animation needs fps above 0");
        }
        // Names and ranges can be mixed in one value; the frames are joined in the order written,
        // and repeats are kept.
        for (const std::string& word : splitWords(section.get("frames"))) {
            if (!expandFrames(word, animation.frames)) {
                return file.error(section.line, "bad frame range '" + word + "'");
            }
        }
        if (animation.frames.empty()) {
            return file.error(section.line, "an animation needs frames");
        }
        animations.push_back(animation);
    }
    return true;
}

// The object file is a plain list of words without sections, so there is nothing that could be
// malformed and the result is true each time. A frame's position is its number in decorations, so
// inserting a name renumbers those after it.
bool ContentSet::readObjects(const std::string& text)
{
    objectFrames.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        const std::vector<std::string> words = splitWords(line.substr(0, line.find('#')));
        objectFrames.insert(objectFrames.end(), words.begin(), words.end());
    }
    return true;
}

bool ContentSet::readCampaigns(const ContentFile& file)
{
    // Starts empty for each file, so levels cannot attach to a campaign of the file read before.
    CampaignSource* campaign = nullptr;
    for (const ContentFile::Section& section : file.getSections()) {
        if (section.kind == "campaign") {
            CampaignSource next;
            if (!parseInt(section.name, next.id) || next.id == 0) {
                return file.error(section.line, "a campaign id is a number other than 0");
            }
            next.nameMacro = section.get("name");
            next.descriptionMacro = section.get("description");
            next.imageName = section.get("image");
            // Both keys may be left out and then mean "no".
            if (!parseBool(section.get("unlocked", "no"), next.unlockedByDefault) ||
                !parseBool(section.get("multiplayer", "no"), next.multiplayer)) {
                return file.error(section.line, "unlocked and multiplayer are yes or no");
            }
            campaigns.push_back(next);
            // push_back may move the vector's elements, so the pointer is taken anew after each
            // campaign. It must not be kept across another push_back.
            campaign = &campaigns.back();
        } else if (section.kind == "level") {
            if (campaign == nullptr) {
                return file.error(section.line, "a level comes after its [campaign id]");
            }
            LevelSource level;
            // readLevel has usually printed the exact cause already; the message here adds which
            // level it was.
            if (!parseInt(section.name, level.id) || !readLevel(file, section, campaign->multiplayer, level)) {
                return file.error(section.line, "level " + section.name + " is not valid");
            }
            campaign->levels.push_back(std::move(level));
        } else {
            return file.error(section.line, "expected [campaign id] or [level id]");
        }
    }
    return true;
}

// Builds one level in a fixed sequence: read the settings, make the map from rows or by the
// generator, paint the terrain, place units, objectives and decorations, add the armies, number
// the units and check the result. Each step relies on the ones before it, so they cannot be
// swapped freely.
bool ContentSet::readLevel(const ContentFile& file, const ContentFile::Section& section, bool multiplayer,
                           LevelSource& level)
{
    MapGenerator generator(tiles, units);
    std::vector<std::string> rows;
    std::string style;
    int seed = 0;
    struct Army {
        int player;
        int unitType;
        int count;
        int line;
    };
    // Armies are only noted during the first pass, as they can be placed only once the map and the
    // hand-placed units exist.
    std::vector<Army> armies;
    // The first pass takes everything that needs no map, so the keys of a section may come in any
    // order.
    for (const ContentFile::Entry& entry : section.entries) {
        const std::vector<std::string> words = splitWords(entry.value);
        bool ok = true;
        if (entry.key == "name") {
            level.nameMacro = entry.value;
        } else if (entry.key == "flavour") {
            level.flavorTextMacro = entry.value;
        } else if (entry.key == "flavour_image") {
            level.flavorTextImage = entry.value;
        } else if (entry.key == "script") {
            level.scriptFilename = entry.value;
        } else if (entry.key == "money") {
            // The slider of a multiplayer match; in a campaign the person brings the profile's gold.
            if (!multiplayer) {
                return file.error(entry.line, "'money' is the start gold of multiplayer levels only");
            }
            ok = words.size() == 3 && parseInt(words[0], level.moneyMin) && parseInt(words[1], level.moneyMax) &&
                 parseInt(words[2], level.moneyDefault);
        } else if (entry.key == "reinforcements") {
            // Repeated lines add to the list instead of replacing it.
            ok = parseInts(words, 0, level.reinforcements);
        } else if (entry.key == "tutorial") {
            ok = parseInts(words, 0, level.tutorialFlags);
        } else if (entry.key == "size") {
            // Both sides may run from 5 to 200, limits included. A width of 0 means "no size line"
            // in the tests further down.
            ok = words.size() == 2 && parseInt(words[0], level.width) && parseInt(words[1], level.height) &&
                 level.width >= 5 && level.height >= 5 && level.width <= 200 && level.height <= 200;
        } else if (entry.key == "player") {
            LevelDataPlayer player;
            // factionByName gives 0 for Neutral and -1 for an unknown name, so the test for above
            // 0 lets neither be a player.
            const int fraction = words.size() == 3 ? factionByName(words[0]) : -1;
            ok = fraction > 0 && parseInt(words[1], player.startX) && parseInt(words[2], player.startY);
            player.fraction = static_cast<PlayerFraction>(fraction);
            level.players.push_back(player);
        } else if (entry.key == "trigger") {
            std::vector<int> values;
            int type = 0;
            // Kinds the mission scripts know; the game refuses others.
            ok = words.size() == 8 && parseInt(words[0], type) && type >= 0 &&
                 type <= LevelDataReader::MAX_TRIGGER_TYPE && parseInts(words, 2, values);
            if (ok) {
                // Word 0 is the type, word 1 is passed on as text, and words 2 to 7 are the six
                // numbers; the count of 8 tested above guarantees that values[5] exists.
                level.triggers.emplace_back(type, values[0], values[1], values[2], values[3], values[4], values[5],
                                            words[1], std::string(), false, false);
            }
        } else if (entry.key == "map") {
            // The value is a style and a seed. The style name is not judged here; generate
            // receives it and reports a failure.
            ok = words.size() == 2 && parseInt(words[1], seed);
            style = ok ? words[0] : std::string();
        } else if (entry.key == "row") {
            rows.push_back(entry.value);
        } else if (entry.key == "army") {
            // army = <player> <type>x<count> ...
            int player = 0;
            ok = words.size() >= 2 && parseInt(words[0], player);
            for (size_t i = 1; ok && i < words.size(); ++i) {
                // "4x3" means type 4, three times. Without an 'x' the position is npos, so the
                // whole word is the type and the count stays 1.
                const size_t times = words[i].find('x');
                Army army{player, 0, 1, entry.line};
                ok = parseInt(words[i].substr(0, times), army.unitType) &&
                     (times == std::string::npos || parseInt(words[i].substr(times + 1), army.count));
                armies.push_back(army);
            }
        } else if (entry.key != "unit" && entry.key != "objective" && entry.key != "decoration") {
            // The three keys let through above are handled in the second pass, which needs the
            // finished map size.
            return file.error(entry.line, "unknown level key '" + entry.key + "'");
        }
        if (!ok) {
            return file.error(entry.line, "bad value for '" + entry.key + "'");
        }
    }

    // Captures the level by reference and reads its size when called, so it must be called only
    // after width and height are final. On a map 10 wide, startX may be 0 to 9.
    const auto startsOutside = [&level]() {
        return std::any_of(level.players.begin(), level.players.end(), [&level](const LevelDataPlayer& player) {
            return player.startX < 0 || player.startY < 0 || player.startX >= level.width || player.startY >= level.height;
        });
    };
    if (!rows.empty()) {
        // Drawn maps are listed north first (rowOfMapLine). A size line beside the rows
        // must agree with them, or the level would silently come out at another size.
        if (level.width != 0 && (level.width != static_cast<int>(rows.front().size()) ||
                                 level.height != static_cast<int>(rows.size()))) {
            return file.error(section.line, "the map rows do not match the level's size");
        }
        // Rows take precedence: a "map" line beside them has no effect, since the generator is
        // asked only in the other branch.
        level.drawn = true;
        level.height = static_cast<int>(rows.size());
        level.width = static_cast<int>(rows.front().size());
        // Cells are addressed column first, as tiles[x][y], so the outer vector has the width and
        // the inner ones the height.
        level.tiles.assign(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), 0));
        for (int r = 0; r < level.height; ++r) {
            const std::string& row = rows[static_cast<size_t>(r)];
            // Must come before the cells are read, because the loop below indexes every row up to
            // the width of the first one.
            if (static_cast<int>(row.size()) != level.width) {
                return file.error(section.line, "map rows differ in length");
            }
            for (int x = 0; x < level.width; ++x) {
                const auto tile = std::find_if(tiles.begin(), tiles.end(),
                                               [&](const TileSource& t) { return t.symbol == row[static_cast<size_t>(x)]; });
                if (tile == tiles.end()) {
                    return file.error(section.line, std::string("unknown map symbol '") + row[static_cast<size_t>(x)] + "'");
                }
                // The cell stores the category's position in tiles: a symbol from the third tile
                // section gives 2.
                level.tiles[x][rowOfMapLine(r, level.height)] = static_cast<int>(tile - tiles.begin());
            }
        }
        // The starts can be tested only here, since without a size line the rows alone give the
        // map its size.
        if (startsOutside()) {
            return file.error(section.line, "a player starts outside the map");
        }
    } else {
        std::string error;
        if (level.width == 0 || style.empty()) {
            return file.error(section.line, "a level needs 'size' and 'map', or 'row' lines");
        }
        // Tested before generating, so the generator works only with starts that lie on the map.
        if (startsOutside()) {
            return file.error(section.line, "a player starts outside the map");
        }
        if (!generator.generate(level, style, static_cast<uint32_t>(seed), error)) {
            return file.error(section.line, error);
        }
    }
    // Done for drawn and generated maps alike. It is seeded with the level id and not the map
    // seed, so changing the seed in "map" does not change the value passed here.
    generator.paintTerrain(level, static_cast<uint32_t>(level.id));

    // Hand-placed units, objectives and decorations, then the armies around them.
    const HexGrid grid(level.width, level.height);
    // Second pass over the same entries, for the things that need the map's size to be checked.
    for (const ContentFile::Entry& entry : section.entries) {
        const std::vector<std::string> words = splitWords(entry.value);
        if (entry.key == "unit") {
            // unit = <player|neutral> <type> <x> <y> [carry=<type>] [squad=<n>] [ai=<n>]
            LevelDataUnit unit;
            // "neutral" skips the number test for the player. "0 3 5 6 carry=2" is player 0, type
            // 3, cell (5, 6), carrying type 2.
            bool ok = words.size() >= 4 && (words[0] == "neutral" || parseInt(words[0], unit.player)) &&
                      parseInt(words[1], unit.unitType) && parseInt(words[2], unit.x) && parseInt(words[3], unit.y);
            // Neutral units are stored as player -1. The empty test comes first because words[0]
            // does not exist for an empty value.
            unit.player = words.empty() || words[0] == "neutral" ? -1 : unit.player;
            for (size_t i = 4; ok && i < words.size(); ++i) {
                const size_t equals = words[i].find('=');
                const std::string key = words[i].substr(0, equals);
                int value = 0;
                // A word without '=' fails before its value is looked at; an unknown name to the
                // left of '=' fails at the end of the chain.
                ok = equals != std::string::npos && parseInt(words[i].substr(equals + 1), value);
                if (key == "carry") {
                    unit.carriedUnitType = value;
                } else if (key == "squad") {
                    unit.squadId = value;
                } else if (key == "ai") {
                    unit.aiState = value;
                } else {
                    ok = false;
                }
            }
            if (!ok || !grid.contains(unit.x, unit.y)) {
                return file.error(entry.line, "bad unit");
            }
            level.units.push_back(unit);
        } else if (entry.key == "objective") {
            int x = 0;
            int y = 0;
            int radius = 0;
            if (words.size() != 3 || !parseInt(words[0], x) || !parseInt(words[1], y) || !parseInt(words[2], radius) ||
                !grid.contains(x, y)) {
                return file.error(entry.line, "an objective is <x> <y> <radius> on the map");
            }
            // A map-sized mask in the same [x][y] layout as the tiles, 0 everywhere to begin with.
            Grid area(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), 0));
            for (int ax = 0; ax < level.width; ++ax) {
                for (int ay = 0; ay < level.height; ++ay) {
                    // The limit is included: radius 0 marks only the objective's own cell, radius
                    // 1 its direct neighbours as well.
                    area[ax][ay] = HexGrid::distance({ax, ay}, {x, y}) <= radius ? 1 : 0;
                }
            }
            // Area and objective are added together, so the same index in both lists means the
            // same objective.
            level.missionAreas.push_back(area);
            level.objectives.push_back({x, y, radius});
        } else if (entry.key == "decoration") {
            DecorationSource decoration;
            // The frame is looked up by name and stored as its position in the object list; if a
            // name is listed twice, the first position counts.
            const auto frame = words.empty() ? objectFrames.end()
                                             : std::find(objectFrames.begin(), objectFrames.end(), words[0]);
            if (words.size() != 3 || frame == objectFrames.end() || !parseInt(words[1], decoration.x) ||
                !parseInt(words[2], decoration.y)) {
                return file.error(entry.line, "a decoration is <object frame> <x> <y>");
            }
            decoration.frameId = static_cast<int>(frame - objectFrames.begin());
            level.decorations.push_back(decoration);
        }
    }
    // Armies follow in the order of their lines, after every hand-placed unit is in the level. A
    // failure is reported at the army's own line.
    for (const Army& army : armies) {
        std::string error;
        if (!generator.placeArmy(level, army.player, army.unitType, army.count, error)) {
            return file.error(army.line, error);
        }
    }
    // The file stores units by map cell, column by column; keep that order and number them.
    std::stable_sort(level.units.begin(), level.units.end(), [](const LevelDataUnit& a, const LevelDataUnit& b) {
        // Compares x first and y second: units at (2, 5), (1, 7) and (2, 3) end up as (1, 7), (2,
        // 3), (2, 5). Being stable, the sort keeps the source order for equal cells.
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    for (size_t i = 0; i < level.units.size(); ++i) {
        // Ids start at 1 and follow the sorted order, so adding or moving a unit in the source can
        // change the ids of others.
        level.units[i].unitId = static_cast<int>(i) + 1;
    }
    std::string problem;
    // Runs last so that it sees the level as it will be written, with armies placed and units
    // numbered.
    if (!LevelChecker(tiles, units).check(level, multiplayer, problem)) {
        return file.error(section.line, problem);
    }
    return true;
}

// Holds the checks that need all campaign files together. The messages go straight to stderr, as
// no single file and line is at hand any more.
bool ContentSet::finish()
{
    std::set<int> levelIds;
    std::set<int> campaignIds;
    for (const CampaignSource& campaign : campaigns) {
        // insert reports through second whether the id was new, so one call both tests and records
        // it.
        if (!campaignIds.insert(campaign.id).second) {
            std::cerr << "campaign " << campaign.id << " is defined twice" << std::endl;
            return false;
        }
        // The level selection pages campaigns from id 1 (0 is its cross-promotion page) and has
        // room for five level buttons; a single-player campaign shows the side of its first player.
        if (campaign.id < 1) {
            std::cerr << "campaign " << campaign.id << ": campaign ids start at 1" << std::endl;
            return false;
        }
        if (campaign.levels.size() > 5) {
            std::cerr << "campaign " << campaign.id << " has more than five levels" << std::endl;
            return false;
        }
        // The empty test guards front(), which must not be called on an empty list. Multiplayer
        // campaigns are exempt from this rule.
        if (!campaign.multiplayer && (campaign.levels.empty() || campaign.levels.front().players.empty())) {
            std::cerr << "campaign " << campaign.id << " needs a first level with a player" << std::endl;
            return false;
        }
        for (const LevelSource& level : campaign.levels) {
            // The set is shared by all campaigns, so a level id must be unique across the whole
            // content and not just within its campaign.
            if (!levelIds.insert(level.id).second) {
                std::cerr << "level " << level.id << " is defined twice" << std::endl;
                return false;
            }
        }
    }
    return true;
}

// Call it only after a successful load. The files are written one after another and && stops at
// the first failure, so those before it have been written already. The unit file also receives the
// tiles, as each unit holds one movement cost per category.
bool ContentSet::write(const std::string& folder) const
{
    return LevelDataWriter::writeTileFile(folder + "/level_tiles.dat", tiles) &&
           LevelDataWriter::writeUnitFile(folder + "/level_units.dat", units, tiles) &&
           LevelDataWriter::writeAnimationFile(folder + "/level_animations.dat", animations) &&
           LevelDataWriter::writeLevelFile(folder + "/level.dat", terrainFrames, objectFrames, campaigns);
}

// Collects the frames named by terrain, objects, animations, units and campaigns. The set removes
// repeats and sorts, so the list does not depend on the order of the sources.
std::vector<std::string> ContentSet::frameNames() const
{
    std::set<std::string> names(terrainFrames.begin(), terrainFrames.end());
    names.insert(objectFrames.begin(), objectFrames.end());
    for (const AnimationSource& animation : animations) {
        names.insert(animation.frames.begin(), animation.frames.end());
    }
    for (const UnitData& unit : units) {
        names.insert(unit.spriteName);
        names.insert(unit.unboardIcon);
        if (unit.category == UNIT_CATEGORY_AIRPLANES) {
            // Airplanes need two more frames whose names are built from the sprite name: "Plane01"
            // adds "propellerStill Plane01" and "Plane01 Shadow". The blanks are part of the
            // names.
            names.insert("propellerStill " + unit.spriteName);
            names.insert(unit.spriteName + " Shadow");
        }
    }
    for (const CampaignSource& campaign : campaigns) {
        names.insert(campaign.imageName);
        for (const LevelSource& level : campaign.levels) {
            names.insert(level.flavorTextImage);
        }
    }
    // Fields left out of the sources enter the set as an empty name; one erase removes it, since a
    // set holds it at most once.
    names.erase(std::string());
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace tools
} // namespace ashvale

namespace ashvale {
namespace tools {

// Lists the text keys of units, campaigns and levels, sorted and without repeats, in the same way
// as frameNames.
std::vector<std::string> ContentSet::textKeys() const
{
    std::set<std::string> keys;
    for (const UnitData& unit : units) {
        keys.insert(unit.name);
        keys.insert(unit.description);
    }
    for (const CampaignSource& campaign : campaigns) {
        keys.insert(campaign.nameMacro);
        keys.insert(campaign.descriptionMacro);
        for (const LevelSource& level : campaign.levels) {
            keys.insert(level.nameMacro);
            keys.insert(level.flavorTextMacro);
        }
    }
    // Removes the entry left by names or descriptions that were not given.
    keys.erase(std::string());
    return std::vector<std::string>(keys.begin(), keys.end());
}

// Gives one line for each level with a script, in campaign and level order. A level with the
// script "m1.lua" and triggers calling start and win gives "lua/m1.lua: start win".
std::vector<std::string> ContentSet::scriptFunctions() const
{
    std::vector<std::string> lines;
    for (const CampaignSource& campaign : campaigns) {
        for (const LevelSource& level : campaign.levels) {
            // Without a script there is no file to look in, so the level is left out even if it
            // has triggers.
            if (level.scriptFilename.empty()) {
                continue;
            }
            std::string line = "lua/" + level.scriptFilename + ":";
            for (const LevelDataTrigger& trigger : level.triggers) {
                // Names are added in trigger order and repeats are kept; a script without triggers
                // gives just its path and the colon.
                line += " " + trigger.functionName;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace tools
} // namespace ashvale
