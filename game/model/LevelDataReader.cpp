/*
 * Parses a level data file, a run of tagged chunks, into staged members and publishes them to the
 * process-wide tables only once the whole file has passed. read() picks the chunk, one method per
 * chunk fills the staging members and install() moves them out, so a refused file changes no
 * table. Later chunks lean on earlier ones: units take movement costs from the tiles, and level
 * layers take frame names from the sprite sheets. The methods share one stream, one failed flag
 * and the text in where, which names the place in the log line.
 */
#include "game/model/LevelDataReader.h"

#include "game/model/ModelLog.h"
#include "game/model/SpriteLayer.h"
#include "game/model/TileLayer.h"
#include "game/model/UnitCategory.h"

#include <algorithm>
#include <cstring>

namespace ashvale {

namespace {

// The position in this list is the chunk's number: read() compares numbers to check the order, and
// readChunk() switches on them. A new tag needs CHUNK_COUNT, CHUNK_CAMP and the switch changed
// with it.
const char* const CHUNK_TAGS[] = {"SPRT", "ANIM", "TILE", "UNIT", "CAMP"};
const int CHUNK_COUNT = 5;
const int CHUNK_CAMP = 4;
// The mission-area marker of a later "Tiles" layer.
const int MISSION_TILE = 13;
// Every item of a unit type takes at least four bytes.
const int64_t UNIT_ENTRY_BYTES = 72 * 4;
// The least a level takes, at four bytes an item: 17 single items and list counts, plus the name
// and kind of the one layer it must have, 19 in all or 76 bytes.
const int64_t LEVEL_ENTRY_BYTES = 19 * 4;

// Damaged names go into the log escaped.
std::string printable(const std::string& raw)
{
    std::string text;
    for (const char byte : raw) {
        // As a signed char, a byte of 0x80 or more would be negative and spoil both the test and
        // the hex index. Byte 0x1f comes out as \x1f: 0x1f >> 4 is 1, and 0x1f & 15 is 15, the
        // digit f.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text;
}

// Borrowed and not deleted here, so whoever sets it keeps it alive while files are read. While it
// is null, frames go unchecked and animations are read but not stored.
LevelDataReader::AnimationStore* sAnimationStore = nullptr;

} // namespace

void LevelDataReader::setAnimationStore(AnimationStore* store)
{
    sAnimationStore = store;
}

LevelDataReader::LevelDataReader(const std::string& name)
    : fileName(name)
    , failed(false)
    , haveTiles(false)
    , haveUnits(false)
    , haveCampaigns(false)
{
    // The stream stays quiet because good() logs its reason through fail(), together with the file
    // and the place.
    stream.setLogsFailures(false);
}

bool LevelDataReader::read(const unsigned char* data, size_t size)
{
    if (size == 0 || !stream.initWithData(data, size, fileName)) {
        return fail("the file is empty");
    }
    int next = 0;
    while (stream.remaining() > 0) {
        where = "chunk tag";
        if (stream.remaining() < 4) {
            return fail(std::to_string(stream.remaining()) + " bytes after the last chunk");
        }
        char tag[4];
        for (char& c : tag) {
            c = static_cast<char>(stream.readInt8());
        }
        int chunk = 0;
        while (chunk < CHUNK_COUNT && std::memcmp(tag, CHUNK_TAGS[chunk], 4) != 0) {
            ++chunk;
        }
        if (chunk == CHUNK_COUNT) {
            return fail("unknown chunk tag '" + printable(std::string(tag, 4)) + "'");
        }
        // next is one past the last chunk's number, so a chunk may be left out but neither
        // repeated nor moved back. After TILE (2) next is 3: UNIT (3) passes, while ANIM (1) and a
        // second TILE are refused.
        if (chunk < next) {
            return fail(std::string("chunk ") + CHUNK_TAGS[chunk] + " after " + CHUNK_TAGS[next - 1] +
                        " (the order is SPRT, ANIM, TILE, UNIT, CAMP, each at most once)");
        }
        next = chunk + 1;
        if (!readChunk(chunk)) {
            return false;
        }
        if (chunk == CHUNK_CAMP && stream.remaining() > 0) {
            where = "end";
            return fail(std::to_string(stream.remaining()) + " bytes after the CAMP chunk");
        }
    }
    install();
    return true;
}

bool LevelDataReader::readChunk(int chunk)
{
    switch (chunk) {
    case 0:
        return readSprites();
    case 1:
        return readAnimations();
    case 2:
        return readTiles();
    case 3:
        return readUnits();
    default:
        return readCampaigns();
    }
}

// Turns a failure of the stream into a logged failure of the file. Readers often take a run of
// values first and ask here afterwards, so a value must not be judged or reported before good()
// has answered true.
bool LevelDataReader::good()
{
    if (failed) {
        return false;
    }
    if (stream.hasFailed()) {
        return fail(stream.getFailureReason());
    }
    return true;
}

// Only the first reason is logged, since later ones may be mere consequences of it. The answer is
// always false, so that a caller can log and leave in one return.
bool LevelDataReader::fail(const std::string& reason)
{
    if (!failed) {
        failed = true;
        ModelLog::write("Error: level data %s%s: %s", fileName.c_str(), (where.empty() ? "" : ", " + where).c_str(),
                        reason.c_str());
    }
    return false;
}

// Reads a list's length and refuses one that the rest of the file cannot hold, before anything is
// sized by it. entryBytes is the least one entry takes, not its real size. On failure the answer
// is -1, so a loop up to it runs no turn.
int LevelDataReader::readCount(const std::string& what, int64_t entryBytes)
{
    const int count = stream.readInt32();
    if (!good()) {
        return -1;
    }
    if (count < 0) {
        fail("negative " + what + " count " + std::to_string(count));
        return -1;
    }
    // The product is taken in 64 bits: 300000000 entries of 12 bytes make 3600000000, more than a
    // 32-bit int holds.
    if (static_cast<int64_t>(count) * entryBytes > stream.remaining()) {
        fail(what + " count " + std::to_string(count) + " exceeds the " + std::to_string(stream.remaining()) +
             " bytes left");
        return -1;
    }
    return count;
}

bool LevelDataReader::readFlag()
{
    // Only 1 means true; any other number, 2 or -1 as well, reads as false.
    return stream.readInt32() == 1;
}

std::string LevelDataReader::readName(const std::string& what, bool pathLike)
{
    std::string name = stream.readSizedString();
    if (!good()) {
        return std::string();
    }
    // Names become file paths (sounds, scripts) or cache keys: plain characters only, and a path
    // stays inside its folder.
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.' || c == ' ' || (pathLike && c == '/');
        if (!plain) {
            fail(what + " '" + printable(name) + "' holds a character that no name may hold");
            return std::string();
        }
    }
    // With pathLike, "fx/shot.wav" passes, while "/shot.wav" and "../shot.wav" are refused; two
    // dots in the middle of a name are refused too. An empty name passes and comes back empty, the
    // same as after a failure, so only good() tells them apart.
    if (pathLike && (name.find("..") != std::string::npos || (!name.empty() && name[0] == '/'))) {
        fail(what + " '" + name + "' leaves its folder");
        return std::string();
    }
    return name;
}

// Looks the id up in the sheet that has the layer's own name, read from the SPRT chunk of this
// file. A negative id gives "0"; an unknown sheet or id gives an empty name and does not refuse
// the file.
std::string LevelDataReader::frameNameOf(const std::string& sheet, int frameId) const
{
    if (frameId < 0) {
        return "0";
    }
    const auto found = sheets.find(sheet);
    if (found == sheets.end()) {
        return std::string();
    }
    const auto frame = found->second.find(frameId);
    return frame == found->second.end() ? std::string() : frame->second;
}

bool LevelDataReader::readSprites()
{
    where = "SPRT";
    const int count = readCount("sprite index entry", 4);
    for (int i = 0; i < count && good(); ++i) {
        where = "SPRT entry " + std::to_string(i);
        char tag[4];
        for (char& c : tag) {
            c = static_cast<char>(stream.readInt8());
        }
        // An entry with another tag is taken as its four tag bytes alone: nothing more is skipped,
        // and the next four bytes are read as the next tag.
        if (!good() || std::memcmp(tag, "SSHT", 4) != 0) {
            continue;
        }
        const std::string sheet = readName("sheet name", false);
        const int frames = readCount("frame", 8);
        std::map<int, std::string> names;
        for (int f = 0; f < frames && good(); ++f) {
            const std::string frame = readName("frame name", false);
            const int id = stream.readInt32();
            names[id] = frame;
        }
        sheets[sheet] = std::move(names);
    }
    return good();
}

bool LevelDataReader::readAnimations()
{
    where = "ANIM";
    const int count = readCount("animation", 12);
    for (int i = 0; i < count && good(); ++i) {
        where = "ANIM entry " + std::to_string(i);
        StagedAnimation animation;
        animation.name = readName("animation name", false);
        const int framesPerSecond = stream.readInt32();
        if (!good()) {
            break;
        }
        where = "animation '" + animation.name + "'";
        if (framesPerSecond <= 0) {
            return fail("frames per second " + std::to_string(framesPerSecond) + " is not positive");
        }
        // 20 frames per second make a delay of 0.05 seconds; the check above keeps the division
        // away from 0.
        animation.delay = 1.0f / static_cast<float>(framesPerSecond);
        const int frames = readCount("frame", 4);
        for (int f = 0; f < frames && good(); ++f) {
            const std::string frameName = readName("frame name", false);
            if (good() && sAnimationStore != nullptr && !sAnimationStore->hasFrame(frameName)) {
                return fail("frame '" + printable(frameName) + "' is not in the sprite-frame cache");
            }
            animation.frames.push_back(frameName);
        }
        animations.push_back(std::move(animation));
    }
    return good();
}

bool LevelDataReader::readTiles()
{
    where = "TILE";
    const int count = readCount("tile category", 44);
    tiles.clear();
    for (int i = 0; i < count && good(); ++i) {
        TileCategory tile;
        tile.cost = stream.readInt32();
        tile.damageOutMultiplier = stream.readFloat32();
        tile.damageInMultiplier = stream.readFloat32();
        tile.sightRangeBonus = stream.readInt32();
        tile.blocksFireRange = readFlag();
        tile.blocksSight = readFlag();
        tile.ignoresSightBlocking = readFlag();
        tile.hasShade = readFlag();
        tile.canCamouflage = readFlag();
        tile.canFortify = readFlag();
        tile.isAirfield = readFlag();
        tiles.push_back(tile);
    }
    // Set only for a complete chunk: readUnits() and readUnit() then go by these tiles instead of
    // the loaded table.
    haveTiles = good();
    return haveTiles;
}

// A file with unit types but no TILE chunk needs the tile table loaded first; otherwise tileCount
// is 0 and a unit that lists a movement cost is refused.
bool LevelDataReader::readUnits()
{
    where = "UNIT";
    const int count = readCount("unit type", UNIT_ENTRY_BYTES);
    // Movement costs are sized by the tile categories: those of this file, else those loaded.
    const int tileCount = haveTiles ? static_cast<int>(tiles.size()) : sTileCategoriesSize;
    units.clear();
    units.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count && good(); ++i) {
        where = "unit type " + std::to_string(i);
        readUnit(units[static_cast<size_t>(i)], tileCount);
    }
    haveUnits = good();
    return haveUnits;
}

