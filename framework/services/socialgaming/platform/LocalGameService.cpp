/*
 * Acts as a game service on the device itself: the player, achievements, scores and quest progress
 * live in maps and are saved as property lists in one folder. The constructor loads the saved
 * files and the quest table, while titles wait for their first use. signIn() runs on the main
 * queue and sets authenticated, which the reporting, resetting and quest methods check before they
 * change anything. Changes reach the maps at once and go through changed(), which gathers them for
 * one flush(). Queued work that needs the service looks up sharedInstance_ when it runs, as the
 * service may be gone by then.
 */
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/PropertyListFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

namespace qvplatform {

namespace {

// Errors travel as text: these two tell why a call failed, and an empty string means success.
const char* const kSwitchedOff = "The local game service is switched off";
const char* const kNotSignedIn = "The local player is not signed in";
const char* const kDefaultAliasKey = "T_PLAYERNAME_DEFAULT";

// A desktop has no game-service nickname. The account's login name is no player name (often
// "root" or a work login, shown to opponents and on boards), so the local player starts with the
// game's own default name.
std::string defaultAlias()
{
    // An empty result or the key itself counts as a missing translation, so that the player is not
    // shown under a raw key.
    const std::string name = qvutil::Language::getString(kDefaultAliasKey);
    return name.empty() || name == kDefaultAliasKey ? "Player" : name;
}

// Draws from the whole range of the type and pads to 16 hex digits: 255 becomes
// "L:00000000000000ff". That is 18 characters plus the terminator.
std::string newPlayerID()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    char text[32];
    snprintf(text, sizeof(text), "L:%016llx", digits(device));
    return text;
}

kite::KTString* textObject(const std::string& text)
{
    return kite::KTString::create(text);
}

// Moves a file that cannot be read out of the way, so that the service starts afresh and the
// file stays for a look.
void setAside(const char* name, const std::string& reason)
{
    // Once the file is renamed, readFile() finds nothing under the old name at the next start, and
    // the next write puts a fresh file there.
    const std::string path = LocalGameService::folderPath() + name;
    qvutil::logError("The game service file " + path + " is damaged (" + reason + "); it is set aside");
    std::rename(path.c_str(), (path + ".damaged").c_str());
}

// A dictionary file of the service folder; null when it is missing or, set aside, damaged.
kite::KTDictionary* readFile(const char* name)
{
    const std::string path = LocalGameService::folderPath() + name;
    if (!kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        return nullptr;
    }
    kite::KTDictionary* data = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    // Callers get null in both cases, but a missing file is normal on a first run and is neither
    // logged nor renamed.
    if (data == nullptr) {
        setAside(name, "no property list");
    }
    return data;
}

// The number has to fill the entire text: "50" passes, "50%" stops at the percent sign and fails,
// and "nan" fails the finite check. Empty text is refused beforehand, because strtod would leave
// end at the terminator and it would pass as 0.
bool percentage(kite::KTDictionary* entry, double& value)
{
    std::string text;
    if (!PropertyListFile::text(entry, "percent", text) || text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value) && value >= 0.0 && value <= 100.0;
}

// Takes exactly the two words the writers below produce. Another spelling, such as "1" or "True",
// makes the entry malformed instead of quietly meaning false.
bool flag(kite::KTDictionary* entry, const char* key, bool& value)
{
    std::string text;
    if (!PropertyListFile::text(entry, key, text) || (text != "true" && text != "false")) {
        return false;
    }
    value = text == "true";
    return true;
}

std::string percentText(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.4f", value);
    return text;
}

// A picture for a player without a photo: a head and shoulders on a colour of the player's id.
LocalImage generatedPhoto(const std::string& playerID)
{
    const int size = LocalGameService::kGeneratedPhotoSize;
    const size_t hash = std::hash<std::string>()(playerID);
    // Each channel uses other bits of the hash and lands between 60 and 199, since the remainder
    // runs from 0 to 139. The figure's 235 is thus brighter than any background.
    const unsigned char back[3] = {static_cast<unsigned char>(60 + hash % 140),
                                   static_cast<unsigned char>(60 + (hash >> 8) % 140),
                                   static_cast<unsigned char>(60 + (hash >> 16) % 140)};
    LocalImage image;
    image.width = size;
    image.height = size;
    image.pixels.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // For a size of 100 the head is a circle of radius 20 around (50, 38). The body is an
            // ellipse centred at y 105, below the picture, so only its upper part shows: the
            // factor 0.8 stretches it upwards to about y 52, where it meets the head.
            const float dx = x - size / 2.0f;
            const float head = std::hypot(dx, y - size * 0.38f);
            const float body = std::hypot(dx, (y - size * 1.05f) * 0.8f);
            const bool figure = head < size * 0.2f || body < size * 0.42f;
            unsigned char* pixel = &image.pixels[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                pixel[c] = figure ? 235 : back[c];
            }
            pixel[3] = 255;
        }
    }
    return image;
}

}  // namespace

