#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qvplatform {

struct LocalImage;

// A player's picture in the shared match folder, "<player id as hex>.avatar": a PNG file that
// the player's own copy writes at sign-in and every copy reads for the versus and result screens.
// Any process may have put it there, so it is outside data: only a PNG of a picture of at most
// kMaxSide pixels a side, in a regular file of at most kMaxFileSize bytes, is handed on.
struct LocalAvatarFile {
    static constexpr const char* kExtension = ".avatar";
    static constexpr size_t kMaxFileSize = 256u << 10;
    static constexpr int kMaxSide = 512;

    // The file's name in the folder; the id is written as hex, so any id names a file.
    static std::string nameFor(const std::string& playerId);
    // False, with one error line naming `source`, unless the bytes start as a PNG of a picture
    // whose sides are 1 to kMaxSide pixels.
    static bool check(const char* bytes, size_t size, const std::string& source);
    // The checked bytes of the player's picture; false (logged, but for a missing file) otherwise.
    static bool read(const std::string& folder, const std::string& playerId, std::vector<char>& bytes);
    // Encodes the picture, cut round, as PNG through a temporary of this writer's own, renamed
    // into place (writeFolderFile: the caller holds the folder's lock).
    static bool write(const std::string& folder, const std::string& playerId, const LocalImage& image);
};

}  // namespace qvplatform
