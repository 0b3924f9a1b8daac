/*
 * Tests a list of content names against a game bundle and sorts the outcome into the missing, gap,
 * omitted and skipped lines of a report. readInventory() turns the list into entries, and check()
 * hands them to a fresh Run, which loads the bundle through the game's own loaders and then picks
 * a check by the kind of each entry. Names with a placeholder are expanded from the loaded unit,
 * campaign and level data or from script texts, so loading has to come first. Text parameters and
 * the HD copies of sheets are judged after the last entry, from what the earlier checks collected.
 * Everything goes through process-wide caches, one search path and one language table, so two runs
 * must not overlap.
 */
#include "game/content/tests/ContentChecker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTDictionary.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/CustomFontTextHelper.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/script/LuaKite.h"
#include "framework/audio/OggVorbis.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/model/LevelDataTrigger.h"
#include "game/model/UnitCategory.h"
#include "game/model/UnitData.h"
#include "game/units/Player.h"
#include "game/scenes/ImagesLoader.h"
#include "game/script/ScriptManager.h"
#include "game/sound/SoundSystem.h"
#include "game/util/FileUtils.h"

namespace fs = std::filesystem;

namespace ashvale {
namespace content {

namespace {

// Also reads the Ogg files, so callers hand on the size with the data instead of relying on a
// closing zero byte.
std::string readText(const fs::path& path)
{
    return ostrevia::FileUtils::loadFile(path.string()).str();
}

// A '<' marks a placeholder, as in "T_RANK_<n>". Such a name stands for a family and must be
// expanded or skipped, not looked up as it is.
bool isPattern(const std::string& name)
{
    return name.find('<') != std::string::npos;
}

// Empty text gives false. That keeps "{}" from counting as a placeholder and "" from passing as a
// number or a function name.
bool allOf(const std::string& text, const char* characters)
{
    return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

// The upper-case set is for names picked out of Lua sources, the full set for placeholders in
// texts and for Lua identifiers.
const char* const kUpperWord = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
const char* const kWord = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// Every text between `open` and `close` that consists of `characters` only.
std::vector<std::string> enclosed(const std::string& text, const std::string& open, char close, const char* characters)
{
    std::vector<std::string> found;
    // The search resumes one character after the last opening, not after the closing mark, so a
    // stray opening does not hide a good one. In "{A{B}" the first try yields "A{B", which is
    // refused, and the second yields "B".
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t start = at + open.size();
        const size_t end = text.find(close, start);
        if (end != std::string::npos && allOf(text.substr(start, end - start), characters)) {
            found.push_back(text.substr(start, end - start));
        }
    }
    return found;
}

// Passes over blanks and tabs but not line feeds. The result may equal text.size(), so callers
// test it before they index.
size_t skipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    return at;
}

// Modules named by `require "a.b"`, `require("a.b")` or with single quotes.
std::vector<std::string> requiredModules(const std::string& text)
{
    std::vector<std::string> modules;
    for (size_t at = text.find("require"); at != std::string::npos; at = text.find("require", at + 1)) {
        // 7 is the length of "require". The parenthesis is optional in Lua when the argument is a
        // string literal, so both spellings end at the opening quote.
        size_t start = skipBlanks(text, at + 7);
        if (start < text.size() && text[start] == '(') {
            start = skipBlanks(text, start + 1);
        }
        // A name built at run time, such as require(path), has no literal to take and is passed
        // over.
        if (start >= text.size() || (text[start] != '"' && text[start] != '\'')) {
            continue;
        }
        // The closing quote must be the same character as the opening one, so the other kind may
        // occur inside the name.
        const size_t end = text.find(text[start], start + 1);
        if (end != std::string::npos) {
            modules.push_back(text.substr(start + 1, end - start - 1));
        }
    }
    return modules;
}

// Whether the script defines the global `function name(` or assigns `name = function`.
bool definesFunction(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        // A word character in front means the match is the tail of a longer name: looking for
        // "start" must not stop at "restart(". Longer names the other way, such as "startAll(",
        // fail below because 'A' is neither '(' nor '='.
        if (at > 0 && std::string(kWord).find(text[at - 1]) != std::string::npos) {
            continue;
        }
        const size_t after = skipBlanks(text, at + name.size());
        if (after >= text.size()) {
            break;
        }
        // "function " is nine characters, so the match must start at 9 or later before the text in
        // front can be compared.
        const bool declared = text[after] == '(' && at >= 9 && text.compare(at - 9, 9, "function ") == 0;
        // A comparison such as "name == x" is not taken for an assignment, as the second '=' is
        // not "function". The start of the compare can be at most text.size(), which std::string
        // accepts and treats as no match.
        const bool assigned =
            text[after] == '=' && text.compare(skipBlanks(text, after + 1), 8, "function") == 0;
        if (declared || assigned) {
            return true;
        }
    }
    return false;
}

// The number after `prefix` when the rest of `name` is digits.
bool numberAfter(const std::string& name, const std::string& prefix, int& number)
{
    // The prefix is compared first, so substr() cannot start past the end. Ten digits at most keep
    // std::stoll within range.
    if (name.compare(0, prefix.size(), prefix) != 0 || !allOf(name.substr(prefix.size()), "0123456789") ||
        name.size() - prefix.size() > 10) {
        return false;
    }
    const long long value = std::stoll(name.substr(prefix.size()));
    number = static_cast<int>(value);
    // Ten digits can still exceed an int: 4294967296 passes the length test and fails here. The
    // output has been written by then, so callers may use it only when the result is true.
    return value <= 0x7fffffff;
}

// Cell sizes (points) of the character maps; the HD copies double them.
const std::map<std::string, std::pair<int, int>> kCharacterMaps = {
    {"gfx/numbers.PNG", {6, 9}},          {"gfx/numbers4.PNG", {15, 23}},
    {"gfx/numbersOutlined.PNG", {7, 10}}, {"gfx/numbersOutlinedBig.PNG", {14, 20}},
    {"gfx/numbersBig.PNG", {34, 46}},
};
// "0"-"9" and the four separator cells after them.
constexpr unsigned kCharacterMapCells = 14;

// Kinds that are no bundle content; each is checked in the sources when the name is a plain
// literal, or listed with the reason.
const std::map<std::string, std::string> kCodeKinds = {
    {"service-id", "store, achievement and leaderboard ids live in the store catalogue and the code"},
    {"user-default", "written to the user defaults at run time"},
    {"bundle-info", "product constants of the code"},
    {"runtime-file", "written by the program at run time"},
    {"other-file", "optional, remote, platform-only or written at run time"},
    {"module-config", "framework module configuration held by the code"},
    {"embedded-image", "embedded in the code"},
    {"font-class", "font types and size classes are code constants"},
};

// The state of one pass over the inventory. An instance serves a single check() call: release()
// closes the Lua state and gives up the config, and the sets of names already seen are not
// cleared.
class Run {
public:
    Run(const std::string& bundleRoot, const std::string& sourceRoot, ContentReport& out)
        : root(bundleRoot), sourceRoot(sourceRoot), report(out)
    {
    }