// Each reader fills its own part of the state and only once its file has proved good, so a damaged
// file leaves its own part at the defaults and the others intact.
LocalGameService::LocalGameService()
{
    loadFile(kIdentityFile, &LocalGameService::readIdentity);
    loadFile(kAchievementsFile, &LocalGameService::readAchievements);
    loadFile(kLeaderboardsFile, &LocalGameService::readLeaderboards);
    loadFile(kQuestProgressFile, &LocalGameService::readQuestProgress);
    loadQuestTable();
}

// A change from less than one write interval ago may still be waiting in memory; it is saved here
// without its scheduled call.
LocalGameService::~LocalGameService()
{
    // The write at exit; once static objects are going, nothing may be made any more.
    if (!qvinternal::SingletonRegistry::isExiting()) {
        flush();
    }
}

// File names are appended directly to the result, so kFolder has to bring the closing separator.
std::string LocalGameService::folderPath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + kFolder;
}

int64_t LocalGameService::timeNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// A false result from the reader means that the file parsed but an entry was wrong. The whole file
// is then set aside, its good entries included.
void LocalGameService::loadFile(const char* name, bool (LocalGameService::*reader)(kite::KTDictionary*))
{
    kite::KTDictionary* data = readFile(name);
    if (data != nullptr && !(this->*reader)(data)) {
        setAside(name, "malformed entries");
    }
}

bool LocalGameService::readIdentity(kite::KTDictionary* data)
{
    std::string id;
    std::string alias;
    bool on = true;
    // The id is empty while the service was switched off before any sign-in.
    if (!PropertyListFile::text(data, "playerID", id) || !PropertyListFile::text(data, "alias", alias) ||
        !flag(data, "enabled", on)) {
        qvutil::logError("The game service identity lacks an entry");
        return false;
    }
    // Set only after all three entries were read, so a faulty file changes neither member.
    player = {id, alias};
    enabled = on;
    return true;
}

// The file nests player id, achievement id and then the entry. Everything is collected in a local
// map and moved over at the end, so one malformed entry rejects the file without leaving half of
// it behind.
bool LocalGameService::readAchievements(kite::KTDictionary* data)
{
    std::map<std::string, std::map<std::string, LocalAchievement>> read;
    for (kite::KTDictElement* owner = data->firstElement(); owner != nullptr; owner = owner->next()) {
        auto* entries = dynamic_cast<kite::KTDictionary*>(owner->getObject());
        if (entries == nullptr) {
            qvutil::logError("The game service achievements hold a player without achievements");
            return false;
        }
        for (kite::KTDictElement* element = entries->firstElement(); element != nullptr; element = element->next()) {
            auto* entry = dynamic_cast<kite::KTDictionary*>(element->getObject());
            LocalAchievement achievement;
            achievement.identifier = element->getStrKey();
            if (entry == nullptr || !percentage(entry, achievement.percentComplete) ||
                !flag(entry, "completed", achievement.completed)) {
                qvutil::logError("The game service achievement " + achievement.identifier + " is malformed");
                return false;
            }
            read[owner->getStrKey()][achievement.identifier] = achievement;
        }
    }
    achievements = std::move(read);
    return true;
}

