/*
 * Reads TGA images from a file or from memory into a record with its pixels, and can flip them or
 * reduce them to grey. tgaLoad fetches the file and hands its bytes to tgaLoadFromBuffer, which
 * parses the header, rejects what it cannot decode, allocates the pixels, decodes plain or
 * run-length data and flips top-down images last. A failure in those steps shows in the record's
 * status, so a non-null result from tgaLoad is not yet a usable image. tgaDestroy releases the
 * record and its pixels.
 */
#include "engine/render/ktImageTGA.h"

#include "engine/platform/KTFileUtils.h"

#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

constexpr unsigned long kHeaderSize = 18;
// The largest image read (1024 x 1024 cells, far beyond any grid map): the pixels are allocated
// before they are read, and the atlas makes a quad for every cell.
constexpr size_t kMaxPixels = 1024u * 1024;
// A run-length packet covers at most this many pixels.
constexpr size_t kPixelsPerPacket = 128;

// Rounds down, so a depth of 15 would give 1; tgaLoadFromBuffer therefore refuses depths that are
// not multiples of 8.
size_t bytesPerPixel(const sImageTGA* info)
{
    return info->pixelDepth / 8u;
}

// Needs positive dimensions: a negative int16_t would turn into a huge size_t.
size_t pixelCount(const sImageTGA* info)
{
    return static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
}

void swapRedAndBlue(unsigned char* pixel)
{
    unsigned char first = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = first;
}

// Whether the bytes after the header can hold the image at all: the whole pixels when stored
// plainly, at least one packet per 128 pixels when run-length encoded.
bool enoughData(unsigned long size, const sImageTGA* info)
{
    // tgaLoadHeader has already refused sizes under 18, so this unsigned subtraction cannot wrap.
    const size_t available = size - kHeaderSize;
    const size_t stride = bytesPerPixel(info);
    const size_t count = pixelCount(info);
    if (info->type == 10) {
        // Rounds the packet count up: 300 pixels of 4 bytes need at least 3 packets of 1 + 4
        // bytes, so 15 bytes.
        return (count + kPixelsPerPacket - 1) / kPixelsPerPacket * (1 + stride) <= available;
    }
    return count * stride <= available;
}

// False when the data ends before every pixel is decoded.
bool loadRunLengthData(const unsigned char* buffer, unsigned long size, sImageTGA* info)
{
    size_t stride = bytesPerPixel(info);
    size_t total = pixelCount(info);
    unsigned long position = kHeaderSize;
    unsigned char pixel[4] = {};
    unsigned pending = 0;
    bool repeated = false;
    // Counts through the whole image rather than row by row, so a packet may run on into the next
    // row.
    for (size_t index = 0; index < total; ++index) {
        bool readPixel = true;
        if (pending == 0) {
            if (position >= size) {
                return false;
            }
            unsigned char packet = buffer[position++];
            // The low seven bits hold the count less one, the top bit marks a run: 0x82 repeats
            // the next pixel three times, 0x02 precedes three separate pixels.
            pending = (packet & 0x7Fu) + 1u;
            repeated = (packet & 0x80u) != 0;
        } else if (repeated) {
            // The rest of a run reuses `pixel`, whose channels were swapped when it was read.
            readPixel = false;
        }
        if (readPixel) {
            if (position + stride > size) {
                return false;
            }
            memcpy(pixel, buffer + position, stride);
            position += stride;
            if (info->pixelDepth > 23) {
                swapRedAndBlue(pixel);
            }
        }
        memcpy(info->imageData + index * stride, pixel, stride);
        --pending;
    }
    return true;
}

} // namespace

bool tgaLoadHeader(const unsigned char* buffer, unsigned long size, sImageTGA* info)
{
    if (buffer == nullptr || info == nullptr || size < kHeaderSize) {
        return false;
    }
    info->type = buffer[2];
    // Little-endian; a stored 40000 becomes -25536 here, which tgaLoadFromBuffer rejects as not
    // positive.
    info->width = static_cast<int16_t>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<int16_t>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) != 0 ? 1 : 0;
    return true;
}

// Expects the header fields to be filled in and imageData to have room for every pixel.
bool tgaLoadImageData(const unsigned char* buffer, unsigned long size, sImageTGA* info)
{
    size_t stride = bytesPerPixel(info);
    size_t length = pixelCount(info) * stride;
    if (size < kHeaderSize || size - kHeaderSize < length) {
        return false;
    }
    memcpy(info->imageData, buffer + kHeaderSize, length);
    // Pixels of 24 and 32 bits are stored blue first; narrower ones have no third byte to swap.
    if (info->pixelDepth > 23) {
        for (size_t offset = 0; offset < length; offset += stride) {
            swapRedAndBlue(info->imageData + offset);
        }
    }
    return true;
}

