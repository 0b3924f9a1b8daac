/*
 * Reads entries of a zip archive through minizip. The constructor opens the archive twice, and
 * setFilter walks each handle's directory into a map from entry name to position, sizes and
 * method. getFileData looks a name up there, jumps straight to the stored position and inflates
 * the entry into a new array. Since a minizip handle has one current entry at a time, reads
 * through the same object must not overlap.
 */
#include "engine/render/ZipFile.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"

#include <minizip/unzip.h>

#include <cstdint>
#include <map>
#include <new>

namespace kite {

struct ZipEntryInfo {
    unz64_file_pos pos;
    uint64_t uncompressedSize;
    uint64_t compressedSize;
    unsigned long method;
};

struct ZipFilePrivate {
    unzFile zipFile = nullptr;
    std::map<std::string, ZipEntryInfo> fileList;
};

namespace {

// Refills the handle's map; an entry that minizip cannot describe is left out and the walk goes
// on. With the filter "img/" the entry "img/a.png" is kept and "snd/img/a.png" is not, since the
// comparison starts at the first character.
bool indexEntries(ZipFilePrivate* handle, const std::string& filter)
{
    if (handle == nullptr || handle->zipFile == nullptr) {
        return false;
    }
    handle->fileList.clear();
    // Longer names are cut; the last byte always ends the text.
    char name[256] = {};
    unz_file_info64 info;
    int error = unzGoToFirstFile(handle->zipFile);
    while (error == UNZ_OK) {
        unz64_file_pos position;
        if (unzGetCurrentFileInfo64(handle->zipFile, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) == UNZ_OK &&
            unzGetFilePos64(handle->zipFile, &position) == UNZ_OK) {
            std::string entry(name);
            if (filter.empty() || entry.compare(0, filter.size(), filter) == 0) {
                handle->fileList[entry] =
                    ZipEntryInfo{position, info.uncompressed_size, info.compressed_size, info.compression_method};
            }
        }
        error = unzGoToNextFile(handle->zipFile);
    }
    return true;
}

ZipFilePrivate* openHandle(const std::string& zipFile)
{
    ZipFilePrivate* handle = new ZipFilePrivate();
    handle->zipFile = unzOpen64(zipFile.c_str());
    return handle;
}

void closeHandle(ZipFilePrivate* handle)
{
    if (handle != nullptr && handle->zipFile != nullptr) {
        unzClose(handle->zipFile);
    }
    delete handle;
}

} // namespace

// Both handles must open before either is indexed; if one fails, both maps start empty, so
// fileExists gives false and getFileData null.
ZipFile::ZipFile(const std::string& zipFile, const std::string& filter)
    : data(openHandle(zipFile)), secondData(openHandle(zipFile))
{
    if (data->zipFile != nullptr && secondData->zipFile != nullptr) {
        setFilter(filter);
    }
}

ZipFile::~ZipFile()
{
    closeHandle(data);
    closeHandle(secondData);
}

bool ZipFile::setFilter(const std::string& filter)
{
    if (!indexEntries(data, filter)) {
        return false;
    }
    indexEntries(secondData, filter);
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const
{
    return data != nullptr && data->fileList.count(fileName) > 0;
}

unsigned char* ZipFile::getFileData(const std::string& fileName, unsigned long* size)
{
    if (size != nullptr) {
        *size = 0;
    }
    if (data == nullptr || data->zipFile == nullptr || fileName.empty()) {
        return nullptr;
    }
    auto found = data->fileList.find(fileName);
    if (found == data->fileList.end()) {
        return nullptr;
    }
    const ZipEntryInfo& entry = found->second;
    // The sizes come from the archive's own directory, so they are weighed before any memory is
    // reserved. Method 0 is a stored, uncompressed entry.
    if (!KTFileUtils::isPlausibleInflatedLength(entry.uncompressedSize, entry.compressedSize, entry.method != 0)) {
        KTLog("Error: kite: ZipFile: entry %s claims %llu bytes from %llu compressed bytes", fileName.c_str(),
              static_cast<unsigned long long>(entry.uncompressedSize),
              static_cast<unsigned long long>(entry.compressedSize));
        return nullptr;
    }
    if (unzGoToFilePos64(data->zipFile, &entry.pos) != UNZ_OK || unzOpenCurrentFile(data->zipFile) != UNZ_OK) {
        return nullptr;
    }
    // At least one byte, so that an empty entry yields a non-null array with size 0, distinct from
    // a failure.
    unsigned char* buffer = new (std::nothrow) unsigned char[entry.uncompressedSize > 0 ? entry.uncompressedSize : 1];
    uint64_t total = 0;
    bool complete = buffer != nullptr;
    while (complete && total < entry.uncompressedSize) {
        uint64_t left = entry.uncompressedSize - total;
        // minizip takes an unsigned length but returns an int, so a request is held to 2^30 bytes:
        // a 2.5 GiB entry needs at least three reads.
        unsigned request = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
        int read = unzReadCurrentFile(data->zipFile, buffer + total, request);
        if (read <= 0) {
            complete = false;
        } else {
            total += static_cast<unsigned>(read);
        }
    }
    // A damaged entry (short read or bad CRC) gives nothing rather than part of the data.
    if (unzCloseCurrentFile(data->zipFile) != UNZ_OK) {
        complete = false;
    }
    if (!complete) {
        delete[] buffer;
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<unsigned long>(total);
    }
    return buffer;
}

} // namespace kite
