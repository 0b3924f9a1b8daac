// The shared match folder as anything with access to it may have left it, looked at as a signed-in
// copy looks at it: listed twice (the second look reads only what changed), every match asked
// for, then one turn written to the first readable match under the folder's lock.
//
// The input is a list of entries: a kind byte, a name byte, the modification time (8 bytes, little
// endian, seconds, may be far outside 1970..2262), a length (2 bytes, little endian) and that many
// bytes. Kinds: a regular file of the bytes, a symlink to /dev/zero, a FIFO, a symlink to the
// entry before, a folder, a sparse file larger than a match can be (by the first byte in MiB).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using qvplatform::LocalMatchFile;

uint64_t little(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t index = 0; index < count; ++index) {
        value |= static_cast<uint64_t>(bytes[index]) << (8 * index);
    }
    return value;
}

void writeBytes(const std::string& path, const uint8_t* bytes, size_t length)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
}

void plant(const std::string& folder, const uint8_t* data, size_t size)
{
    std::string previous;
    size_t at = 0;
    while (size - at >= 12) {
        const uint8_t kind = data[at] % 6;
        const std::string id = "m" + std::to_string(data[at + 1] % 8);
        const time_t seconds = static_cast<time_t>(static_cast<int64_t>(little(data + at + 2, 8)));
        const size_t length = std::min<size_t>(little(data + at + 10, 2), size - at - 12);
        const uint8_t* bytes = data + at + 12;
        at += 12 + length;
        const std::string path = LocalMatchFile::pathFor(folder, id);
        std::error_code ignored;
        fs::remove_all(path, ignored);
        switch (kind) {
        case 0:
            writeBytes(path, bytes, length);
            break;
        case 1:
            fs::create_symlink("/dev/zero", path, ignored);
            break;
        case 2:
            mkfifo(path.c_str(), 0600);
            break;
        case 3:
            fs::create_symlink(previous.empty() ? path : previous, path, ignored);
            break;
        case 4:
            fs::create_directory(path, ignored);
            break;
        default:
            writeBytes(path, bytes, length);
            fs::resize_file(path, LocalMatchFile::kMaxFileSize + 1 + (length >= 1 ? bytes[0] : 0) * (1u << 20), ignored);
            break;
        }
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        previous = path;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = (fuzzsupport::folder() / "matches").string() + "/";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directory(folder, ignored);
    plant(folder, data, size);

    qvplatform::LocalMatchFolder view;
    view.setPath(folder);
    view.look();
    view.look();
    std::string first;
    for (const std::string& id : view.ids()) {
        const LocalMatchFile* match = view.lookAt(id);
        if (match != nullptr && first.empty()) {
            first = id;
        }
        fuzzsupport::keep(match != nullptr ? match->data.size() : 0);
    }
    if (!first.empty()) {
        LocalMatchFile written;
        if (LocalMatchFile::update(folder, first, false, [](LocalMatchFile& match) {
                match.data.push_back('t');
                return true;
            }, written) == LocalMatchFile::Result::WRITTEN) {
            view.look();
            const LocalMatchFile* again = view.find(first);
            if (again == nullptr || again->revision != written.revision || again->revision <= 0) {
                std::abort();
            }
        }
    }
    {
        const qvplatform::FolderLock lock = LocalMatchFile::lockFolder(folder);
        if (lock.isLocked()) {
            view.removeStaleTemporaries();
        }
    }
    return 0;
}
