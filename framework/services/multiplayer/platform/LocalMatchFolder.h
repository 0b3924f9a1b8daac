#pragma once

#include "framework/services/multiplayer/platform/LocalMatchFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvplatform {

// The shared match folder as this copy last looked at it. The folder is written by other
// processes, so a look must stay cheap and must never wait on them: a file is read again only
// when it changed since the last look (another inode, size or modification time), anything but
// a regular file of a match's size is refused unopened, and a damaged file is told about once,
// when it is first seen so. Main thread only.
class LocalMatchFolder {
public:
    // With a trailing slash; forgets what was seen of the last folder.
    void setPath(const std::string& folder);
    const std::string& path() const { return mPath; }

    // Lists the folder's match files and reads those that changed.
    void look();
    // Looks at one match file only; the match as `find` then answers it.
    const LocalMatchFile* lookAt(const std::string& matchId);
    // Every match file's id at the last look, sorted, damaged ones too.
    const std::vector<std::string>& ids() const { return mIds; }
    bool contains(const std::string& matchId) const { return mEntries.count(matchId) != 0; }
    // The match as last read; null when its file was refused or is not known.
    const LocalMatchFile* find(const std::string& matchId) const;
    void forget();

    // Removes the temporaries of writers that died mid-write. Writers hold the folder's lock
    // while their temporary exists, so the caller must hold it too.
    void removeStaleTemporaries() const;

private:
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        unsigned mode = 0;
        bool operator==(const Stamp& other) const;
    };
    struct Entry {
        Stamp stamp;
        bool readable = false;
        LocalMatchFile match;
    };

    // Updates the entry of a listed id; false when the file is gone.
    bool refresh(const std::string& matchId);

    std::string mPath;
    std::map<std::string, Entry> mEntries;
    std::vector<std::string> mIds;
};

}  // namespace qvplatform