// A board is saved as a list and becomes a map by player again here, so a player listed twice
// keeps the last entry. The id must not be empty, as it is the key; the name is not checked for
// that.
bool LocalGameService::readLeaderboards(kite::KTDictionary* data)
{
    std::map<std::string, std::map<std::string, LocalScore>> read;
    for (kite::KTDictElement* board = data->firstElement(); board != nullptr; board = board->next()) {
        auto* entries = dynamic_cast<kite::KTArray*>(board->getObject());
        if (entries == nullptr) {
            qvutil::logError("The game service leaderboards hold a leaderboard without scores");
            return false;
        }
        for (unsigned int i = 0; i < entries->count(); ++i) {
            auto* entry = dynamic_cast<kite::KTDictionary*>(entries->objectAtIndex(i));
            LocalScore score;
            long long value = 0;
            long long date = 0;
            if (entry == nullptr || !PropertyListFile::text(entry, "player", score.playerID) ||
                score.playerID.empty() || !PropertyListFile::text(entry, "name", score.playerName) ||
                !PropertyListFile::integer(entry, "score", value) || !PropertyListFile::integer(entry, "date", date)) {
                qvutil::logError("A score of the leaderboard " + std::string(board->getStrKey()) + " is malformed");
                return false;
            }
            score.value = value;
            score.date = date;
            read[board->getStrKey()][score.playerID] = score;
        }
    }
    leaderboards = std::move(read);
    return true;
}

// Without a table there are simply no quests. A faulty table is logged but not renamed, unlike the
// files that the service writes itself.
void LocalGameService::loadQuestTable()
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(kQuestTableFile);
    if (!files->isFileExist(path)) {
        return;
    }
    kite::KTDictionary* data = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    if (data == nullptr || !readQuestTable(data)) {
        qvutil::logError(std::string("The quest table ") + kQuestTableFile + " is not read; no quest is offered");
    }
}

void LocalGameService::loadTitles()
{
    if (titlesLoaded) {
        return;
    }
    // Set before reading, so that a missing or faulty file is tried once and not again for each
    // title asked for.
    titlesLoaded = true;
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(kTitlesFile);
    if (!files->isFileExist(path)) {
        return;
    }
    kite::KTDictionary* data = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    // Both sections go into local maps first: if either fails, neither is used, and the lookups
    // fall back to identifiers.
    std::map<std::string, Title> achievementsRead;
    std::map<std::string, Title> leaderboardsRead;
    if (data == nullptr || !readTitles(data, "achievements", achievementsRead) ||
        !readTitles(data, "leaderboards", leaderboardsRead)) {
        qvutil::logError(std::string("The titles file ") + kTitlesFile + " is not read; the screens show identifiers");
        return;
    }
    achievementTitles = std::move(achievementsRead);
    leaderboardTitles = std::move(leaderboardsRead);
}

// Fills the map as it goes, so after a false result it may hold part of the section; loadTitles()
// then drops it.
bool LocalGameService::readTitles(kite::KTDictionary* data, const char* section, std::map<std::string, Title>& titles)
{
    auto* entries = dynamic_cast<kite::KTDictionary*>(data->objectForKey(section));
    if (entries == nullptr) {
        return false;
    }
    for (kite::KTDictElement* element = entries->firstElement(); element != nullptr; element = element->next()) {
        auto* entry = dynamic_cast<kite::KTDictionary*>(element->getObject());
        Title title;
        if (entry == nullptr || !PropertyListFile::text(entry, "title", title.title) || title.title.empty() ||
            !PropertyListFile::text(entry, "description", title.description)) {
            return false;
        }
        titles[element->getStrKey()] = title;
    }
    return true;
}

// The titles file holds language keys, not finished texts. They are looked up at each call and no
// translated text is kept.
LocalGameService::Title LocalGameService::translated(const Title& title)
{
    return Title{qvutil::Language::getString(title.title), qvutil::Language::getString(title.description)};
}

LocalGameService::Title LocalGameService::achievementTitle(const std::string& identifier)
{
    loadTitles();
    auto found = achievementTitles.find(identifier);
    // An identifier without an entry serves as its own title, with an empty description.
    return found != achievementTitles.end() ? translated(found->second) : Title{identifier, ""};
}

LocalGameService::Title LocalGameService::leaderboardTitle(const std::string& identifier)
{
    loadTitles();
    auto found = leaderboardTitles.find(identifier);
    return found != leaderboardTitles.end() ? translated(found->second) : Title{identifier, ""};
}

