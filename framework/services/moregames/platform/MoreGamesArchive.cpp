/*
 * Turns a zip archive into files in two passes over its directory. The first pass reads names and
 * announced sizes only and refuses the whole archive on the first bad entry, before the disk is
 * touched. The second walks the same entries in the same order, reads each one into memory and
 * writes it through a temporary file. An entry that fails in the second pass stops the work, while
 * files written before it stay in place.
 */
#include "framework/services/moregames/platform/MoreGamesArchive.h"

#include "framework/core/Log.h"

#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace qvplatform {

namespace {

namespace fs = std::filesystem;

// What the first pass has checked about an entry; the second pass takes name and size from here
// and does not read them from the archive again.
struct Entry {
    std::string name;
    unsigned long size;
};

using Archive = std::unique_ptr<void, int (*)(unzFile)>;

// Always returns false, so that a check can log its reason and fail in one statement.
bool refuse(const std::string& archivePath, const std::string& reason)
{
    qvutil::logError("More games: the archive " + archivePath + " is refused: " + reason);
    return false;
}

// The entries of the archive in order, all checked; false with the log line on the first fault.
bool listEntries(unzFile zip, const std::string& archivePath, std::vector<Entry>& entries)
{
    unsigned long total = 0;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip)) {
        if (status != UNZ_OK) {
            return refuse(archivePath, "its directory is damaged");
        }
        unz_file_info info;
        char name[1024];
        // A name of 1024 bytes or more does not fit the buffer and is refused, since a shortened
        // name would be checked and written as a different path.
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name)) {
            return refuse(archivePath, "an entry name cannot be read");
        }
        const std::string entryName(name, info.size_filename);
        if (!MoreGamesArchive::isSafeEntryName(entryName)) {
            return refuse(archivePath, "the entry \"" + entryName + "\" leaves the content folder");
        }
        if (entries.size() >= MoreGamesArchive::kMaxEntries) {
            return refuse(archivePath, "it has too many entries");
        }
        // The second test compares with what is left of the total and so cannot overflow: total
        // never exceeds the limit, and the subtraction never goes below zero. After 60 MiB of
        // entries, one of 5 MiB is refused although a single entry may have 16 MiB.
        if (info.uncompressed_size > MoreGamesArchive::kMaxEntrySize ||
            info.uncompressed_size > MoreGamesArchive::kMaxTotalSize - total) {
            return refuse(archivePath, "the entry \"" + entryName + "\" is too large");
        }
        total += info.uncompressed_size;
        entries.push_back(Entry{entryName, info.uncompressed_size});
    }
    return true;
}

// The current entry's bytes; false when they are fewer or more than announced or fail their check.
bool readEntry(unzFile zip, const Entry& entry, std::string& bytes)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    // One byte more than announced keeps the buffer non-empty for an empty entry and leaves room
    // for a count that is too high: 11 bytes for an entry announced with 10 fail the comparison
    // below.
    bytes.assign(entry.size + 1, '\0');
    const int read = unzReadCurrentFile(zip, &bytes[0], static_cast<unsigned>(bytes.size()));
    // Closing checks the entry's CRC once it was read whole.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    if (read < 0 || static_cast<unsigned long>(read) != entry.size || !closed) {
        return false;
    }
    bytes.resize(entry.size);
    return true;
}

}  // namespace

// A reader of the path sees the old file or the new one, because the bytes are complete under the
// ".part" name before the rename. The error of making the folders is not looked at here; a folder
// that is missing shows when the temporary file cannot be opened.
bool MoreGamesArchive::writeFile(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    const fs::path target(path);
    fs::create_directories(target.parent_path(), error);
    const fs::path temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// The name is judged as text alone, without looking at the disk. Control characters are refused
// too, and names are also written to the log.
bool MoreGamesArchive::isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos) {
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    // Walks the segments between slashes. "a/b" gives "a" and "b"; "a/" gives "a" and an empty
    // last segment, which is allowed; "a//b" has an empty segment in the middle and is refused, as
    // is "a/../b".
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string segment = name.substr(start, end - start);
        // Empty segments only at the end (a folder entry) are fine.
        if (segment == ".." || segment == "." || (segment.empty() && end != name.size())) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

MoreGamesArchive::Result MoreGamesArchive::unpack(const std::string& archivePath, const std::string& folder)
{
    // The archive is closed on every return path by the deleter, which does not run when opening
    // gave null.
    Archive zip(unzOpen(archivePath.c_str()), unzClose);
    if (!zip) {
        return Result::NotOpened;
    }
    std::vector<Entry> entries;
    if (!listEntries(zip.get(), archivePath, entries)) {
        return Result::Refused;
    }
    const fs::path root(folder);
    size_t index = 0;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK && index < entries.size();
         status = unzGoToNextFile(zip.get()), ++index) {
        const Entry& entry = entries[index];
        std::error_code error;
        // A trailing slash marks a folder entry, which has no bytes to read. The name cannot be
        // empty here, because the first pass refuses empty names.
        if (entry.name.back() == '/') {
            fs::create_directories(root / entry.name, error);
            if (error) {
                refuse(archivePath, "the folder " + entry.name + " cannot be made");
                return Result::Refused;
            }
            continue;
        }
        std::string bytes;
        if (!readEntry(zip.get(), entry, bytes)) {
            refuse(archivePath, "the entry \"" + entry.name + "\" is damaged");
            return Result::Refused;
        }
        if (!writeFile((root / entry.name).string(), bytes)) {
            refuse(archivePath, "the entry \"" + entry.name + "\" cannot be written");
            return Result::Refused;
        }
    }
    // The walk also ends when the directory cannot be read any further; fewer entries than the
    // first pass listed means that the content is incomplete.
    if (index != entries.size()) {
        refuse(archivePath, "its directory is damaged");
        return Result::Refused;
    }
    return Result::Unpacked;
}

}  // namespace qvplatform