// Reads one unit type strictly in the order of the file: the items carry no tags, so a line moved,
// added or dropped shifts every value after it. The category and the transport load are tested
// only once good() confirms that the items so far were all read.
bool LevelDataReader::readUnit(UnitData& unit, int tileCount)
{
    CombatUnitData& combat = unit.combat;
    unit.name = readName("name key", false);
    unit.description = readName("description key", false);
    unit.spriteName = readName("sprite name", false);
    unit.unboardIcon = readName("unboard icon", false);
    unit.hapticEffectImpact = stream.readInt32();
    unit.hapticEffectMove = stream.readInt32();
    unit.hapticEffectShoot = stream.readInt32();
    unit.hapticEffectDeath = stream.readInt32();
    unit.soundMove = readName("movement sound", true);
    unit.soundAttack = readName("attack sound", true);
    unit.soundImpact = readName("impact sound", true);
    unit.soundImpactInfantry = readName("infantry impact sound", true);
    unit.soundDeath = readName("death sound", true);
    // This string has no field, but it must be read to bring the stream to the cost.
    stream.readSizedString();
    unit.cost = stream.readInt32();
    unit.unknownNumber = stream.readInt32();
    unit.maxActionPoints = stream.readInt32();
    unit.maxFuel = stream.readInt32();
    unit.maxHealth = stream.readInt32();
    unit.fuelPerSupply = stream.readInt32();
    unit.healthDamageRatio = stream.readFloat32();
    unit.sightRange = stream.readInt32();
    unit.category = stream.readInt32();
    unit.speed = stream.readFloat32();
    unit.impactDuration = stream.readFloat32();
    unit.fortifyOffsetX = stream.readInt32();
    unit.fortifyOffsetY = stream.readInt32();
    unit.hasOwnFlag = readFlag();
    unit.flagName = readName("flag name", false);
    unit.flagOffsetX = stream.readInt32();
    unit.flagOffsetY = stream.readInt32();
    unit.isTransportable = readFlag();
    unit.canCamouflage = readFlag();
    unit.autoCamouflage = readFlag();
    unit.canFortify = readFlag();
    unit.consumesFuel = readFlag();
    unit.canOccupy = readFlag();
    unit.canCapture = readFlag();
    unit.isOccupiable = readFlag();
    unit.isCapturable = readFlag();
    unit.isATInfantry = readFlag();
    unit.unknownFlag = readFlag();
    unit.attackMode = stream.readInt32();
    unit.unknownNumber2 = stream.readInt32();
    combat.maxAmmunition = stream.readInt32();
    combat.maxAttacks = stream.readInt32();
    combat.ammoPerSupply = stream.readInt32();
    combat.damage = stream.readInt32();
    combat.damageRandomizationMax = stream.readInt32();
    combat.damageRandomizationMin = stream.readInt32();
    combat.firingRange = stream.readInt32();
    combat.minFiringRange = stream.readInt32();
    unit.maxSupplyLoad = stream.readInt32();
    unit.canSupplyGroundUnits = readFlag();
    unit.canSupplyAirplanes = readFlag();
    // Stored the other way round from the flags: 0 means direct fire, any other number means not.
    combat.hasDirectFiring = stream.readInt32() == 0;
    combat.hasAutoFire = readFlag();
    combat.attackAnimation = readName("attack animation", false);
    combat.attackAnimationOffsetX = stream.readInt32();
    combat.attackAnimationOffsetY = stream.readInt32();
    combat.attackAnimationRotation = stream.readInt32();
    combat.attackAnimationBelowObject = readFlag();
    combat.attackDurationMax = stream.readFloat32();
    combat.attackDurationMin = stream.readFloat32();
    unit.maxTransportLoad = stream.readInt32();
    if (!good()) {
        return false;
    }
    if (unit.category < 0 || unit.category >= UNIT_CATEGORY_COUNT) {
        return fail("category " + std::to_string(unit.category) + " is not a unit category");
    }
    // The interface has one unload button per carried unit, three in all.
    if (unit.maxTransportLoad > 3) {
        return fail("transport capacity " + std::to_string(unit.maxTransportLoad) + " is above 3");
    }

    const int factors = readCount("strong-against factor", 4);
    // -1 means readCount() has already failed, which good() catches below; only a length really
    // read is compared.
    if (factors >= 0 && factors != UNIT_CATEGORY_COUNT) {
        return fail("holds " + std::to_string(factors) + " strong-against factors instead of one per category (" +
                    std::to_string(UNIT_CATEGORY_COUNT) + ")");
    }
    for (int i = 0; i < factors && good(); ++i) {
        combat.strongAgainst.push_back(stream.readFloat32());
    }

    const int costs = readCount("movement cost", 8);
    if (!good()) {
        return false;
    }
    // Each cost starts as the tile category's own, then the file's pairs of tile and cost replace
    // single entries. With tile costs 1, 2, 3 and the pair (1, -1) the unit gets 1, -1, 3, so tile
    // 1 is impassable for it. Of two pairs for one tile the later counts.
    unit.movementCosts.resize(static_cast<size_t>(tileCount));
    for (int i = 0; i < tileCount; ++i) {
        unit.movementCosts[static_cast<size_t>(i)] = haveTiles ? tiles[static_cast<size_t>(i)].cost : sTileCategoryData[i].cost;
    }
    for (int i = 0; i < costs && good(); ++i) {
        const int tile = stream.readInt32();
        const int cost = stream.readInt32();
        if (good() && (tile < 0 || tile >= tileCount)) {
            return fail("movement cost for tile category " + std::to_string(tile) + " of " + std::to_string(tileCount) +
                        " loaded");
        }
        unit.movementCosts[static_cast<size_t>(tile)] = cost;
    }

    combat.impactExplosionCount = stream.readInt32();
    const int spots = readCount("impact spot", 8);
    for (int i = 0; i < spots && good(); ++i) {
        const int x = stream.readInt32();
        const int y = stream.readInt32();
        unit.impactSpots.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    unit.impactSpotCount = spots;
    unit.goldDropChance = stream.readInt32();
    // The drop amounts pass through single precision, as the unit keeps them.
    unit.goldDropMin = static_cast<int32_t>(static_cast<float>(stream.readInt32()));
    // Whole numbers up to 16777216 survive the trip through float; 16777217 comes back as
    // 16777216.
    unit.goldDropMax = static_cast<int32_t>(static_cast<float>(stream.readInt32()));
    return good();
}

bool LevelDataReader::readCampaigns()
{
    where = "CAMP";
    const int count = readCount("campaign", 32);
    campaigns.clear();
    levels.clear();
    for (int i = 0; i < count && good(); ++i) {
        where = "campaign " + std::to_string(i);
        CampaignData campaign;
        campaign.id = stream.readInt32();
        if (good() && campaign.id < 1) {
            return fail("campaign id " + std::to_string(campaign.id) + " is below 1");
        }
        campaign.unknownNumber = stream.readInt32();
        // Unlike readFlag(), 0 is the yes here: any other number leaves the campaign locked at the
        // start.
        campaign.unlockedByDefault = stream.readInt32() == 0;
        campaign.multiplayer = readFlag();
        campaign.nameMacro = readName("name key", false);
        campaign.descriptionMacro = readName("description key", false);
        campaign.imageName = readName("image name", false);
        const int levelCount = readCount("level", LEVEL_ENTRY_BYTES);
        if (good() && levelCount > MAX_CAMPAIGN_LEVELS) {
            return fail(std::to_string(levelCount) + " levels, at most " + std::to_string(MAX_CAMPAIGN_LEVELS));
        }
        if (good() && levelCount == 0 && !campaign.multiplayer) {
            return fail("a single-player campaign without levels");
        }
        for (int l = 0; l < levelCount && good(); ++l) {
            where = "campaign " + std::to_string(campaign.id) + " level " + std::to_string(l);
            // The result can be ignored: a failure is kept in failed and ends both loops through
            // good().
            readLevel(campaign, l == 0);
        }
        campaigns.push_back(std::move(campaign));
    }
    haveCampaigns = good();
    return haveCampaigns;
}

// Builds the level in a unique_ptr and hands it to levels only at the end, so each early return
// frees a half-read one. The order matters beyond the file's layout: players come before the Units
// layer, which checks owners against them, and the map size comes before the grids.
bool LevelDataReader::readLevel(CampaignData& campaign, bool firstLevel)
{
    std::unique_ptr<LevelData> level(new LevelData());
    level->campaignId = campaign.id;
    level->enabledByDefault = campaign.multiplayer || (firstLevel && campaign.unlockedByDefault);
    level->id = stream.readInt32();
    level->mapWidth = stream.readInt32();
    level->mapHeight = stream.readInt32();
    if (!good()) {
        return false;
    }
    where = "level " + std::to_string(level->id);
    const int width = level->mapWidth;
    const int height = level->mapHeight;
    if (width <= 0 || height <= 0 || width > MAX_MAP_SIDE || height > MAX_MAP_SIDE) {
        return fail("map size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                    std::to_string(MAX_MAP_SIDE));
    }

    const int players = readCount("player", 12);
    for (int i = 0; i < players && good(); ++i) {
        LevelDataPlayer player;
        const int fraction = stream.readInt32();
        player.startX = stream.readInt32();
        player.startY = stream.readInt32();
        if (good() && (fraction < PLAYER_FRACTION_NEUTRAL || fraction > PLAYER_FRACTION_SOVIET)) {
            return fail("player " + std::to_string(i) + " has faction " + std::to_string(fraction));
        }
        player.fraction = static_cast<PlayerFraction>(fraction);
        level->players.push_back(player);
    }
    if (good() && firstLevel && !campaign.multiplayer && level->players.empty()) {
        return fail("the first level of a single-player campaign has no player");
    }

    const int missions = readCount("mission", 28);
    for (int i = 0; i < missions && good(); ++i) {
        LevelDataMission mission;
        mission.a = stream.readInt32();
        // Free text, so it skips the character test of readName().
        mission.text = stream.readSizedString();
        mission.b = stream.readInt32();
        mission.flag = readFlag();
        mission.c = stream.readInt32();
        mission.d = stream.readInt32();
        const int values = readCount("mission value", 4);
        for (int v = 0; v < values && good(); ++v) {
            mission.values.push_back(stream.readInt32());
        }
        level->missions.push_back(std::move(mission));
    }

    const int rewards = readCount("reward", 24);
    for (int i = 0; i < rewards && good(); ++i) {
        LevelDataReward reward;
        for (int32_t& value : reward.values) {
            value = stream.readInt32();
        }
        level->rewards.push_back(reward);
    }

    level->nameMacro = readName("name key", false);
    level->flavorTextMacro = readName("flavour key", false);
    level->flavorTextImage = readName("flavour image", false);
    level->scriptFilename = readName("script file name", true);

    const int triggers = readCount("trigger", 32);
    for (int i = 0; i < triggers && good(); ++i) {
        const int type = stream.readInt32();
        const std::string function = readName("trigger function", false);
        int parameters[LevelDataTrigger::PARAMETER_COUNT];
        for (int& parameter : parameters) {
            parameter = stream.readInt32();
        }
        if (good() && (type < 0 || type > MAX_TRIGGER_TYPE)) {
            return fail("trigger " + std::to_string(i) + " has the unknown type " + std::to_string(type));
        }
        level->triggers.emplace_back(type, parameters[0], parameters[1], parameters[2], parameters[3], parameters[4],
                                     parameters[5], function, std::string(), false, false);
    }
    if (!good()) {
        return false;
    }

    // One int16 per cell is the least a grid layer holds; the required "Tiles" layer is one.
    if (static_cast<int64_t>(width) * height * 2 > stream.remaining()) {
        return fail("the map does not fit the bytes left");
    }
    // -1 means no mission; readLayer() overwrites the cells that a later "Tiles" layer marks.
    level->missionMap.assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), -1));
    const int layers = readCount("layer", 8);
    bool haveTilesLayer = false;
    for (int i = 0; i < layers && good(); ++i) {
        readLayer(*level, i, haveTilesLayer);
    }
    if (!good()) {
        return false;
    }
    where = "level " + std::to_string(level->id);
    // Only a "Tiles" layer gives tileIndexMap its size, and getTileIndex() relies on that size
    // once it has checked the position against the map.
    if (!haveTilesLayer) {
        return fail("the level has no \"Tiles\" layer");
    }

    const int reinforcements = readCount("reinforcement", 4);
    for (int i = 0; i < reinforcements && good(); ++i) {
        const int unitType = stream.readInt32();
        if (good() && unitType < 0) {
            return fail("reinforcement unit type " + std::to_string(unitType));
        }
        level->reinforcements.push_back(unitType);
    }
    const int flags = readCount("tutorial flag", 4);
    for (int i = 0; i < flags && good(); ++i) {
        level->tutorialFlags.push_back(stream.readInt32());
    }
    level->multiplayerMoneyMin = stream.readInt32();
    level->multiplayerMoneyMax = stream.readInt32();
    level->multiplayerMoneyDefault = stream.readInt32();
    if (!good()) {
        return false;
    }
    // Added last, so the campaign lists complete levels only, in file order, which
    // isLastLevelOfCampaign() depends on.
    campaign.levelIds.push_back(level->id);
    levels.push_back(std::move(level));
    return true;
}

