/*
 * Turns the description text kept with a cloud save into metadata fields and back. The factories
 * for snapshots and conflict sides end in fromDescription(), which picks one of two parsers by
 * looking for a line feed; both cut the text with PieceReader and turn digits into numbers with
 * readNumber(). toDescriptionText() writes the line form, so its field order and that of
 * readLineForm() have to change together. For display, a rank text from another language is traced
 * back to its string key through a map built from the bundled string tables, then looked up in the
 * current language.
 */
#include "game/cloud/SnapshotMetaData.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Compatibility.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

namespace ashvale {

namespace {

// The pieces of the text between separators; the i-th read yields piece i while there is one,
// then the last piece again.
class PieceReader
{
public:
    // Splitting gives at least one piece, even for an empty text, and next() relies on that when
    // it subtracts one from the size. A text ending with the separator gets an empty last piece:
    // "a/b/" becomes "a", "b" and "".
    PieceReader(const std::string& text, char separator)
    {
        size_t start = 0;
        for (;;) {
            const size_t end = text.find(separator, start);
            if (end == std::string::npos) {
                pieces.push_back(text.substr(start));
                break;
            }
            pieces.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    const std::string& next()
    {
        // A text with too few fields repeats its last piece: "7/id/3" in slash form gives progress
        // 3, player name "3" and gold 3. The line form written here ends with a line feed, so
        // reads past its end give an empty piece instead.
        const std::string& piece = pieces[std::min(index, pieces.size() - 1)];
        ++index;
        return piece;
    }

private:
    std::vector<std::string> pieces;
    size_t index = 0;
};

// Optional fields hold only pieces of two bytes or more.
bool isFilled(const std::string& piece)
{
    return piece.size() >= 2;
}

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text + "\n";
}

bool isRankKey(const std::string& key)
{
    static const std::string prefix = "T_RANK_";
    // The size test demands a character after the prefix, since all_of() is true for an empty
    // range: "T_RANK_12" passes, "T_RANK_" and "T_RANK_1b" don't.
    return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(key.begin() + prefix.size(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The rank keys by their text in every string table of the bundle, the first table in name order
// winning. Read into private tables (the shared one holds this copy's language only), once for the
// folder the tables are found in.
const std::map<std::string, std::string>& rankKeysByText()
{
    static std::map<std::string, std::string> keys;
    static std::string readFolder;
    static bool read = false;

    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const bool popupNotify = files->isPopupNotify();
    files->setPopupNotify(false);
    // English is the fallback table and always shipped; its folder holds the others.
    const std::string english = files->fullPathForFilename("l10n/en.strings");
    const bool found = files->isFileExist(english);
    files->setPopupNotify(popupNotify);
    const std::string folder = found ? std::filesystem::path(english).parent_path().string() : std::string();
    // The folder lookup runs on every call, the reading only when the folder has changed. Callers
    // shouldn't keep the returned reference across a later call, which may refill the map.
    if (read && folder == readFolder) {
        return keys;
    }
    read = true;
    readFolder = folder;
    keys.clear();
    if (folder.empty()) {
        return keys;
    }

    std::vector<std::string> tables;
    std::error_code error;
    // With the error code, a folder that can't be read or a failed step ends the loop instead of
    // throwing, and the tables gathered up to then are still used.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".strings") {
            tables.push_back(entry->path().string());
        }
    }
    // Directory order is unspecified and emplace() below keeps the first key stored for a text, so
    // without sorting the winner could change between devices.
    std::sort(tables.begin(), tables.end());
    qvutil::LanguageParserOSXStrings parser;
    for (const std::string& path : tables) {
        long length = 0;
        unsigned char* bytes = qvutil::Compatibility::readFileData(path, &length, false);
        if (bytes == nullptr) {
            continue;
        }
        qvutil::Language table;
        if (length > 0) {
            parser.parseData(reinterpret_cast<const char*>(bytes), static_cast<unsigned long>(length), &table,
                             &qvutil::Language::parserCallback);
        }
        qvutil::Compatibility::destroyFileData(bytes);
        for (const auto& text : table.getEntries()) {
            // Empty texts stay out of the map, so a save without a rank matches no key and is
            // shown as empty.
            if (isRankKey(text.first) && !text.second.empty()) {
                keys.emplace(text.second, text.first);
            }
        }
    }
    return keys;
}

} // namespace

SnapshotMetaData::SnapshotMetaData()
    : timestamp(0)
    , playtime(0)
    , cloudVersionId(0)
    , progress(0)
    , gold(0)
{
}

SnapshotMetaData SnapshotMetaData::createEmpty()
{
    return SnapshotMetaData();
}

SnapshotMetaData SnapshotMetaData::fromSnapshot(qvutil::CloudStorageSnapshot* snapshot)
{
    return fromDescription(snapshot->getSnapshotIdentifier(), snapshot->getLastModificationTimestamp(),
                           snapshot->getPlaytime(), snapshot->getDescription());
}

SnapshotMetaData SnapshotMetaData::fromConflictSnapshot(qvutil::CloudStorageSnapshot* snapshot, bool local)
{
    const qvutil::CloudStorageConflictData* conflict = snapshot->getConflictData();
    if (local) {
        return fromDescription(snapshot->getSnapshotIdentifier(), conflict->getLocalTimestamp(),
                               conflict->getLocalPlaytime(), conflict->getLocalDescription());
    }
    return fromDescription(snapshot->getSnapshotIdentifier(), conflict->getRemoteTimestamp(),
                           conflict->getRemotePlaytime(), conflict->getRemoteDescription());
}

// Neither text form holds the play time, so that argument is kept, while the timestamp is replaced
// by whichever parser runs. An empty description has no line feed and takes the slash form, where
// its single empty piece gives zeros and empty strings.
SnapshotMetaData SnapshotMetaData::fromDescription(const std::string& snapshotId, int64_t timestamp,
                                                   int64_t playtime, const std::string& description)
{
    SnapshotMetaData meta;
    meta.snapshotId = snapshotId;
    meta.timestamp = timestamp;
    meta.playtime = playtime;
    meta.description = description;
    // A text with a line feed is the line form; reading it as slash form too would mix fields
    // of the two.
    if (description.find('\n') != std::string::npos) {
        meta.readLineForm();
    } else {
        meta.readSlashForm();
    }
    return meta;
}

void SnapshotMetaData::readSlashForm()
{
    PieceReader reader(description, '/');
    cloudVersionId = readNumber32(reader.next());
    installationId = reader.next();
    progress = readNumber32(reader.next());
    playerName = reader.next();
    gold = readNumber(reader.next());
    timestamp = readNumber(reader.next());
    const std::string& rank = reader.next();
    rankText = isFilled(rank) ? rank : std::string();
    const std::string& device = reader.next();
    if (isFilled(device)) {
        deviceName = device;
    }
    const std::string& version = reader.next();
    appVersion = isFilled(version) ? version : std::string();
}

void SnapshotMetaData::readLineForm()
{
    PieceReader reader(description, '\n');
    playerName = reader.next();
    // The rank is taken as it stands here, even if it is a single byte; the slash form drops such
    // a rank.
    rankText = reader.next();
    gold = readNumber(reader.next());
    cloudVersionId = readNumber32(reader.next());
    installationId = reader.next();
    progress = readNumber32(reader.next());
    timestamp = readNumber(reader.next());
    const std::string& device = reader.next();
    deviceName = isFilled(device) ? device : std::string();
    const std::string& version = reader.next();
    appVersion = isFilled(version) ? version : std::string();
}

SnapshotMetaData SnapshotMetaData::fromLocal()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    SnapshotMetaData meta;
    meta.snapshotId = profile->getSavegameID();
    meta.timestamp = readNumber(profile->getLastSaveTimestamp());
    meta.playtime = profile->getPlaytime();
    meta.cloudVersionId = profile->getCloudSaveVersionID();
    meta.installationId = qvutil::Framework::getUniqueInstallationID();
    meta.progress = profile->getCloudsaveProgress();
    meta.playerName = profile->getName();
    meta.gold = profile->getGold();
    meta.rankText = Utility::getLanguageString("T_RANK_" + std::to_string(Utility::getRank(profile->getXp())));
    meta.deviceName = qvutil::Framework::getComputerName();
    meta.appVersion = qvutil::Framework::getVersionNumber();
    return meta;
}

std::string SnapshotMetaData::toDescriptionText() const
{
    // The snapshot identifier and the play time are not written; they travel beside the text and
    // come back as arguments of fromDescription().
    return oneLine(playerName) + oneLine(rankText) + oneLine(std::to_string(gold)) +
           oneLine(std::to_string(cloudVersionId)) + oneLine(installationId) + oneLine(std::to_string(progress)) +
           oneLine(std::to_string(timestamp)) + oneLine(deviceName) + oneLine(appVersion);
}

std::string SnapshotMetaData::displayedRankText() const
{
    // Goes from words to key to words: if another language's table calls T_RANK_3 "Major" and the
    // current language calls it "Commandant", "Major" is shown as "Commandant".
    const std::map<std::string, std::string>& keys = rankKeysByText();
    const auto found = keys.find(rankText);
    if (found == keys.end()) {
        return rankText;
    }
    // A rank of this language stays itself, whatever rank another language calls by that word.
    for (const auto& entry : keys) {
        // The map keeps one key per word, even if two languages use that word for different ranks.
        // Say it holds T_RANK_3 for "Major" but the current language means T_RANK_5 by it: the
        // text is kept once the loop meets T_RANK_5 under another language's word.
        if (qvutil::Language::getString(entry.second) == rankText) {
            return rankText;
        }
    }
    // A table without that rank shows the words as they came.
    const std::string& shown = qvutil::Language::getString(found->second);
    return shown == found->second ? rankText : shown;
}

int64_t SnapshotMetaData::readNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulated as a negative value, whose range reaches the 64-bit minimum.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Checks for overflow before multiplying. At -922337203685477580 the digit 8 still fits
        // and gives exactly the minimum, while 9 clamps; once at the minimum, further digits leave
        // it there.
        if (value < (lowest + digit) / 10) {
            value = lowest;
            continue;
        }
        // Digits are subtracted, so "42" goes through -4 and -42 and is negated at the end.
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    // The minimum has no positive counterpart, so without a minus sign 9223372036854775808 reads
    // as 9223372036854775807.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t SnapshotMetaData::readNumber32(const std::string& text)
{
    // The clamp works in 64 bits before the cast, so "3000000000" reads as 2147483647 and doesn't
    // wrap to a negative number.
    const int64_t value = readNumber(text);
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace ashvale
