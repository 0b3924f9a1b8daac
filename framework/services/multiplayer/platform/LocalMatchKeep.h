#pragma once

#include "framework/services/multiplayer/platform/LocalMatchFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvplatform {

// The revision of each match of one player that his copy holds as the match: the last one it wrote,
// or took from the match folder as following from the one it held. Kept in the player's data
// folder, a file a match and a folder of them for each match folder, because the shared folder is
// written by other processes and machines: a damaged, older or forged file there never replaces
// what is kept here, and the copy writes its kept revision back instead. A revision the match
// folder did not take when it was made (a folder that was read-only for a while) waits here,
// unsent, until it does. Main thread only.
class LocalMatchKeep {
public:
    struct Entry {
        LocalMatchFile match;
        // Of `match`, as LocalMatchFile::digest gives it.
        uint64_t digest = 0;
        // Made here, not yet in the match folder.
        bool unsent = false;
        // Its data was taken without being checked: a join of a match with a turn played, or a
        // match first seen so. No state of the match is agreed yet.
        bool unchecked = false;
        // This copy's last turn in the match: its write and a digest of the data it was played on,
        // so that a revision giving that turn back can be told from a forged one.
        uint64_t turnWrite = 0;
        uint64_t turnBase = 0;
        // When `match` is the other player's turn, checked and taken: the agreed revision it was
        // checked against (`hasBase`), so that another turn over that revision, which a sync may
        // keep in its place, is checked against it too.
        bool hasBase = false;
        LocalMatchFile base;
    };

    static constexpr const char* kFolderName = "multiplayer-kept";
    // The head a kept file has before its match.
    static constexpr size_t kHeadSize = 32;

    // The keep of the player (his id as LocalAvatarFile names his picture) for the match folder
    // `matchFolder`, in the data folder `dataFolder`; every match kept there is read. A kept file
    // that cannot be read is logged and left out.
    void open(const std::string& dataFolder, const std::string& player, const std::string& matchFolder);
    const std::string& path() const { return mPath; }

    const Entry* find(const std::string& matchId) const;
    std::vector<std::string> ids() const;
    // Keeps the entry of its match, on disk and here; false, after a log line, when the file could
    // not be written (the entry is held here all the same).
    bool keep(Entry entry);
    void forget(const std::string& matchId);

    // A kept file: the head (flags, the last turn and the size of the match) and the match as the
    // folder's files hold it, then the base revision when there is one.
    static std::vector<char> encode(const Entry& entry);
    // False, with one error line naming `source`, for anything but a whole kept file.
    static bool decode(const char* bytes, size_t size, const std::string& source, Entry& entry);

private:
    std::string mPath;
    std::map<std::string, Entry> mEntries;
};

}  // namespace qvplatform