// One bad entry rejects the whole table and leaves questTable as it was. The target is checked
// while still a long long, because the cast to int could turn a number that is too large into one
// that looks valid.
bool LocalGameService::readQuestTable(kite::KTDictionary* data)
{
    auto* list = dynamic_cast<kite::KTArray*>(data->objectForKey("quests"));
    if (list == nullptr) {
        qvutil::logError("The quest table has no quest list");
        return false;
    }
    std::vector<LocalQuest> read;
    for (unsigned int i = 0; i < list->count(); ++i) {
        auto* entry = dynamic_cast<kite::KTDictionary*>(list->objectAtIndex(i));
        LocalQuest quest;
        long long target = 0;
        if (entry == nullptr || !PropertyListFile::text(entry, "id", quest.identifier) || quest.identifier.empty() ||
            !PropertyListFile::text(entry, "name", quest.name) ||
            !PropertyListFile::text(entry, "description", quest.description) ||
            !PropertyListFile::text(entry, "event", quest.eventIdentifier) || quest.eventIdentifier.empty() ||
            !PropertyListFile::integer(entry, "target", target) || target < 1 || target > kMaxCount ||
            !PropertyListFile::text(entry, "reward", quest.reward)) {
            qvutil::logError("The quest table's quest " + std::to_string(i) + " is malformed");
            return false;
        }
        quest.target = static_cast<int>(target);
        // The table keeps each quest as open for good; a player's own state is held in
        // questProgress and joined in by quests().
        quest.state = QUEST_OPEN;
        read.push_back(quest);
    }
    questTable = std::move(read);
    return true;
}

// States are saved as numbers, and the range check relies on QUEST_OPEN being the lowest and
// QUEST_CLAIMED the highest. Renumbering them would change the meaning of files already saved.
// Quest ids are not compared with the table here.
bool LocalGameService::readQuestProgress(kite::KTDictionary* data)
{
    std::map<std::string, std::map<std::string, std::pair<int, int>>> read;
    for (kite::KTDictElement* owner = data->firstElement(); owner != nullptr; owner = owner->next()) {
        auto* entries = dynamic_cast<kite::KTDictionary*>(owner->getObject());
        if (entries == nullptr) {
            qvutil::logError("The game service quests hold a player without quests");
            return false;
        }
        for (kite::KTDictElement* element = entries->firstElement(); element != nullptr; element = element->next()) {
            auto* entry = dynamic_cast<kite::KTDictionary*>(element->getObject());
            long long state = 0;
            long long count = 0;
            if (entry == nullptr || !PropertyListFile::integer(entry, "state", state) || state < QUEST_OPEN ||
                state > QUEST_CLAIMED || !PropertyListFile::integer(entry, "count", count) || count < 0 ||
                count > kMaxCount) {
                qvutil::logError("The progress of quest " + std::string(element->getStrKey()) + " is malformed");
                return false;
            }
            read[owner->getStrKey()][element->getStrKey()] = {static_cast<int>(state), static_cast<int>(count)};
        }
    }
    questProgress = std::move(read);
    return true;
}

// An earlier handler of the same owner is replaced. The queued task carries just the owner, and
// signIn() looks the handler up when it runs, so one removed in the meantime is not called.
void LocalGameService::setAuthenticateHandler(const void* owner, AuthenticateHandler handler)
{
    authenticateHandlers[owner] = std::move(handler);
    MainQueue::async([owner]() {
        if (sharedInstance_ != nullptr) {
            sharedInstance_->signIn(owner);
        }
    });
}

// Covers sign-ins that are still queued. A signIn() already working through its copies can still
// call the handler.
void LocalGameService::removeAuthenticateHandler(const void* owner)
{
    authenticateHandlers.erase(owner);
}

// Setting the present value again returns early and calls no handler. After a real change, enabled
// is new at once, but authenticated follows only when the queued signIn() runs.
void LocalGameService::setEnabled(bool on)
{
    if (enabled == on) {
        return;
    }
    enabled = on;
    changed(FILE_IDENTITY);
    MainQueue::async([]() {
        if (sharedInstance_ != nullptr) {
            sharedInstance_->signIn(nullptr);
        }
    });
}