    // The steps depend on each other: the bundle is loaded before anything is looked up, and the
    // caches are emptied only after the last check that holds texture pointers.
    void check(const std::vector<InventoryEntry>& entries)
    {
        loadBundle(entries);
        // Known gaps are gathered before the first check, because an entry near the top of the
        // list may expand to a name whose gap is noted further down.
        for (const InventoryEntry& entry : entries) {
            if (entry.note.compare(0, 4, "gap:") == 0) {
                knownGaps[entry.kind + " " + entry.name] = entry.note;
            }
        }
        for (const InventoryEntry& entry : entries) {
            // A gap entry is not checked on its own. It comes into play when another entry runs
            // into the same kind and name, and missing() then files the finding as a gap.
            if (entry.note.compare(0, 4, "gap:") == 0) {
                continue;
            }
            if (entry.note == "not needed" || entry.note == "never reached") {
                report.omitted.push_back(entry.kind + " " + entry.name + ": " + entry.note);
                continue;
            }
            checkEntry(entry);
        }
        // Waits for the loop to end, since both the parameters that are filled and the keys that
        // use them are gathered in whatever order the list has.
        checkTextParameters(entries);
        // Likewise needs the full frame lists that checkFrame() builds up. It switches the search
        // path to the HD folder for each sheet, so it stays clear of the other checks.
        finishSheets();
        release();
    }

private:
    // The one place where a failed check is recorded. Kind and name together decide whether it
    // counts as missing or as a known gap.
    void missing(const std::string& kind, const std::string& name, const std::string& what)
    {
        // Names the data repeats (a sprite many unit types share) are reported once.
        if (!reported.insert(kind + " " + name + ": " + what).second) {
            return;
        }
        // The reason is not part of this key: a noted gap covers whatever goes wrong with that
        // name, and the report shows the note in place of the reason.
        const auto gap = knownGaps.find(kind + " " + name);
        if (gap != knownGaps.end()) {
            report.gaps.push_back(kind + " " + name + ": " + gap->second);
        } else {
            report.missing.push_back(kind + " " + name + ": " + what);
        }
    }

    void skipped(const InventoryEntry& entry, const std::string& why)
    {
        report.skipped.push_back(entry.kind + " " + entry.name + ": " + why);
    }

    // Looks straight under the bundle root, not along the engine's search path, so HD copies must
    // be asked for with their "gfx-hd/" prefix. A folder of that name does not count.
    bool exists(const std::string& relative) const { return fs::is_regular_file(root / relative); }

    // --- loading, in the splash scene's order ---

    void loadBundle(const std::vector<InventoryEntry>& entries)
    {
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        // Lookups made under an earlier search path must not answer for this bundle, so the cached
        // entries go before the path is replaced.
        files->purgeCachedEntries();
        files->setSearchPaths({root.string() + "/"});
        // Empties the shared caches first; otherwise a frame, sound or level left by earlier use
        // in the same process could make an absent one look present.
        resetCaches();

        qvutil::LanguageParserOSXStrings parser;
        // English is the reference table: the text-key and parameter checks look their texts up in
        // it.
        qvutil::Language::setup(&parser, "l10n", qvutil::Locale("en", "US"));
        // resetCaches() has just purged the sound system. Asking for the instance creates it anew
        // under the bundle's search path, ready for checkSound() to query its registered names.
        SoundSystem::sharedInstance();
        // Sheets come before the data files because loading level.dat resolves sprite frames,
        // which must be in the frame cache by then.
        loadSheets();
        for (const InventoryEntry& entry : entries) {
            if (entry.kind == "data-file" && !isPattern(entry.name) && exists(entry.name)) {
                // The result is kept for checkDataFile(), so each file is loaded here and not
                // again when its entry is checked. Files load in the order the list names them.
                dataLoaded[entry.name] = LevelData::loadDataFile(entry.name);
            }
        }
        if (exists("config.plist")) {
            config = kite::KTDictionary::createWithContentsOfFile("config.plist");
            if (config != nullptr) {
                // The run keeps the dictionary across many engine calls, so it takes its own
                // reference; release() gives it back.
                config->retain();
            }
        }
        // This state holds the standard libraries and the game's bindings. Scripts are compiled in
        // it but not run, so the globals that checkLuaApi() finds come from these registrations.
        scripts = luaL_newstate();
        luaL_openlibs(scripts);
        tolua_Kite_open(scripts);
        tolua_Loader(scripts);
    }

    void loadSheets()
    {
        // Only the standard set is loaded into the shared caches. The HD copies are loaded one at
        // a time in hdSheetLacks(), because their frames have the same names.
        const GraphicsSet set = GRAPHICS_SET_STANDARD;
        for (const auto& sheet : ImagesLoader::getMissionImages(set)) {
            sheetGroups[sheet.first] = "mission";
        }
        for (const auto& sheet : ImagesLoader::getGameImages(set)) {
            // Assignment overwrites, so a sheet in both the mission and the game list ends up as
            // "game".
            sheetGroups[sheet.first] = "game";
        }
        for (const auto& sheet : ImagesLoader::getAllImages(set)) {
            // emplace() leaves an existing group alone: a sheet already marked "mission" or "game"
            // stays so, and "always" is left for sheets in neither list. The group is noted even
            // when the image is absent, so checkSheet() can tell an absent file from a sheet no
            // scene loads.
            sheetGroups.emplace(sheet.first, "always");
            const std::string image = sheet.first + ".png";
            if (!exists(image)) {
                continue;
            }
            // The default pixel format is global. It is set to the sheet's own format for this one
            // image and put back to RGBA8888 at once, so that images loaded later are not
            // affected.
            kite::KTTexture2D::setDefaultAlphaPixelFormat(sheet.second);
            kite::KTTexture2D* texture = kite::KTTextureCache::sharedTextureCache()->addImage(image.c_str());
            kite::KTTexture2D::setDefaultAlphaPixelFormat(kite::kKTTexture2DPixelFormat_RGBA8888);
            if (texture != nullptr && qvutil::SpriteSheetParser::loadSpriteSheet(sheet.first.c_str(), texture, 0)) {
                // Links a texture back to its sheet, which is how checkFrame() learns the sheet a
                // frame came from. Sheets whose description does not load are left out.
                sheetTextures[texture] = sheet.first;
            }
        }
    }