// Kind 1 is a grid of int16 values, column by column with the rows counting up; any other kind is
// a list of placed sprites. The grid's name decides its use: "Tiles" and "Units" fill the level's
// own data and are not added to its layers, while other names become a TileLayer of frame names.
bool LevelDataReader::readLayer(LevelData& level, int layerIndex, bool& haveTilesLayer)
{
    where = "level " + std::to_string(level.id) + " layer " + std::to_string(layerIndex);
    const std::string name = readName("layer name", false);
    const int kind = stream.readInt32();
    if (!good()) {
        return false;
    }
    where += " '" + name + "'";
    const int width = level.mapWidth;
    const int height = level.mapHeight;
    if (kind != 1) {
        const int count = readCount("sprite", 12);
        std::unique_ptr<SpriteLayer> layer(new SpriteLayer());
        layer->setName(name);
        for (int i = 0; i < count && good(); ++i) {
            SpriteObject sprite;
            const int frameId = stream.readInt32();
            sprite.x = stream.readInt32();
            sprite.y = stream.readInt32();
            sprite.frameName = frameNameOf(name, frameId);
            layer->getSpriteData()->push_back(sprite);
        }
        if (good()) {
            level.addLayer(layer.release());
        }
        return good();
    }

    // Asked again for each grid, since the layers before it have used up bytes.
    if (static_cast<int64_t>(width) * height * 2 > stream.remaining()) {
        return fail("the grid does not fit the bytes left");
    }
    if (name == "Tiles") {
        // The first "Tiles" layer gives the categories; each further one marks a mission area, and
        // where two overlap the later layer wins. The mark is the layer's position among all
        // layers of the level in the file: a "Tiles" layer at index 4 with MISSION_TILE in a cell
        // stores 4 there.
        const bool first = !haveTilesLayer;
        if (first) {
            level.tileIndexMap.assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), 0));
        }
        for (int x = 0; x < width && good(); ++x) {
            for (int y = 0; y < height; ++y) {
                const int value = stream.readInt16();
                if (first) {
                    // The mask undoes the sign: -1 becomes 65535, which getTileType() answers with
                    // null as long as the table has no more entries than that.
                    level.tileIndexMap[static_cast<size_t>(x)][static_cast<size_t>(y)] = value & 0xffff;
                } else if (value == MISSION_TILE) {
                    level.missionMap[static_cast<size_t>(x)][static_cast<size_t>(y)] = layerIndex;
                }
            }
        }
        haveTilesLayer = true;
        return good();
    }
    if (name == "Units") {
        const int players = static_cast<int>(level.players.size());
        for (int x = 0; x < width && good(); ++x) {
            // Cells differ in length here, 2 bytes when empty and 12 with a unit, so the size
            // check above covers only the least. A short read can therefore come at any cell, and
            // good() is asked at each.
            for (int y = 0; y < height && good(); ++y) {
                const int unitType = stream.readInt16();
                if (unitType < 0) {
                    continue;
                }
                LevelDataUnit unit;
                unit.x = x;
                unit.y = y;
                unit.unitType = unitType;
                unit.player = stream.readInt16();
                unit.carriedUnitType = stream.readInt16();
                unit.unitId = stream.readInt16();
                unit.squadId = stream.readInt16();
                unit.aiState = stream.readInt16();
                if (!good()) {
                    break;
                }
                // -1 is accepted as an owner beside the level's sides: with two players -1, 0 and
                // 1 pass, and 2 is refused.
                if (unit.player < -1 || unit.player >= players) {
                    return fail("the unit at " + std::to_string(x) + "," + std::to_string(y) + " belongs to player " +
                                std::to_string(unit.player) + " of " + std::to_string(players));
                }
                if (unit.carriedUnitType < -1) {
                    return fail("the unit at " + std::to_string(x) + "," + std::to_string(y) + " carries unit type " +
                                std::to_string(unit.carriedUnitType));
                }
                level.units.push_back(unit);
            }
        }
        return good();
    }
    std::unique_ptr<TileLayer> layer(new TileLayer(width, height));
    layer->setName(name);
    for (int x = 0; x < width && good(); ++x) {
        for (int y = 0; y < height; ++y) {
            layer->setFrame(x, y, frameNameOf(name, stream.readInt16()));
        }
    }
    if (good()) {
        level.addLayer(layer.release());
    }
    return good();
}