void LocalGameService::signIn(const void* owner)
{
    // Switching the service off signs the player out here, yet the id stays for the next time it
    // is switched on.
    authenticated = enabled;
    // Progress is filed under this id, so it is drawn once, at the first sign-in with the service
    // enabled, and then saved. Another id would no longer find the earlier progress.
    if (enabled && player.playerID.empty()) {
        player = {newPlayerID(), defaultAlias()};
        changed(FILE_IDENTITY);
    }
    const Error error = authenticated ? "" : kSwitchedOff;
    // Copies: a handler may replace or remove handlers.
    std::vector<AuthenticateHandler> handlers;
    // A null owner, as passed by setEnabled(), selects every handler; otherwise only that owner's
    // handler is told.
    for (const auto& entry : authenticateHandlers) {
        if (owner == nullptr || entry.first == owner) {
            handlers.push_back(entry.second);
        }
    }
    for (const AuthenticateHandler& handler : handlers) {
        handler(error);
    }
}

void LocalGameService::loadPhoto(const std::string& playerID, PhotoCompletion completion)
{
    MainQueue::async([playerID, completion]() {
        // The image is local to the task, so the pointer is valid only during the completion call;
        // a receiver that needs it longer must copy the image.
        LocalImage image;
        if (sharedInstance_ != nullptr && sharedInstance_->photoFor(playerID, image)) {
            completion(&image, "");
        } else {
            completion(nullptr, "No photo of " + playerID);
        }
    });
}

// Fails only for an empty id. The photo file stands for the local player alone; another id, or a
// photo that cannot be read, gets the generated picture.
bool LocalGameService::photoFor(const std::string& playerID, LocalImage& image) const
{
    if (playerID.empty()) {
        return false;
    }
    const std::string path = folderPath() + kPhotoFile;
    if (playerID == player.playerID && kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        // Made with new, so the good path and the failed one both have to release it. The pixels
        // are copied out before that.
        kite::KTImage* photo = new kite::KTImage();
        const bool read = photo->initWithImageFileThreadSafe(path.c_str(), kite::KTImage::kFmtPng);
        if (read && photo->getData() != nullptr) {
            image.width = photo->getWidth();
            image.height = photo->getHeight();
            const unsigned char* bytes = photo->getData();
            image.pixels.assign(bytes, bytes + static_cast<size_t>(image.width) * image.height * 4);
            photo->release();
            return true;
        }
        photo->release();
        qvutil::logError("The player photo " + path + " could not be read; a generated picture stands in");
    }
    image = generatedPhoto(playerID);
    return true;
}

void LocalGameService::loadAchievements(AchievementsCompletion completion)
{
    MainQueue::async([completion]() {
        // Checked inside the task, so the sign-in state at the time of the answer counts, and a
        // refusal arrives through the queue as a result does.
        if (sharedInstance_ == nullptr || !sharedInstance_->authenticated) {
            completion({}, kNotSignedIn);
            return;
        }
        std::vector<LocalAchievement> list;
        for (const auto& entry : sharedInstance_->achievements[sharedInstance_->player.playerID]) {
            list.push_back(entry.second);
        }
        completion(list, "");
    });
}

// The stored progress has changed when this returns; only the completion is queued. An identifier
// seen for the first time gets its entry from operator[], without a check against a list of known
// achievements.
void LocalGameService::reportAchievements(const std::vector<LocalAchievement>& reported, Completion completion)
{
    if (!authenticated) {
        MainQueue::async([completion]() { completion(kNotSignedIn); });
        return;
    }
    std::map<std::string, LocalAchievement>& stored = achievements[player.playerID];
    for (const LocalAchievement& report : reported) {
        LocalAchievement& achievement = stored[report.identifier];
        achievement.identifier = report.identifier;
        // Progress only rises; more than complete is complete.
        const double percent = std::min(100.0, std::max(0.0, report.percentComplete));
        // With 40 stored, a report of 25 leaves 40, and one of 130 is cut to 100.
        achievement.percentComplete = std::max(achievement.percentComplete, percent);
        // Follows from reaching 100 and stays set afterwards; the completed flag in the report
        // itself is not used.
        achievement.completed = achievement.completed || achievement.percentComplete >= 100.0;
    }
    changed(FILE_ACHIEVEMENTS);
    MainQueue::async([completion]() { completion(""); });
}