    // Called before loading and again at the end, so the run neither starts from older content nor
    // leaves this bundle's content in the shared caches.
    void resetCaches()
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        kite::KTTextureCache::sharedTextureCache()->removeAllTextures();
        kite::KTAnimationCache::purgeSharedAnimationCache();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        SoundSystem::purgeInstance();
    }

    // After this the pointers in sheetTextures are no longer valid, since the texture cache that
    // held them has been emptied.
    void release()
    {
        if (config != nullptr) {
            config->release();
        }
        lua_close(scripts);
        resetCaches();
    }

    // --- per kind ---

    void checkEntry(const InventoryEntry& entry)
    {
        const std::string& kind = entry.kind;
        const std::string& name = entry.name;
        if (kind == "sprite-sheet") {
            checkSheet(entry);
        } else if (kind == "sprite-frame") {
            // A frame listed by name passes its note on, as the note may say which loading group
            // it belongs to. Frames reached through a pattern are checked with an empty note.
            checkFrame(name, entry.note, kind);
        } else if (kind == "sprite-frame-pattern") {
            expandFrames(entry);
        } else if (kind == "image-file") {
            checkImage(entry);
        } else if (kind == "animation") {
            checkAnimation(name, kind);
        } else if (kind == "animation-pattern") {
            expandAnimations(entry);
        } else if (kind == "sound-effect" || kind == "music" || kind == "jingle") {
            // The flag says whether the sound must be registered. Sound effects and names starting
            // with "jingle_" must be; other music is streamed by file name and needs just its
            // file.
            checkSound(name, kind, kind == "sound-effect" || name.compare(0, 7, "jingle_") == 0);
        } else if (kind == "sound-pattern") {
            expandSounds(entry);
        } else if (kind == "font-file") {
            // An absolute path: a relative one would fall back to the executable's own bundle.
            const std::string path = (root / name).string();
            // The existence test comes first, so the rasterizer is not asked about a file the
            // bundle lacks.
            if (!exists(name) || kite::CustomFontTextHelper::customFontWithName(path.c_str(), 12) == nullptr) {
                missing(kind, name, "no font file the text rasterizer opens");
            }
        } else if (kind == "font-family") {
            if (kite::CustomFontTextHelper::platformFontWithName(name.c_str(), 12) == nullptr) {
                missing(kind, name, "the text rasterizer resolves no font for the family");
            }
        } else if (kind == "string-table") {
            // The pattern entry compares the tables of the other languages in content; a plain
            // name is tested for presence alone.
            if (isPattern(name)) {
                checkLanguageTables(entry);
            } else if (!exists(name)) {
                missing(kind, name, "no such file in the bundle");
            }
        } else if (kind == "text-key") {
            checkTextKey(name, kind);
        } else if (kind == "text-key-pattern") {
            expandTextKeys(entry);
        } else if (kind == "text-parameter") {
            // Nothing is judged yet: the name joins the set that checkTextParameters() consults at
            // the end.
            parameters.insert(name);
        } else if (kind == "config-key") {
            checkConfigKey(entry);
        } else if (kind == "data-file") {
            checkDataFile(entry);
        } else if (kind == "data-chunk") {
            skipped(entry, "the level-data loader checks the chunks when the data files load");
        } else if (kind == "fixed-id") {
            checkFixedId(entry);
        } else if (kind == "lua-file") {
            expandLuaFiles(entry);
        } else if (kind == "lua-function") {
            expandLuaFunctions(entry);
        } else if (kind == "lua-api") {
            checkLuaApi(entry);
        } else if (kCodeKinds.count(kind) != 0) {
            checkInSources(entry);
        } else {
            // A misspelt or new kind counts as missing, so it cannot slip through unchecked.
            missing(kind, name, "unknown kind");
        }
    }

    // HD copies are judged after the frames: they must give every listed frame that the
    // standard sheet gives.
    void checkSheet(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        if (isPattern(name)) {
            skipped(entry, "the sheet form; every named sheet is checked");
            return;
        }
        // One description is enough, in whichever of the three formats.
        const std::string descriptions[] = {".atlas", ".xml", ".plist"};
        bool complete = true;
        // The bundle root and the HD folder are tested apart, so one sheet can be reported for
        // each of them.
        for (const std::string folder : {"", "gfx-hd/"}) {
            const std::string base = folder + name;
            const bool described = std::any_of(std::begin(descriptions), std::end(descriptions),
                                               [&](const std::string& ending) { return exists(base + ending); });
            if (!exists(base + ".png") || !described) {
                missing(entry.kind, name,
                        "no texture and description in " + (folder.empty() ? "the bundle root" : folder));
                complete = false;
            }
        }
        // sheetGroups was filled from the lists the scenes load. A sheet can be complete on disk
        // and still fail here because no list names it.
        if (sheetGroups.count(name) == 0) {
            missing(entry.kind, name, "no loading scene loads it");
        } else if (complete) {
            // Only sheets complete in both folders and known to a loading scene go on to the frame
            // comparison, so an absent file is not reported again frame by frame.
            pendingSheets.push_back(name);
        }
    }

    void finishSheets()
    {
        for (const std::string& name : pendingSheets) {
            // sheetFrames holds just the frames the inventory led to. A sheet from which no listed
            // frame came has an empty list and adds no finding.
            for (const std::string& frame : hdSheetLacks(name, sheetFrames[name])) {
                missing("sprite-sheet", name, "its HD copy lacks the frame " + frame);
            }
        }
    }

