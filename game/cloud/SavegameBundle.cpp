/*
 * Packs this device's saves into one block of bytes, and compares a block that comes back with the
 * local files or puts it in their place. Blocks are taken apart by readBundle, which picks a
 * reader by the first bytes and runs checkFiles over the result, so downloadSavegame touches the
 * disk only after every entry has passed. unpackSavegame handles a single file with checks of its
 * own. Both writers can end in reloadProfile, because the shared PlayerProfile in memory does not
 * follow the file by itself. The level save test, saveCheck, is state shared by both paths.
 */
#include "game/cloud/SavegameBundle.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/KTData.h"
#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"
#include "framework/core/Log.h"
#include "game/cloud/CloudDataContainer.h"
#include "game/core/DataInputStream.h"
#include "game/core/Utility.h"
#include "game/match/SavegameCheck.h"
#include "game/profile/PlayerProfile.h"
#include "game/util/FileSetReplacement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

namespace ashvale {

const char* const SavegameBundle::PROFILE_FILE = "user.sav";
// Never null, since setSaveCheck turns null into the default, so the callers use it without a
// test.
SavegameBundle::SaveCheck SavegameBundle::saveCheck = &SavegameBundle::checkLevelSave;

namespace {

// Spelled as single characters so that there is no closing zero and sizeof gives 5, the bytes
// really written.
const char kMagic[] = {'#', 'h', 'e', 'a', 'd'};
const size_t kMagicSize = sizeof kMagic;
const char kMarker[] = "next";
// Without the closing zero of kMarker, which sizeof would count.
const size_t kMarkerSize = 4;

std::string writablePath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath();
}

// The byte count of a legacy size text: decimal, hexadecimal after "0x", octal after a leading
// "0"; 0 for no number.
uint64_t parseLegacySize(const std::vector<char>& text)
{
    // The block has no closing zero, which strtoull needs, hence the copy. A number too large for
    // 64 bits comes out as the largest value, and readLegacy then cuts it to the size of the
    // block.
    const std::string terminated(text.begin(), text.end());
    return std::strtoull(terminated.c_str(), nullptr, 0);
}

} // namespace