// Removes the local player's entry and leaves other players' progress alone. The error is settled
// before queueing, so it describes the moment of the call, and the completion may be empty.
void LocalGameService::resetAchievements(Completion completion)
{
    const Error error = authenticated ? "" : kNotSignedIn;
    if (authenticated) {
        achievements.erase(player.playerID);
        changed(FILE_ACHIEVEMENTS);
    }
    MainQueue::async([completion, error]() {
        if (completion) {
            completion(error);
        }
    });
}

// Looks up without adding an entry. For an achievement not yet reported, the result is a default
// state that carries the identifier.
LocalAchievement LocalGameService::achievementState(const std::string& identifier) const
{
    LocalAchievement state;
    state.identifier = identifier;
    auto owner = achievements.find(player.playerID);
    if (owner != achievements.end()) {
        auto found = owner->second.find(identifier);
        if (found != owner->second.end()) {
            state = found->second;
        }
    }
    return state;
}

void LocalGameService::reportScore(const std::string& leaderboardID, int64_t value, Completion completion)
{
    if (!authenticated) {
        MainQueue::async([completion]() { completion(kNotSignedIn); });
        return;
    }
    auto& board = leaderboards[leaderboardID];
    auto found = board.find(player.playerID);
    // A board holds one score per player, replaced only by a higher one. With 500 stored, another
    // 500 or a 450 changes nothing and the earlier date stays, but the completion still gets
    // success.
    if (found == board.end() || value > found->second.value) {
        // The name is stored along with the score; loadPlayers() depends on it to name players
        // other than the local one.
        board[player.playerID] = {player.playerID, player.displayName, value, timeNow()};
        changed(FILE_LEADERBOARDS);
    }
    MainQueue::async([completion]() { completion(""); });
}

std::vector<LocalScore> LocalGameService::scoresFor(const ScoreQuery& query) const
{
    std::vector<LocalScore> list;
    auto board = leaderboards.find(query.leaderboardID);
    if (board == leaderboards.end()) {
        return list;
    }
    const int64_t now = timeNow();
    // Both spans count back from now and ignore calendar days: a score exactly 86400 seconds old
    // is already outside today. The remaining scopes give 0, which means no limit.
    const int64_t span = query.timeScope == TIME_SCOPE_TODAY ? 86400 : query.timeScope == TIME_SCOPE_WEEK ? 604800 : 0;
    // Every player of this device is the local player's friend.
    for (const auto& entry : board->second) {
        if (span == 0 || now - entry.second.date < span) {
            list.push_back(entry.second);
        }
    }
    // Stable, so that equal scores keep the map's order by player id and the list does not change
    // between calls.
    std::stable_sort(list.begin(), list.end(),
                     [](const LocalScore& a, const LocalScore& b) { return a.value > b.value; });
    // Cutting after the sort keeps the best scores. A range of 0 or less leaves the list whole.
    if (query.range > 0 && list.size() > static_cast<size_t>(query.range)) {
        list.resize(static_cast<size_t>(query.range));
    }
    return list;
}

void LocalGameService::loadScores(const ScoreQuery& query, ScoresCompletion completion)
{
    MainQueue::async([query, completion]() {
        if (sharedInstance_ == nullptr || !sharedInstance_->authenticated) {
            completion({}, nullptr, kNotSignedIn);
            return;
        }
        const std::vector<LocalScore> list = sharedInstance_->scoresFor(query);
        // The player's own score is sought without the range limit, so it is found at place 37
        // even when only 10 scores were asked for. The time scope still applies, so there may be
        // none.
        ScoreQuery all = query;
        all.range = 0;
        const std::vector<LocalScore> every = sharedInstance_->scoresFor(all);
        const std::string self = sharedInstance_->player.playerID;
        auto own = std::find_if(every.begin(), every.end(),
                                [&self](const LocalScore& score) { return score.playerID == self; });
        // The pointer leads into a list that ends with this task, so the completion has to copy
        // the score to keep it.
        completion(list, own != every.end() ? &*own : nullptr, "");
    });
}