    // The frames of `frames` that the HD copy of the sheet does not give.
    std::vector<std::string> hdSheetLacks(const std::string& name, const std::vector<std::string>& frames)
    {
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        files->purgeCachedEntries();
        // With the HD folder in front, the description found for a plain name like "gfx/tileset"
        // is the HD one. The root stays as the second choice.
        files->setSearchPaths({root.string() + "/gfx-hd/", root.string() + "/"});
        // A frame cache of its own keeps the HD frames apart from the standard ones in the shared
        // cache. Otherwise a frame the HD sheet lacks would be found in its standard form and
        // pass.
        kite::KTSpriteFrameCache* cache = new kite::KTSpriteFrameCache();
        cache->init();
        kite::KTTextureCache* textures = kite::KTTextureCache::sharedTextureCache();
        // The full path names the HD image itself, independent of the search path and of the
        // standard image already loaded under its short name.
        kite::KTTexture2D* texture = textures->addImage((root / "gfx-hd" / (name + ".png")).string().c_str());
        std::vector<std::string> lacking;
        if (texture != nullptr) {
            qvutil::SpriteSheetParser::loadSpriteSheet(name.c_str(), texture, cache, 0);
        }
        for (const std::string& frame : frames) {
            // When the texture does not load, every frame asked for counts as lacking.
            if (texture == nullptr || cache->spriteFrameByName(frame.c_str()) == nullptr) {
                lacking.push_back(frame);
            }
        }
        cache->release();
        if (texture != nullptr) {
            // The HD texture is needed for this comparison alone, so it is dropped before the next
            // sheet is loaded.
            textures->removeTexture(texture);
        }
        // Puts the plain search path back, again purging first so that no HD location stays cached
        // under a standard name.
        files->purgeCachedEntries();
        files->setSearchPaths({root.string() + "/"});
        return lacking;
    }

    void checkFrame(const std::string& name, const std::string& note, const std::string& kind)
    {
        kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* frame = frames->spriteFrameByName(name.c_str());
        if (frame == nullptr) {
            missing(kind, name, "in no sheet");
            return;
        }
        const auto sheet = sheetTextures.find(frame->getTexture());
        // The frame exists, but its texture is not one that loadSheets() recorded, so there is no
        // sheet or group to hold it against.
        if (sheet == sheetTextures.end()) {
            return;
        }
        // Collected for the HD comparison in finishSheets(). A frame reached twice is listed
        // twice, which missing() evens out later.
        sheetFrames[sheet->second].push_back(name);
        checkBatchTexture(name, kind, frame->getTexture(), sheet->second);
        // Only notes of the form "group <name>" ask for the group test; a frame with another note,
        // or none, is done here.
        if (note.compare(0, 6, "group ") != 0) {
            return;
        }
        const std::string allowed = note.substr(6);
        const std::string group = sheetGroups[sheet->second];
        // A sheet that is always loaded suits every frame. A note "group mission" therefore
        // accepts "mission" and "always" but refuses a sheet of the "game" group, while "group
        // always" accepts "always" alone.
        if (group != "always" && group != allowed) {
            missing(kind, name, "lives in " + sheet->second + " (" + group + " group), belongs to the " + allowed +
                                    (allowed == "always" ? "-loaded" : " or always-loaded") + " group");
        }
    }

    // Frames drawn by one batch node must share its texture: the tile markers share the texture
    // of "TileSelectionPath", the map border pieces (TinyPiece among them) that of the tile set.
    void checkBatchTexture(const std::string& name, const std::string& kind, kite::KTTexture2D* texture,
                           const std::string& sheet)
    {
        if (name.compare(0, 13, "TileSelection") == 0) {
            kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
            kite::KTSpriteFrame* path = frames->spriteFrameByName("TileSelectionPath");
            // Textures are compared by pointer, as one batch node draws from one texture object.
            // If TileSelectionPath itself is in no sheet, nothing is reported here.
            if (path != nullptr && path->getTexture() != texture) {
                missing(kind, name, "not on the texture of TileSelectionPath");
            }
        } else if ((name.compare(0, 6, "Border") == 0 || name == "TinyPiece") && sheet != "gfx/tileset") {
            missing(kind, name, "a map border piece outside gfx/tileset");
        }
    }

    // Turns a pattern into real names taken from the loaded data and sends each through
    // checkFrame(). Optional names left empty in the data are passed over.
    void expandFrames(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        if (name == "<unit sprite>") {
            forEachUnit([&](const UnitData& unit) {
                if (!unit.spriteName.empty()) {
                    checkFrame(unit.spriteName, "", entry.kind);
                }
            });
        } else if (name == "<unit sprite> Shadow" || name == "propellerStill <unit sprite>") {
            forEachUnit([&](const UnitData& unit) {
                // Only aircraft have these extra frames. A unit sprite "Bomber" would need "Bomber
                // Shadow" for the first pattern and "propellerStill Bomber" for the second; the
                // leading '<' tells the two patterns apart.
                if (unit.category == UNIT_CATEGORY_AIRPLANES && !unit.spriteName.empty()) {
                    checkFrame(name[0] == '<' ? unit.spriteName + " Shadow" : "propellerStill " + unit.spriteName, "",
                               entry.kind);
                }
            });
        } else if (name == "<campaign image frame>") {
            for (int i = 0; i < sCampaignDataSize; ++i) {
                if (!sCampaignData[i].imageName.empty()) {
                    checkFrame(sCampaignData[i].imageName, "", entry.kind);
                }
            }
        } else if (name == "<level flavour image frame>") {
            for (const LevelData* level : LevelData::levelData) {
                if (!level->getFlavorTextImage().empty()) {
                    checkFrame(level->getFlavorTextImage(), "", entry.kind);
                }
            }
        } else if (name == "<unit type icon>") {
            forEachUnit([&](const UnitData& unit) {
                if (!unit.unboardIcon.empty()) {
                    checkFrame(unit.unboardIcon, "", entry.kind);
                }
            });
        } else if (name == "<terrain and decoration frames>") {
            skipped(entry, "the level-data loader resolves every SSHT frame when level.dat loads");
        } else {
            skipped(entry, "expanded in the list, optional, or data of a module we do not build");
        }
    }