void tgaFlipImage(sImageTGA* info)
{
    size_t rowSize = static_cast<size_t>(info->width) * bytesPerPixel(info);
    unsigned char* row = static_cast<unsigned char*>(malloc(rowSize));
    if (row == nullptr) {
        info->status = kTGAHeaderOrMemoryFailure;
        return;
    }
    // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + static_cast<size_t>(y) * rowSize;
        unsigned char* bottom = info->imageData + static_cast<size_t>(info->height - 1 - y) * rowSize;
        memcpy(row, top, rowSize);
        memcpy(top, bottom, rowSize);
        memcpy(bottom, row, rowSize);
    }
    free(row);
    info->flipped = 0;
}

void tgaLoadFromBuffer(const unsigned char* buffer, unsigned long size, sImageTGA* info)
{
    if (!tgaLoadHeader(buffer, size, info)) {
        info->status = kTGAHeaderOrMemoryFailure;
        return;
    }
    if (info->type == 1) {
        info->status = kTGAIndexedColour;
        return;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = kTGAUnsupportedType;
        return;
    }
    // Depths that are not whole bytes, or wider than the 4-byte pixel holder, cannot be sized.
    if (info->width <= 0 || info->height <= 0 || info->pixelDepth == 0 || info->pixelDepth > 32 ||
        info->pixelDepth % 8 != 0) {
        info->status = kTGAHeaderOrMemoryFailure;
        return;
    }
    // Sizes are checked against the limit and the bytes present before anything is allocated.
    if (pixelCount(info) > kMaxPixels) {
        info->status = kTGAHeaderOrMemoryFailure;
        return;
    }
    if (!enoughData(size, info)) {
        info->status = kTGAReadingFailed;
        return;
    }
    // Replaces the pointer without freeing it, so the record must not own pixels on entry.
    info->imageData = static_cast<unsigned char*>(calloc(pixelCount(info), bytesPerPixel(info)));
    if (info->imageData == nullptr) {
        info->status = kTGAHeaderOrMemoryFailure;
        return;
    }
    const bool complete =
        info->type == 10 ? loadRunLengthData(buffer, size, info) : tgaLoadImageData(buffer, size, info);
    // The partly filled pixels stay with the record until tgaDestroy.
    if (!complete) {
        info->status = kTGAReadingFailed;
        return;
    }
    // Set before the flip, because tgaFlipImage overwrites the status when it gets no memory for
    // its spare row.
    info->status = kTGALoaded;
    if (info->flipped) {
        tgaFlipImage(info);
    }
}

sImageTGA* tgaLoad(const char* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    unsigned long size = 0;
    unsigned char* buffer = KTFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (buffer == nullptr) {
        return nullptr;
    }
    // Zeroed, so imageData is null and tgaDestroy works even when loading stops before the
    // allocation.
    sImageTGA* info = static_cast<sImageTGA*>(calloc(1, sizeof(sImageTGA)));
    if (info != nullptr) {
        tgaLoadFromBuffer(buffer, size, info);
    }
    delete[] buffer;
    return info;
}

void tgaRGBtogreyscale(sImageTGA* info)
{
    // Fewer than three bytes per pixel hold no R, G and B to mix.
    if (info == nullptr || info->imageData == nullptr || info->pixelDepth < 24) {
        return;
    }
    size_t stride = bytesPerPixel(info);
    size_t count = pixelCount(info);
    unsigned char* grey = static_cast<unsigned char*>(malloc(count));
    if (grey == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = info->imageData + i * stride;
        // Red comes first after loading, and the fraction is cut off: pure red gives 0.30 * 255 =
        // 76.5, stored as 76. Alpha is dropped.
        grey[i] = static_cast<unsigned char>(
            static_cast<int>(0.30 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2]));
    }
    // The old pixels go only once the grey ones are complete; without memory the image stays as it
    // was.
    free(info->imageData);
    info->imageData = grey;
    info->pixelDepth = 8;
    info->type = 3;
}

void tgaDestroy(sImageTGA* info)
{
    if (info == nullptr) {
        return;
    }
    free(info->imageData);
    free(info);
}

} // namespace kite