// Needs no sign-in, only the service itself. Ids that are neither the local player's nor on a
// board are left out, so the answer can be shorter than the request and must not be matched to it
// by position.
void LocalGameService::loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion)
{
    MainQueue::async([playerIDs, completion]() {
        std::vector<LocalPlayer> players;
        if (sharedInstance_ == nullptr) {
            completion(players, kNotSignedIn);
            return;
        }
        for (const std::string& id : playerIDs) {
            if (id == sharedInstance_->player.playerID) {
                players.push_back(sharedInstance_->player);
                continue;
            }
            for (const auto& board : sharedInstance_->leaderboards) {
                auto found = board.second.find(id);
                if (found != board.second.end()) {
                    players.push_back({id, found->second.playerName});
                    // One board is enough to learn the name; without the break a player would be
                    // listed once for each board.
                    break;
                }
            }
        }
        completion(players, "");
    });
}

// Lays the local player's progress over a copy of the table. A quest without progress stays open,
// and progress saved for a quest that the table lacks does not appear.
std::vector<LocalQuest> LocalGameService::quests() const
{
    std::vector<LocalQuest> list = questTable;
    auto owner = questProgress.find(player.playerID);
    for (LocalQuest& quest : list) {
        if (owner == questProgress.end()) {
            continue;
        }
        auto found = owner->second.find(quest.identifier);
        if (found != owner->second.end()) {
            quest.state = found->second.first;
            quest.count = found->second.second;
        }
    }
    return list;
}

// The pointer leads into questTable and is valid only until that vector is replaced.
LocalQuest* LocalGameService::findQuest(const std::string& identifier)
{
    auto found = std::find_if(questTable.begin(), questTable.end(),
                              [&identifier](const LocalQuest& quest) { return quest.identifier == identifier; });
    return found != questTable.end() ? &*found : nullptr;
}

bool LocalGameService::acceptQuest(const std::string& identifier)
{
    if (!authenticated || findQuest(identifier) == nullptr) {
        return false;
    }
    auto& progress = questProgress[player.playerID];
    auto found = progress.find(identifier);
    // A quest already accepted, completed or claimed is refused; accepting it again would set its
    // count back to 0.
    if (found != progress.end() && found->second.first != QUEST_OPEN) {
        return false;
    }
    progress[identifier] = {QUEST_ACCEPTED, 0};
    changed(FILE_QUESTS);
    return true;
}

std::vector<std::string> LocalGameService::countQuestEvent(const std::string& eventIdentifier, int increment)
{
    std::vector<std::string> completed;
    // Increments below 1 are dropped, so that a count cannot fall.
    if (!authenticated || increment < 1) {
        return completed;
    }
    auto& progress = questProgress[player.playerID];
    // Goes through the table and not the progress, because the event and the target are found only
    // there. One event can advance several quests.
    for (const LocalQuest& quest : questTable) {
        auto found = progress.find(quest.identifier);
        if (quest.eventIdentifier != eventIdentifier || found == progress.end() ||
            found->second.first != QUEST_ACCEPTED) {
            continue;
        }
        // The count stops at the target: with a target of 10 and 8 counted, 5 more give 10 and
        // complete the quest. It is then no longer in the accepted state, so later events pass it
        // by and its id is returned once.
        found->second.second = std::min(quest.target, found->second.second + increment);
        if (found->second.second >= quest.target) {
            found->second.first = QUEST_COMPLETED;
            completed.push_back(quest.identifier);
        }
        changed(FILE_QUESTS);
    }
    return completed;
}

// The last step after open, accepted and completed. It succeeds once per quest and only records
// the claim; handing out the reward is left to the caller.
bool LocalGameService::claimQuest(const std::string& identifier)
{
    auto owner = questProgress.find(player.playerID);
    if (!authenticated || owner == questProgress.end()) {
        return false;
    }
    auto found = owner->second.find(identifier);
    if (found == owner->second.end() || found->second.first != QUEST_COMPLETED) {
        return false;
    }
    found->second.first = QUEST_CLAIMED;
    changed(FILE_QUESTS);
    return true;
}

void LocalGameService::changed(unsigned files)
{
    // Marked before the early return, so a change made while a write is waiting goes out with that
    // write.
    dirtyFiles |= files;
    if (writeScheduled) {
        return;
    }
    // Reports come per tile walked and per kill: gather a second's worth into one write.
    writeScheduled = true;
    MainQueue::asyncAfter(kWriteInterval, []() {
        if (sharedInstance_ != nullptr) {
            sharedInstance_->flush();
        }
    });
}