    void checkImage(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        // The entry needs a concrete name with an extension before there is a file to look for.
        if (isPattern(name) || name.find('.') == std::string::npos) {
            skipped(entry, "no file name");
            return;
        }
        for (const std::string folder : {"", "gfx-hd/"}) {
            // Only images under "gfx/" are expected to have an HD copy; for others the second turn
            // of the loop does nothing.
            if (!folder.empty() && name.compare(0, 4, "gfx/") != 0) {
                continue;
            }
            if (!exists(folder + name)) {
                missing(entry.kind, name, "no such file in " + (folder.empty() ? "the bundle root" : folder));
                continue;
            }
            const auto map = kCharacterMaps.find(name);
            if (map == kCharacterMaps.end()) {
                continue;
            }
            // HD cells are twice as large. For gfx/numbers.PNG the standard cell is 6x9 pixels and
            // the HD cell 12x18.
            const int scale = folder.empty() ? 1 : 2;
            kite::KTTexture2D* texture =
                kite::KTTextureCache::sharedTextureCache()->addImage((root / (folder + name)).string().c_str());
            const unsigned cellWidth = static_cast<unsigned>(map->second.first * scale);
            const unsigned cellHeight = static_cast<unsigned>(map->second.second * scale);
            const unsigned width = texture == nullptr ? 0 : texture->getPixelsWide();
            // The image must be exactly one row high and a whole number of cells wide, with at
            // least 14 of them. gfx/numbers.PNG thus needs height 9 and width 84 or more in steps
            // of 6, its HD copy height 18 and width 168 or more in steps of 12. The null test
            // stands first because the height is read from the texture.
            if (texture == nullptr || texture->getPixelsHigh() != cellHeight || width % cellWidth != 0 ||
                width / cellWidth < kCharacterMapCells) {
                missing(entry.kind, folder + name, "not a row of " + std::to_string(kCharacterMapCells) + " cells of " +
                                                        std::to_string(cellWidth) + "x" + std::to_string(cellHeight) +
                                                        " pixels");
            }
        }
    }

    void checkAnimation(const std::string& name, const std::string& kind)
    {
        // The shared animation cache was purged at the start of the run, so what it holds now came
        // in while this bundle was loaded.
        if (kite::KTAnimationCache::sharedAnimationCache()->animationByName(name.c_str()) == nullptr) {
            missing(kind, name, "not in the animation data");
        }
    }

    void expandAnimations(const InventoryEntry& entry)
    {
        if (entry.name == "<attack animation>") {
            forEachUnit([&](const UnitData& unit) {
                if (!unit.combat.attackAnimation.empty()) {
                    checkAnimation(unit.combat.attackAnimation, entry.kind);
                }
            });
        } else if (entry.name == "Propeller-<unit sprite>") {
            forEachUnit([&](const UnitData& unit) {
                if (unit.category == UNIT_CATEGORY_AIRPLANES) {
                    checkAnimation("Propeller-" + unit.spriteName, entry.kind);
                }
            });
        } else if (entry.name == "Flag-<faction>") {
            // Each faction identifier needs its "Flag-" animation. Units that carry their own flag
            // name a further animation in full, without that prefix.
            for (const char* faction : PLAYER_FRACTION_IDENTIFIERS) {
                checkAnimation(std::string("Flag-") + faction, entry.kind);
            }
            forEachUnit([&](const UnitData& unit) {
                if (unit.hasOwnFlag && !unit.flagName.empty()) {
                    checkAnimation(unit.flagName, entry.kind);
                }
            });
        } else {
            skipped(entry, "expanded in the list");
        }
    }

    // Effects are played through the names the sound system registers; music and atmosphere
    // tracks are streamed by file name.
    void checkSound(const std::string& name, const std::string& kind, bool effect = true)
    {
        // The name alone is the key, so the first entry to mention a sound decides under which
        // kind it is reported and whether registration is required.
        if (!checkedSounds.insert(name).second) {
            return;
        }
        // There is no return here: an unregistered effect still has its file checked, so both
        // faults can show in one run.
        if (effect && !SoundSystem::sharedInstance()->isRegistered(name.c_str())) {
            missing(kind, name, "not registered by the sound system");
        }
        const std::string file = "sounds/" + name + ".ogg";
        if (!exists(file)) {
            missing(kind, name, "no " + file);
            return;
        }
        const std::string bytes = readText(root / file);
        qvinternal::DecodedSound decoded;
        // The whole file is decoded, not just its header, so damage further in is found as well.
        if (!qvinternal::decodeOggWhole(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<long>(bytes.size()), file, &decoded)) {
            missing(kind, name, file + " does not decode");
        }
        // The sample buffer belongs to the caller. Only the success of decoding matters here, so
        // it is freed at once.
        delete[] decoded.samples;
    }

    void expandSounds(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        if (name == "<unit type sounds>") {
            forEachUnit([&](const UnitData& unit) {
                // The list holds pointers to the unit's own strings, which avoids copying five of
                // them for each unit.
                for (const std::string* sound : {&unit.soundMove, &unit.soundAttack, &unit.soundImpact,
                                                 &unit.soundImpactInfantry, &unit.soundDeath}) {
                    if (!sound->empty()) {
                        checkSound(*sound, entry.kind);
                    }
                }
            });
        } else if (name == "atmo_music_<n>") {
            for (int n : {1, 2}) {
                // The atmosphere tracks are streamed, so registration is not asked for.
                checkSound("atmo_music_" + std::to_string(n), entry.kind, false);
            }
        } else if (name == "sfx_button_big_<n>" || name == "sfx_button_small_<n>") {
            // Cuts off the three characters "<n>": "sfx_button_big_<n>" becomes "sfx_button_big_",
            // to which 1 to 3 are added. The small buttons have just 1 and 2.
            const std::string base = name.substr(0, name.size() - 3);
            for (int n = 1; n <= (name == "sfx_button_big_<n>" ? 3 : 2); ++n) {
                checkSound(base + std::to_string(n), entry.kind);
            }
        } else {
            skipped(entry, "every registered sound is checked under sounds/ as an Ogg Vorbis file");
        }
    }