// Since only digits may stand between prefix and suffix, a level name can hold no path separator,
// and the writable folder plus the name stays inside that folder.
bool SavegameBundle::isBundleFileName(const std::string& name)
{
    if (name == PROFILE_FILE) {
        return true;
    }
    static const std::string prefix = "level";
    static const std::string suffix = "-0.sav";
    // The two parts take 5 and 6 characters, so a name of 11 or fewer has no room for a digit:
    // "level-0.sav" is refused, "level7-0.sav" with 12 goes on to the digit test.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Compares in both directions: first each file of the bundle with its local file, then the local
// names with those of the bundle.
bool SavegameBundle::matchesLocalSaves(const char* bytes, size_t size)
{
    std::vector<CloudSavegameData> files;
    if (bytes == nullptr || !readBundle(bytes, size, files)) {
        return false;
    }
    const std::string folder = writablePath();
    std::set<std::string> names;
    for (const CloudSavegameData& file : files) {
        names.insert(file.name);
        unsigned long length = 0;
        std::unique_ptr<unsigned char[]> local(
            kite::KTFileUtils::sharedFileUtils()->getFileData((folder + file.name).c_str(), "r", &length));
        // The lengths are compared first, so memcmp stays within both buffers; it is skipped for
        // empty files, whose data pointer may be null.
        if (!local || length != file.data.size() ||
            (length > 0 && std::memcmp(local.get(), file.data.data(), length) != 0)) {
            return false;
        }
    }
    // Finds what the first loop cannot: with level 1 in the bundle and levels 1 and 2 on the
    // device, all bundle files match, yet the saves differ.
    for (const std::string& name : Utility::getAllAvailableSavegames()) {
        if (names.count(name) == 0) {
            return false;
        }
    }
    return true;
}

qvutil::KTData* SavegameBundle::packAllSavegames(const std::string& /*description*/)
{
    const std::vector<std::string> names = Utility::getAllAvailableSavegames();
    const std::string folder = writablePath();
    CloudDataContainer container;
    // The count is a field apart from the entries, so it must be set to the number of names added
    // below.
    container.count = static_cast<uint16_t>(names.size());
    for (const std::string& name : names) {
        unsigned long size = 0;
        std::unique_ptr<unsigned char[]> bytes(
            kite::KTFileUtils::sharedFileUtils()->getFileData((folder + name).c_str(), "r", &size));
        std::vector<char> data;
        // A file that cannot be read still becomes an entry, with no bytes, so the entries keep
        // matching the count.
        if (bytes) {
            data.assign(bytes.get(), bytes.get() + size);
        }
        container.entries.emplace_back(name, std::move(data));
    }
    qvutil::KTDataOutputStreamBuffer* stream = qvutil::KTDataOutputStreamBuffer::create();
    // The magic goes in front of the container and is not part of it; readCurrent skips the same 5
    // bytes before it reads.
    for (char c : kMagic) {
        stream->writeChar(c);
    }
    container.write(stream);
    qvutil::KTData* bundle =
        qvutil::KTData::create(stream->getBufferSize(), const_cast<char*>(stream->getBuffer()), true);
    bundle->retain();
    return bundle;
}

// Works in a fixed order: check the bundle, list the local saves, stage each received file, mark
// the surplus for removal, commit, reload the profile.
bool SavegameBundle::downloadSavegame(qvutil::KTData* data)
{
    std::vector<CloudSavegameData> files;
    if (data == nullptr || !readBundle(data->getData(), data->getSize(), files)) {
        return false;
    }
    // Known before writing: the local level saves that the bundle does not replace.
    const std::vector<std::string> local = Utility::getAllAvailableSavegames();
    // The cloud's saves take the place of this device's all at once: a full disk or a crash at any
    // point leaves the one set or the other, never a mix (the next start finishes or undoes a
    // replacement that a crash cut short).
    ostrevia::FileSetReplacement replacement(writablePath());
    std::set<std::string> received;
    for (const CloudSavegameData& file : files) {
        // Returning here comes before the commit, so the files staged so far replace nothing.
        if (!replacement.stage(file.name, file.data.data(), file.data.size())) {
            qvutil::logError("SavegameBundle: the received " + file.name + " could not be written; no save changed");
            return false;
        }
        received.insert(file.name);
    }
    for (const std::string& name : local) {
        // A bundle may come without a profile, as readBundle drops an empty one; the device then
        // keeps its own.
        if (name != PROFILE_FILE && received.count(name) == 0) {
            replacement.remove(name);
        }
    }
    if (!replacement.commit()) {
        qvutil::logError("SavegameBundle: the received saves could not all take the place of this device's");
        return false;
    }
    // Without a received profile the one in memory is still right and the commit alone decides the
    // result.
    return received.count(PROFILE_FILE) == 0 || reloadProfile();
}

// The size is signed, so a negative one is refused before the casts below could turn it into a
// huge length. A null pointer is accepted only with size 0.
bool SavegameBundle::unpackSavegame(const char* data, int size, const std::string& name, bool isProfile)
{
    if (!isBundleFileName(name) || size < 0 || (size > 0 && data == nullptr)) {
        qvutil::logError("SavegameBundle: refused to write the file " + name);
        return false;
    }
    // The name test must come first, because checkLevelSave reads the level number at a fixed
    // place in the name.
    if (name != PROFILE_FILE && !saveCheck(name, size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string())) {
        qvutil::logError("SavegameBundle: refused to write the damaged save " + name);
        return false;
    }
    if (!kite::KTFileUtils::writeFileAtomically(writablePath() + name, data, static_cast<size_t>(size))) {
        return false;
    }
    return !isProfile || reloadProfile();
}

// Expects the new file to be in place already, and loads it into the shared profile.
bool SavegameBundle::reloadProfile()
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    DataInputStream* stream = DataInputStream::createWithFileName(writablePath() + PROFILE_FILE);
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // The cloud's save replaces this device's: its missions and unlocks too, not a mix of both.
    if (stream == nullptr || !profile->replaceFromStream(stream)) {
        qvutil::logError("SavegameBundle: the received profile could not be loaded");
        return false;
    }
    // Set after the load, so that nothing the file brought can override them, and before save() so
    // that they are stored.
    profile->setCloudSaveEnabled(true);
    profile->setLastSaveTimestamp(now);
    return profile->save();
}

bool SavegameBundle::readBundle(const char* bytes, size_t size, std::vector<CloudSavegameData>& files)
{
    if (bytes == nullptr || size < kMagicSize) {
        qvutil::logError("SavegameBundle: a bundle of " + std::to_string(bytes != nullptr ? size : 0) +
                         " bytes is too short");
        return false;
    }
    // The length test above guarantees the 5 bytes compared here. Whatever does not start with the
    // magic is tried as the older chain.
    const bool read = std::memcmp(bytes, kMagic, kMagicSize) == 0 ? readCurrent(bytes, size, files)
                                                                  : readLegacy(bytes, size, files);
    // Once reading has begun, a refusal hands out an empty list, even if some entries were good.
    if (!read || !checkFiles(files)) {
        files.clear();
        return false;
    }
    // A device without a profile packs an empty one; it must not replace the profile here.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const CloudSavegameData& file) {
                                   return file.name == PROFILE_FILE && file.data.empty();
                               }),
                files.end());
    return true;
}

// Replaces the contents of files, while readLegacy appends record by record and therefore clears
// the list first.
bool SavegameBundle::readCurrent(const char* bytes, size_t size, std::vector<CloudSavegameData>& files)
{
    qvutil::KTDataInputStreamBuffer* stream =
        qvutil::KTDataInputStreamBuffer::create(size - kMagicSize, bytes + kMagicSize);
    CloudDataContainer container;
    if (!container.read(stream)) {
        qvutil::logError("SavegameBundle: the bundle is damaged");
        return false;
    }
    files = std::move(container.entries);
    return true;
}

