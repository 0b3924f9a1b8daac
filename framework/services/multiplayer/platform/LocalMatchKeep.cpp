/*
 * Keeps matches, each with its flags, turn numbers and an optional base match, in memory and as
 * one file per match in a folder of its own. `open` must come first: it picks the folder and loads
 * what an earlier run left there. After that `keep` and `forget` change `mEntries` and the disk
 * together, while `find` and `ids` answer from memory alone. `encode` and `decode` define the file
 * layout and have to be changed as a pair.
 */
#include "framework/services/multiplayer/platform/LocalMatchKeep.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "framework/core/Platform.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace qvplatform {

namespace {

// These values are written into the files. A changed flag bit or version makes `decode` misread or
// refuse files already kept.
const char kKeepTag[4] = {'A', 'V', 'K', 'P'};
const uint32_t kKeepVersion = 1;
const uint32_t kUnsentFlag = 1;
const uint32_t kUncheckedFlag = 2;
const uint32_t kBaseFlag = 4;

// Writes the lowest byte first whatever the machine's byte order: 0x0102 in 4 bytes becomes 02 01
// 00 00. Bits above the given width are lost.
void putBytes(std::vector<char>& out, uint64_t value, int bytes)
{
    for (int shift = 0; shift < bytes * 8; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

uint64_t takeBytes(const char* at, int bytes)
{
    uint64_t value = 0;
    for (int index = bytes - 1; index >= 0; --index) {
        // Goes from the last byte to the first, undoing `putBytes`. The cast to unsigned keeps a
        // byte such as 0xff from being sign-extended over the higher bits.
        value = (value << 8) | static_cast<unsigned char>(at[index]);
    }
    return value;
}

}  // namespace

void LocalMatchKeep::open(const std::string& dataFolder, const std::string& player, const std::string& matchFolder)
{
    mEntries.clear();
    // One folder a match folder: matches of a folder the player left are not written into the one
    // he chose since.
    char folderDigest[20];
    // 16 hex digits and the closing zero take 17 of the 20 characters. The path is digested as
    // spelled, so the same folder with and without a trailing slash gets two keeps.
    std::snprintf(folderDigest, sizeof(folderDigest), "%016llx",
                  static_cast<unsigned long long>(
                      LocalMatchFile::digestOf(std::vector<char>(matchFolder.begin(), matchFolder.end()))));
    const std::string root = dataFolder + (dataFolder.empty() || dataFolder.back() == '/' ? "" : "/") + kFolderName;
    mPath = root + "/" + player + "-" + folderDigest + "/";
    // Made one level at a time, the root before the folder inside it.
    if (!qvinternal::Platform::createDictory(root) || !qvinternal::Platform::createDictory(mPath)) {
        qvutil::logError("Match keep " + mPath + " cannot be made; the matches are held in memory only");
        return;
    }
    DIR* folder = opendir(mPath.c_str());
    if (folder == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        const size_t extension = std::strlen(LocalMatchFile::kExtension);
        const bool matchFile =
            name.size() > extension && name.compare(name.size() - extension, extension, LocalMatchFile::kExtension) == 0;
        if (matchFile && LocalMatchFile::isValidId(name.substr(0, name.size() - extension))) {
            names.push_back(name);
        }
    }
    closedir(folder);
    for (const std::string& name : names) {
        std::vector<char> bytes;
        Entry entry;
        const std::string file = mPath + name;
        if (readFolderFile(file, LocalMatchFile::kMaxFileSize + kHeadSize, "Kept match", bytes, nullptr) &&
            decode(bytes.data(), bytes.size(), file, entry)) {
            // Later writes and removals derive the file from the id, so an entry loaded from a
            // file of another name would leave that file behind and act on the wrong one.
            if (entry.match.matchId + LocalMatchFile::kExtension != name) {
                qvutil::logError("Kept match " + file + " names another match; left out");
                continue;
            }
            mEntries[entry.match.matchId] = std::move(entry);
        }
    }
}

// The pointer leads into `mEntries`; it ends with `forget` or `open`, and `keep` for the same id
// overwrites the entry behind it.
const LocalMatchKeep::Entry* LocalMatchKeep::find(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    return entry != mEntries.end() ? &entry->second : nullptr;
}

std::vector<std::string> LocalMatchKeep::ids() const
{
    std::vector<std::string> ids;
    for (const auto& entry : mEntries) {
        ids.push_back(entry.first);
    }
    return ids;
}

// False means that the match is not on disk. Except for a refused id the entry is still held in
// memory, where `find` answers it until the next `open`.
bool LocalMatchKeep::keep(Entry entry)
{
    if (!LocalMatchFile::isValidId(entry.match.matchId)) {
        qvutil::logError("Match id " + entry.match.matchId + " refused");
        return false;
    }
    // Whatever digest the caller set is replaced, so it always fits the match being kept.
    entry.digest = entry.match.digest();
    // The id is copied and the bytes are made before the entry is moved into the map, as both are
    // needed afterwards.
    const std::string matchId = entry.match.matchId;
    const std::vector<char> bytes = encode(entry);
    mEntries[matchId] = std::move(entry);
    if (mPath.empty()) {
        return false;
    }
    const std::string file = LocalMatchFile::pathFor(mPath, matchId);
    if (!kite::KTFileUtils::writeFileAtomically(file, bytes.data(), bytes.size())) {
        qvutil::logError("Kept match " + file + " cannot be written");
        return false;
    }
    return true;
}

void LocalMatchKeep::forget(const std::string& matchId)
{
    // The file is touched only when the id was held, so an unknown or malformed id does not reach
    // the path.
    if (mEntries.erase(matchId) != 0 && !mPath.empty()) {
        std::remove(LocalMatchFile::pathFor(mPath, matchId).c_str());
    }
}

// The head is 4 + 4 + 4 + 4 + 8 + 8 = 32 bytes: tag, version, flags, match size, `turnWrite`,
// `turnBase`. The digest is not stored; `decode` works it out again. A 100-byte match with an
// 80-byte base gives a size field of 100 and a file of 212 bytes.
std::vector<char> LocalMatchKeep::encode(const Entry& entry)
{
    std::vector<char> out(kKeepTag, kKeepTag + sizeof(kKeepTag));
    putBytes(out, kKeepVersion, 4);
    putBytes(out, (entry.unsent ? kUnsentFlag : 0) | (entry.unchecked ? kUncheckedFlag : 0) | (entry.hasBase ? kBaseFlag : 0),
             4);
    const std::vector<char> match = entry.match.encode();
    // Without a base the match runs to the end of the file and the size is left 0.
    putBytes(out, entry.hasBase ? match.size() : 0, 4);
    putBytes(out, entry.turnWrite, 8);
    putBytes(out, entry.turnBase, 8);
    out.insert(out.end(), match.begin(), match.end());
    if (entry.hasBase) {
        const std::vector<char> base = entry.base.encode();
        out.insert(out.end(), base.begin(), base.end());
    }
    return out;
}

// Fills a local entry and moves it out at the end, so `entry` is untouched when false is returned.
bool LocalMatchKeep::decode(const char* bytes, size_t size, const std::string& source, Entry& entry)
{
    Entry made;
    const uint32_t knownFlags = kUnsentFlag | kUncheckedFlag | kBaseFlag;
    // The size test comes first, so no byte of a file shorter than the head is read. An unknown
    // flag bit refuses the file rather than being ignored.
    const bool tagged = size >= kHeadSize && std::memcmp(bytes, kKeepTag, sizeof(kKeepTag)) == 0 &&
                        takeBytes(bytes + 4, 4) == kKeepVersion && (takeBytes(bytes + 8, 4) & ~knownFlags) == 0;
    made.hasBase = tagged && (takeBytes(bytes + 8, 4) & kBaseFlag) != 0;
    const uint64_t matchSize = tagged ? takeBytes(bytes + 12, 4) : 0;
    // The match's size is given exactly when a base follows it, and leaves room for one.
    const bool head = tagged && (made.hasBase ? matchSize > 0 && matchSize < size - kHeadSize : matchSize == 0);
    if (!head) {
        qvutil::logError("Kept match " + source + " is damaged; left out");
        return false;
    }
    const size_t matchBytes = made.hasBase ? static_cast<size_t>(matchSize) : size - kHeadSize;
    if (!made.match.decode(bytes + kHeadSize, matchBytes, source)) {
        return false;
    }
    if (made.hasBase && !made.base.decode(bytes + kHeadSize + matchBytes, size - kHeadSize - matchBytes, source)) {
        return false;
    }
    made.unsent = (takeBytes(bytes + 8, 4) & kUnsentFlag) != 0;
    made.unchecked = (takeBytes(bytes + 8, 4) & kUncheckedFlag) != 0;
    made.turnWrite = takeBytes(bytes + 16, 8);
    made.turnBase = takeBytes(bytes + 24, 8);
    made.digest = made.match.digest();
    entry = std::move(made);
    return true;
}

}  // namespace qvplatform