    // The table of `language` as the game loads it, key to text.
    std::map<std::string, std::string> loadTable(const std::string& language)
    {
        qvutil::LanguageParserOSXStrings parser;
        // This replaces the table of the whole process, not a private copy. Whoever loads another
        // language has to load English again before the text checks go on.
        qvutil::Language::setup(&parser, "l10n", qvutil::Locale(language, ""));
        std::map<std::string, std::string> table;
        for (const std::string& key : qvutil::Language::getKeys()) {
            table[key] = qvutil::Language::getString(key);
        }
        return table;
    }

    // Every other language's table holds exactly the keys of the English one, each with text and
    // with the same placeholders: a missing key would show as the key itself, a lost placeholder
    // as a gap in the sentence.
    void checkLanguageTables(const InventoryEntry& entry)
    {
        const std::map<std::string, std::string> english = loadTable("en");
        std::vector<std::string> languages;
        std::error_code error;
        // With the error code, an absent l10n folder gives an empty loop instead of an exception,
        // and the entry ends up as skipped.
        for (const fs::directory_entry& file : fs::directory_iterator(root / "l10n", error)) {
            const fs::path path = file.path();
            if (path.extension() == ".strings" && path.stem() != "en") {
                languages.push_back(path.stem().string());
            }
        }
        // Directory order is unspecified; sorting keeps the report the same from one machine to
        // the next.
        std::sort(languages.begin(), languages.end());
        for (const std::string& language : languages) {
            const std::string table = "l10n/" + language + ".strings";
            const std::map<std::string, std::string> texts = loadTable(language);
            // A table the parser cannot read falls back to English without a word.
            if (texts == english) {
                missing(entry.kind, table, "not read: the game shows English instead");
                continue;
            }
            for (const auto& text : english) {
                const auto found = texts.find(text.first);
                if (found == texts.end()) {
                    missing(entry.kind, table, "no entry for " + text.first);
                } else if (found->second.empty()) {
                    missing(entry.kind, table, "empty text for " + text.first);
                } else if (placeholders(found->second) != placeholders(text.second)) {
                    missing(entry.kind, table, "placeholders of " + text.first + " differ from English");
                }
            }
            // The first loop goes through the English keys and cannot see extra ones, so the other
            // direction needs its own pass.
            for (const auto& text : texts) {
                if (english.count(text.first) == 0) {
                    missing(entry.kind, table, "key " + text.first + " is not in l10n/en.strings");
                }
            }
        }
        if (languages.empty()) {
            skipped(entry, "no table besides l10n/en.strings");
        }
        // The checks after this one read the English table.
        loadTable("en");
    }

    // A multiset ignores order but counts repeats: a translation may turn "{A} beats {B}" around,
    // but using {A} once where English has it twice is a difference.
    static std::multiset<std::string> placeholders(const std::string& text)
    {
        const std::vector<std::string> names = enclosed(text, "{", '}', kWord);
        return std::multiset<std::string>(names.begin(), names.end());
    }

    void checkTextKey(const std::string& key, const std::string& kind)
    {
        // The lookup answers with the key itself when there is no entry, so an entry whose text
        // equals its key counts as missing too.
        if (qvutil::Language::getString(key) == key) {
            missing(kind, key, "no entry in l10n/en.strings");
        } else {
            // Only keys with a text are kept for the parameter check, so an absent key is not
            // examined a second time.
            checkedKeys.insert(key);
        }
    }

    void expandTextKeys(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        if (name == "T_RANK_<n>") {
            for (int n = 0; n <= 6; ++n) {
                checkTextKey("T_RANK_" + std::to_string(n), entry.kind);
            }
        } else if (name == "T_LOADING_HINT_<nn>") {
            checkTextKey("T_LOADING_HINT_01", entry.kind);
        } else if (name == "T_XPERIA_REWARDS_POPUP_TEXT_<nn>" || name == "<reward text key>_01 / _02") {
            for (const char* suffix : {"_01", "_02"}) {
                checkTextKey(std::string("T_XPERIA_REWARDS_POPUP_TEXT") + suffix, entry.kind);
            }
        } else if (name == "<unit type name key>" || name == "<unit type description key>") {
            const bool names = name == "<unit type name key>";
            forEachUnit([&](const UnitData& unit) {
                // Both patterns share this loop and differ in the field read. Units without a name
                // or description key are passed over.
                const std::string& key = names ? unit.name : unit.description;
                if (!key.empty()) {
                    checkTextKey(key, entry.kind);
                }
            });
        } else if (name == "<campaign name / description key>") {
            for (int i = 0; i < sCampaignDataSize; ++i) {
                checkTextKey(sCampaignData[i].nameMacro, entry.kind);
                checkTextKey(sCampaignData[i].descriptionMacro, entry.kind);
            }
        } else if (name == "<level name / flavour key>") {
            for (const LevelData* level : LevelData::levelData) {
                // Every level must have a name key with a text, whereas the flavour text is
                // optional and tested only when a key is given.
                checkTextKey(level->getNameMacro(), entry.kind);
                if (!level->getFlavorTextMacro().empty()) {
                    checkTextKey(level->getFlavorTextMacro(), entry.kind);
                }
            }
        } else if (name == "<mission script text keys>") {
            for (const std::string& script : missionScripts()) {
                const std::string source = readText(root / script);
                // The opening mark includes the prefix, so the text found lacks it and it is put
                // back for the lookup: the literal "T_INTRO" is found as "INTRO" and checked as
                // "T_INTRO".
                for (const std::string& key : enclosed(source, "\"T_", '"', kUpperWord)) {
                    checkTextKey("T_" + key, entry.kind);
                }
                // A script fills the parameters of its mission texts itself.
                for (const std::string& parameter : enclosed(source, "addMissionTextParameter(\"", '"', kUpperWord)) {
                    parameters.insert(parameter);
                }
            }
        } else {
            skipped(entry, "no expansion known");
        }
    }