void LocalGameService::flush()
{
    // Cleared before anything else, so the next change can schedule a write again even if this one
    // fails or finds nothing to do.
    writeScheduled = false;
    if (dirtyFiles == 0) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folderPath(), ignored);
    // Each file value is a bit of its own in dirtyFiles. The bit goes only when the write
    // succeeded; otherwise it stays and the next flush tries that file again.
    for (unsigned file : {FILE_IDENTITY, FILE_ACHIEVEMENTS, FILE_LEADERBOARDS, FILE_QUESTS}) {
        if ((dirtyFiles & file) != 0 && write(file)) {
            dirtyFiles &= ~file;
        }
    }
    // Counts rounds that had something to write, not the files written.
    ++writeCount;
}

// Expects a single bit and writes that file whole. Quest progress is the default case, so a new
// kind of file needs a case of its own or it would end up there.
bool LocalGameService::write(unsigned file)
{
    switch (file) {
    case FILE_IDENTITY:
        return PropertyListFile::writeAtomically(identityData(), folderPath() + kIdentityFile);
    case FILE_ACHIEVEMENTS:
        return PropertyListFile::writeAtomically(achievementData(), folderPath() + kAchievementsFile);
    case FILE_LEADERBOARDS:
        return PropertyListFile::writeAtomically(leaderboardData(), folderPath() + kLeaderboardsFile);
    default:
        return PropertyListFile::writeAtomically(questProgressData(), folderPath() + kQuestProgressFile);
    }
}

// The keys and the words for the flag have to match readIdentity(); a mismatch would get the file
// set aside at the next start, and the player would receive a new id.
kite::KTDictionary* LocalGameService::identityData() const
{
    kite::KTDictionary* data = kite::KTDictionary::create();
    data->setObject(textObject(player.playerID), "playerID");
    data->setObject(textObject(player.displayName), "alias");
    data->setObject(textObject(enabled ? "true" : "false"), "enabled");
    return data;
}

kite::KTDictionary* LocalGameService::achievementData() const
{
    kite::KTDictionary* data = kite::KTDictionary::create();
    for (const auto& owner : achievements) {
        kite::KTDictionary* entries = kite::KTDictionary::create();
        for (const auto& entry : owner.second) {
            kite::KTDictionary* item = kite::KTDictionary::create();
            // Saved with four decimals, so 12.5 becomes "12.5000", in the form percentage() reads
            // back.
            item->setObject(textObject(percentText(entry.second.percentComplete)), "percent");
            item->setObject(textObject(entry.second.completed ? "true" : "false"), "completed");
            entries->setObject(item, entry.first);
        }
        data->setObject(entries, owner.first);
    }
    return data;
}

// Writes a board as an array with the player id inside each entry, the shape readLeaderboards()
// expects. Score and date go out as decimal text, which keeps all digits of a 64-bit value.
kite::KTDictionary* LocalGameService::leaderboardData() const
{
    kite::KTDictionary* data = kite::KTDictionary::create();
    for (const auto& board : leaderboards) {
        kite::KTArray* entries = kite::KTArray::create();
        for (const auto& entry : board.second) {
            kite::KTDictionary* item = kite::KTDictionary::create();
            item->setObject(textObject(entry.second.playerID), "player");
            item->setObject(textObject(entry.second.playerName), "name");
            item->setObject(textObject(std::to_string(entry.second.value)), "score");
            item->setObject(textObject(std::to_string(entry.second.date)), "date");
            entries->addObject(item);
        }
        data->setObject(entries, board.first);
    }
    return data;
}

kite::KTDictionary* LocalGameService::questProgressData() const
{
    kite::KTDictionary* data = kite::KTDictionary::create();
    for (const auto& owner : questProgress) {
        kite::KTDictionary* entries = kite::KTDictionary::create();
        for (const auto& entry : owner.second) {
            kite::KTDictionary* item = kite::KTDictionary::create();
            // In the pair, first is the state and second the count, as readQuestProgress() fills
            // it.
            item->setObject(textObject(std::to_string(entry.second.first)), "state");
            item->setObject(textObject(std::to_string(entry.second.second)), "count");
            entries->setObject(item, entry.first);
        }
        data->setObject(entries, owner.first);
    }
    return data;
}

}  // namespace qvplatform