// Publishes the staged data. The tile, unit and campaign tables are replaced only when their chunk
// was in the file, so a tile file leaves units and levels alone. The old tile array is freed
// first, which ends every pointer taken into it, and each size is set along with its array because
// lookups test an index against it.
void LevelDataReader::install()
{
    if (sAnimationStore != nullptr) {
        for (const StagedAnimation& staged : animations) {
            sAnimationStore->addAnimation(staged.name, staged.delay, staged.frames);
        }
    }
    if (haveTiles) {
        delete[] sTileCategoryData;
        sTileCategoriesSize = static_cast<int>(tiles.size());
        sTileCategoryData = new TileCategory[tiles.size()];
        std::copy(tiles.begin(), tiles.end(), sTileCategoryData);
    }
    if (haveUnits) {
        UnitData::releaseData();
        sUnitDataSize = static_cast<int>(units.size());
        sUnitData = new UnitData[units.size()];
        std::move(units.begin(), units.end(), sUnitData);
    }
    if (haveCampaigns) {
        CampaignData::releaseCampaignData();
        sCampaignDataSize = static_cast<int>(campaigns.size());
        sCampaignData = new CampaignData[campaigns.size()];
        std::move(campaigns.begin(), campaigns.end(), sCampaignData);
        for (std::unique_ptr<LevelData>& level : levels) {
            // From here levelData owns the level, and releaseLevelData() deletes it.
            LevelData::levelData.push_back(level.release());
        }
    }
}

} // namespace ashvale