// A record is four blocks, each a 4-byte length followed by its bytes: the marker, the name, the
// size as text and the contents.
bool SavegameBundle::readLegacy(const char* bytes, size_t size, std::vector<CloudSavegameData>& files)
{
    size_t match = 0;
    // Stops at the first "next"; the bound match + 3 < size keeps the four compared bytes inside
    // the data.
    while (match + 3 < size && std::memcmp(bytes + match, kMarker, kMarkerSize) != 0) {
        ++match;
    }
    // Refused when no marker was found, or when fewer than 4 bytes lie before it and its length
    // cannot be there. A marker at offset 10 gives start 6.
    if (match + 3 >= size || match < 4) {
        qvutil::logError("SavegameBundle: the data is no savegame bundle");
        return false;
    }
    // From the length of the first marker on; what lies before it is not part of the chain.
    const size_t start = match - 4;
    qvutil::KTDataInputStreamBuffer* stream = qvutil::KTDataInputStreamBuffer::create(size - start, bytes + start);
    size_t consumed = 0;
    files.clear();
    std::vector<char> marker;
    // The chain ends at the end of the bytes or at the first marker that is not "next".
    while (consumed < size - start && CloudSavegameData::readBlock(stream, marker) &&
           std::string(marker.begin(), marker.end()) == kMarker) {
        std::vector<char> name;
        std::vector<char> sizeText;
        std::vector<char> block;
        // A marker that cannot be read just ends the chain, but a record that has begun must be
        // complete or the whole bundle is refused.
        if (!CloudSavegameData::readBlock(stream, name) || !CloudSavegameData::readBlock(stream, sizeText) ||
            !CloudSavegameData::readBlock(stream, block)) {
            qvutil::logError("SavegameBundle: a record of the bundle is cut short");
            return false;
        }
        // The 16 are the four lengths. Marker "next", name "user.sav", size text "3" and a block
        // of 3 bytes make 16 + 4 + 8 + 1 + 3 = 32.
        consumed += 16 + marker.size() + name.size() + sizeText.size() + block.size();
        // The size text may claim more than the block holds; the file keeps within the block.
        block.resize(static_cast<size_t>(std::min<uint64_t>(parseLegacySize(sizeText), block.size())));
        files.emplace_back(std::string(name.begin(), name.end()), std::move(block));
    }
    // Happens when "next" was found but the four bytes before it do not give its length, so the
    // first marker read is a different one.
    if (files.empty()) {
        qvutil::logError("SavegameBundle: the bundle holds no record");
        return false;
    }
    return true;
}

// Applies to checkFiles and unpackSavegame alike, and stays in force until the next call.
void SavegameBundle::setSaveCheck(SaveCheck check)
{
    saveCheck = check != nullptr ? check : &SavegameBundle::checkLevelSave;
}

// Offset 5 skips "level" and strtol stops at the dash, so "level12-0.sav" gives 12.
bool SavegameBundle::checkLevelSave(const std::string& name, const std::string& bytes)
{
    // "level<id>-0.sav": the name has been checked to be one of these.
    const long named = std::strtol(name.c_str() + 5, nullptr, 10);
    // No accepted name gives a negative number, so -1 cannot pass for a match if the level is left
    // unset.
    int levelId = -1;
    if (!SavegameCheck::check(bytes, name, false, &levelId)) {
        return false;
    }
    if (levelId != named) {
        qvutil::logError("SavegameBundle: " + name + " holds a save of level " + std::to_string(levelId));
        return false;
    }
    return true;
}

// Stops at the first bad entry. The name is tested before the contents, as the level save test
// relies on its form.
bool SavegameBundle::checkFiles(const std::vector<CloudSavegameData>& files)
{
    std::set<std::string> names;
    for (const CloudSavegameData& file : files) {
        if (!isBundleFileName(file.name)) {
            qvutil::logError("SavegameBundle: the bundle names the file " + file.name + ", which it may not hold");
            return false;
        }
        // Two versions of one save: which of them is the player's cannot be told.
        if (!names.insert(file.name).second) {
            qvutil::logError("SavegameBundle: the bundle holds " + file.name + " twice");
            return false;
        }
        if (file.name != PROFILE_FILE && !saveCheck(file.name, std::string(file.data.begin(), file.data.end()))) {
            qvutil::logError("SavegameBundle: the save " + file.name + " of the bundle is damaged");
            return false;
        }
        // The profile is loaded into a scratch object, so a damaged one leaves the shared profile
        // untouched. An empty one passes here and is dropped by readBundle afterwards.
        if (file.name == PROFILE_FILE && !file.data.empty()) {
            DataInputStream* stream = DataInputStream::createWithData(
                reinterpret_cast<const unsigned char*>(file.data.data()), file.data.size(), PROFILE_FILE);
            PlayerProfile* scratch = PlayerProfile::create();
            if (stream == nullptr || scratch == nullptr || !scratch->loadFromStream(stream)) {
                qvutil::logError("SavegameBundle: the profile of the bundle is damaged");
                return false;
            }
        }
    }
    return true;
}

} // namespace ashvale