    // Every {NAME} in the texts checked must be a parameter some caller fills.
    void checkTextParameters(const std::vector<InventoryEntry>& entries)
    {
        // Without any listed parameter there is nothing to measure against, and each placeholder
        // would be reported, so an inventory that leaves the kind out skips this check.
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [](const InventoryEntry& entry) { return entry.kind == "text-parameter"; });
        if (!listed) {
            return;
        }
        for (const std::string& key : checkedKeys) {
            // Collected keys are looked up in the English table, which checkLanguageTables()
            // therefore reloads when it is done.
            for (const std::string& parameter : enclosed(qvutil::Language::getString(key), "{", '}', kWord)) {
                if (parameters.count(parameter) == 0) {
                    missing("text-parameter", "{" + parameter + "}", "in " + key + " is no parameter a caller fills");
                }
            }
        }
    }

    void checkConfigKey(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        if (name.find(' ') != std::string::npos) {
            skipped(entry, "remote copy of config.plist, fetched at run time");
            return;
        }
        if (name == "config.plist") {
            if (config == nullptr) {
                missing(entry.kind, name, "no property-list dictionary in the bundle root");
            }
            return;
        }
        // "a/b" means key b inside the dictionary a. Without a slash, substr() takes the whole
        // name. Only the first slash splits; a later one would be part of the inner key.
        const size_t slash = name.find('/');
        kite::KTObject* value = config != nullptr ? config->objectForKey(name.substr(0, slash)) : nullptr;
        if (value != nullptr && slash != std::string::npos) {
            // The outer value may be something other than a dictionary. The cast then gives null
            // and the key is reported as missing.
            kite::KTDictionary* inner = dynamic_cast<kite::KTDictionary*>(value);
            value = inner != nullptr ? inner->objectForKey(name.substr(slash + 1)) : nullptr;
        }
        if (value == nullptr) {
            missing(entry.kind, name, "not in config.plist");
        }
    }

    void checkDataFile(const InventoryEntry& entry)
    {
        if (!exists(entry.name)) {
            missing(entry.kind, entry.name, "no such file in the bundle");
        } else if (!dataLoaded[entry.name]) {
            missing(entry.kind, entry.name, "the level-data loader refuses it");
        }
    }

    void checkFixedId(const InventoryEntry& entry)
    {
        const std::string& name = entry.name;
        int id = 0;
        std::istringstream words(name);
        std::string word;
        int faction = -1;
        std::string factionName;
        if (numberAfter(name, "campaign id ", id)) {
            const bool found = CampaignData::getCampaignDataById(id) != nullptr;
            // Id 0 works the other way round from the rest: it is reserved, so finding a campaign
            // under it is the fault, while any other listed id must exist.
            if (id == 0 && found) {
                missing(entry.kind, name, "reserved for the cross-promotion box, used by a campaign");
            } else if (id != 0 && !found) {
                missing(entry.kind, name, "no such campaign in data/level.dat");
            }
        } else if (numberAfter(name, "map id ", id)) {
            if (LevelData::getLevelDataById(id) == nullptr) {
                missing(entry.kind, name, "no such level in data/level.dat");
            }
        } else if (words >> word >> faction >> factionName && word == "faction" && faction >= 0 && faction <= 2) {
            if (PLAYER_FRACTION_IDENTIFIERS[faction] != factionName) {
                missing(entry.kind, name, "the code names the faction differently");
            }
        } else {
            skipped(entry, "a code constant");
        }
    }

    // The script file names the levels give, as bundle paths.
    std::vector<std::string> levelScripts() const
    {
        // The set drops repeats, as several levels may share a script, and gives the names in
        // sorted order.
        std::set<std::string> names;
        for (const LevelData* level : LevelData::levelData) {
            if (!level->getScriptFilename().empty()) {
                names.insert(scriptPath(level->getScriptFilename()));
            }
        }
        return {names.begin(), names.end()};
    }

    // The level scripts and the modules they require that are in the bundle: a module (the mission
    // library) may fill the parameters of its levels' texts.
    std::vector<std::string> missionScripts() const
    {
        std::set<std::string> names;
        for (const std::string& script : levelScripts()) {
            names.insert(script);
            for (std::string module : requiredModules(readText(root / script))) {
                // Lua separates module folders with dots: "missions.common" is looked for as
                // "missions/common.lua".
                std::replace(module.begin(), module.end(), '.', '/');
                if (exists(module + ".lua")) {
                    names.insert(module + ".lua");
                }
            }
        }
        return {names.begin(), names.end()};
    }

    // Levels may give the script with or without its folder: "m01.lua" becomes "lua/m01.lua", and
    // a name already starting with "lua/" stays as it is.
    static std::string scriptPath(const std::string& name)
    {
        return name.compare(0, 4, "lua/") == 0 ? name : "lua/" + name;
    }

    void expandLuaFiles(const InventoryEntry& entry)
    {
        if (entry.name == "lua/<level script file name>") {
            for (const std::string& script : levelScripts()) {
                if (!exists(script)) {
                    missing(entry.kind, script, "named by a level, not in the bundle");
                    continue;
                }
                const std::string text = readText(root / script);
                // This compiles the script without running it, so it has no side effects and
                // faults that arise only at run time are not found. On failure the message lies on
                // top of the stack.
                if (luaL_loadbuffer(scripts, text.data(), text.size(), script.c_str()) != 0) {
                    missing(entry.kind, script, std::string("does not compile: ") + lua_tostring(scripts, -1));
                }
                // Drops the compiled chunk or the error message, so the stack stays level from one
                // script to the next.
                lua_settop(scripts, 0);
            }
        } else if (entry.name.compare(0, 8, "<module>") == 0) {
            for (const std::string& script : levelScripts()) {
                for (std::string module : requiredModules(readText(root / script))) {
                    std::replace(module.begin(), module.end(), '.', '/');
                    const bool present = exists(module + ".lua") || exists(module + ".luac");
                    // A module is noted only when it is absent, so the report names it once, with
                    // the first script that requires it.
                    if (!present && reportedModules.insert(module).second) {
                        missing(entry.kind, module + ".lua", "required by " + script + ", not in the bundle");
                    }
                }
            }
        } else {
            skipped(entry, "no expansion known");
        }
    }

    void expandLuaFunctions(const InventoryEntry& entry)
    {
        if (entry.name != "<level trigger function>") {
            skipped(entry, "optional or defined by the scripts themselves");
            return;
        }
        for (const LevelData* level : LevelData::levelData) {
            const std::string script = scriptPath(level->getScriptFilename());
            // Levels without a script or without its file are passed over here; absent script
            // files are the business of expandLuaFiles().
            if (level->getScriptFilename().empty() || !exists(script)) {
                continue;
            }
            const std::string text = readText(root / script);
            for (const LevelDataTrigger& trigger : level->getTriggerData()) {
                // The text of the level's own script is searched. A function that exists only in a
                // module it requires does not count as defined.
                if (!definesFunction(text, trigger.functionName)) {
                    missing(entry.kind, trigger.functionName, "named by a trigger of level " +
                                                                  std::to_string(level->getId()) + ", not defined in " +
                                                                  script);
                }
            }
        }
    }

    void checkLuaApi(const InventoryEntry& entry)
    {
        const size_t dot = entry.name.find('.');
        const std::string type = entry.name.substr(0, dot);
        // A name without a dot leaves the function empty. allOf() then refuses it and the entry is
        // skipped.
        const std::string function = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
        if ((type != "ScriptManager" && type != "Unit") || !allOf(function, kWord)) {
            skipped(entry, "engine bindings and event names, not called by the mission scripts");
            return;
        }
        lua_getglobal(scripts, type.c_str());
        const bool table = lua_istable(scripts, -1);
        if (table) {
            lua_pushstring(scripts, function.c_str());
            // The raw lookup ignores metatables, so the function must sit in the type's own table
            // and is not found through a base type. It replaces the pushed key with the value,
            // which is then on top.
            lua_rawget(scripts, -2);
        }
        const bool registered = table && lua_isfunction(scripts, -1);
        // Clears whatever was pushed, one value or two depending on the branch above.
        lua_settop(scripts, 0);
        if (!registered) {
            missing(entry.kind, entry.name, "not registered in the script interface");
        }
    }

    void checkInSources(const InventoryEntry& entry)
    {
        // A product constant is written "NAME value": the code holds the value.
        std::string name = entry.name;
        const size_t blank = name.rfind(' ');
        // Applies when there is exactly one blank, that is, when the first and the last one
        // coincide: "NAME 42" is searched for as "42". With more blanks the name stays whole and
        // is skipped below.
        if (entry.kind == "bundle-info" && blank != std::string::npos && name.find(' ') == blank) {
            name = name.substr(blank + 1);
        }
        name.erase(0, name.find_first_not_of(' '));
        // Platform property-list keys and the files of remote or dummy services have no Linux
        // counterpart in the sources.
        const bool platformOnly = name.compare(0, 8, "CFBundle") == 0 || name.compare(0, 5, "Apple") == 0 ||
                                  entry.kind == "other-file";
        if (isPattern(name) || name.find(' ') != std::string::npos || platformOnly) {
            skipped(entry, kCodeKinds.at(entry.kind));
            return;
        }
        // Reading the whole source tree is slow, so it happens for the first entry that needs it
        // and the text is kept for the rest of the run.
        if (sourceText.empty()) {
            for (const char* folder : {"engine", "framework", "game", "content"}) {
                if (!fs::is_directory(sourceRoot / folder)) {
                    continue;
                }
                for (const auto& file : fs::recursive_directory_iterator(sourceRoot / folder)) {
                    const std::string path = file.path().string();
                    // Tests and the inventory are left out because they mention the names
                    // themselves. With them in the text, each name could be found in its own
                    // listing.
                    if (file.is_regular_file() && path.find("/tests/") == std::string::npos &&
                        file.path().filename() != "inventory.list") {
                        sourceText += readText(file.path());
                    }
                }
            }
        }
        // A plain substring search: the name also counts as held when it is part of a longer word
        // or stands in a comment.
        if (sourceText.find(name) == std::string::npos) {
            missing(entry.kind, entry.name, "held nowhere in the code or the content sources");
        }
    }

    // Visits units in table order and filters nothing; empty names and the unit category are for
    // the visitor to test.
    void forEachUnit(const std::function<void(const UnitData&)>& visit) const
    {
        for (int i = 0; i < sUnitDataSize; ++i) {
            visit(sUnitData[i]);
        }
    }

    fs::path root;
    fs::path sourceRoot;
    // Filled in place and owned by the caller, so it must outlive the run.
    ContentReport& report;
    // Sheet name to "mission", "game" or "always".
    std::map<std::string, std::string> sheetGroups;
    std::map<kite::KTTexture2D*, std::string> sheetTextures;
    std::vector<std::string> pendingSheets;
    // Sheet name to the listed frames found on its standard texture, gathered by checkFrame() and
    // used by finishSheets().
    std::map<std::string, std::vector<std::string>> sheetFrames;
    std::map<std::string, bool> dataLoaded;
    kite::KTDictionary* config = nullptr;
    lua_State* scripts = nullptr;
    // Filled from two sides: the text-parameter entries, and the addMissionTextParameter calls in
    // the mission scripts.
    std::set<std::string> parameters;
    std::set<std::string> checkedKeys;
    std::set<std::string> reportedModules;
    std::set<std::string> checkedSounds;
    std::set<std::string> reported;
    // Keyed by kind, a blank and the name, the same form that missing() builds for its lookup.
    std::map<std::string, std::string> knownGaps;
    std::string sourceText;
};

} // namespace

// One line for each missing item, and an empty string when nothing is missing, so the result can
// be compared with "" and still shows the details on failure.
std::string ContentReport::missingText() const
{
    std::string text;
    for (const std::string& line : missing) {
        text += line + "\n";
    }
    return text;
}

// Adds to the vector without clearing it, so several lists can be read one after the other. False
// means the file could not be opened; a file without entries still gives true.
bool ContentChecker::readInventory(const std::string& path, std::vector<InventoryEntry>& entries)
{
    std::ifstream in(path);
    if (!in) {
        kite::KTLog("Error: the inventory %s cannot be read", path.c_str());
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        InventoryEntry entry;
        std::istringstream fields(line);
        // Fields are separated by tabs, so names may contain blanks. An absent name or note stays
        // empty, and anything after a third tab is ignored.
        std::getline(fields, entry.kind, '\t');
        std::getline(fields, entry.name, '\t');
        std::getline(fields, entry.note, '\t');
        entries.push_back(entry);
    }
    return true;
}

ContentChecker::ContentChecker(std::string bundleRoot, std::string sourceRoot)
    : bundle(std::move(bundleRoot)), sources(std::move(sourceRoot))
{
}

ContentReport ContentChecker::check(const std::vector<InventoryEntry>& entries)
{
    ContentReport report;
    // A new Run for each call keeps the sets of reported names apart, so checking the same entries
    // again reports their faults again.
    Run(bundle, sources, report).check(entries);
    return report;
}

} // namespace content
} // namespace ashvale
