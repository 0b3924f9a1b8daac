/*
 * Keeps players' pictures in the shared folder as PNG files and reads them back. Both directions
 * build the path from the player id in the same way. Reading loads the whole file but judges it by
 * size and its first 24 bytes, so pixel data that does not decode is left for the later decoder to
 * find. Writing tests the raw picture, four bytes a pixel, blanks the corners on a copy, encodes
 * that and hands it to the folder's common write function.
 */
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"

#include "engine/render/KTImage.h"
#include "framework/core/Log.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qvplatform {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its numbers high byte first: 00 00 02 00 reads as 512, whatever the machine's own
// byte order.
uint32_t bigEndian(const char* at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

}  // namespace

// Two lower-case digits a byte keep ids apart even where file names ignore case: "A1" gives
// "4131.avatar", "a1" gives "6131.avatar". Reading each byte as unsigned keeps the index within 0
// to 15 above 127 as well.
std::string LocalAvatarFile::nameFor(const std::string& playerId)
{
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (unsigned char c : playerId) {
        name += digits[c >> 4];
        name += digits[c & 15];
    }
    return name + kExtension;
}

bool LocalAvatarFile::check(const char* bytes, size_t size, const std::string& source)
{
    // Signature, then the first chunk: length 13, "IHDR", width, height.
    const size_t head = sizeof(kSignature) + 4 + 4 + 8;
    std::string reason;
    if (size > kMaxFileSize) {
        reason = "is larger than a picture can be";
    } else if (size < head || std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0 ||
               bigEndian(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        reason = "is no PNG picture";
    } else {
        // The length test above ensures 24 bytes, so the sides at 16 and 20 can be read. They stay
        // unsigned: a huge value fails the upper bound instead of turning negative.
        const uint32_t width = bigEndian(bytes + 16);
        const uint32_t height = bigEndian(bytes + 20);
        if (width < 1 || height < 1 || width > static_cast<uint32_t>(kMaxSide) ||
            height > static_cast<uint32_t>(kMaxSide)) {
            reason = "is a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        }
    }
    if (!reason.empty()) {
        qvutil::logError("Avatar " + source + " " + reason + "; not shown");
        return false;
    }
    return true;
}

bool LocalAvatarFile::read(const std::string& folder, const std::string& playerId, std::vector<char>& bytes)
{
    const std::string path = folder + nameFor(playerId);
    // Handing this over makes readFolderFile pass over an absent picture without a log line.
    bool missing = false;
    if (!readFolderFile(path, kMaxFileSize, "Avatar", bytes, &missing) || !check(bytes.data(), bytes.size(), path)) {
        // A caller that ignores the answer still gets no unchecked bytes.
        bytes.clear();
        return false;
    }
    return true;
}

bool LocalAvatarFile::write(const std::string& folder, const std::string& playerId, const LocalImage& image)
{
    // Within the bounds below this is at most 512 x 512 x 4 = 1048576, which also fits the int the
    // encoder takes.
    const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide ||
        image.pixels.size() != size) {
        qvutil::logError("The picture of " + playerId + " cannot be shared: it has no fitting size");
        return false;
    }
    const std::string path = folder + nameFor(playerId);
    // The screens show players in round frames: what lies outside the circle is left clear.
    std::vector<unsigned char> pixels = image.pixels;
    const float centreX = image.width / 2.0f;
    const float centreY = image.height / 2.0f;
    const float radius = std::min(centreX, centreY);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float dx = x + 0.5f - centreX;
            const float dy = y + 0.5f - centreY;
            // Measured from pixel centres. In a 4 x 4 picture the radius is 2: pixel (0,0) lies at
            // 1.5² + 1.5² = 4.5 > 4 and is cleared, pixel (1,0) at 0.5² + 1.5² = 2.5 stays.
            if (dx * dx + dy * dy > radius * radius) {
                std::fill_n(pixels.begin() + (static_cast<size_t>(y) * image.width + x) * 4, 4, 0);
            }
        }
    }
    kite::KTImage* encoder = new kite::KTImage();
    std::vector<unsigned char> encoded;
    const bool made = encoder->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                                 kite::KTImage::kFmtRawData, image.width, image.height) &&
                      encoder->encodePNG(encoded, false);
    encoder->release();
    // Through the folder's own temporaries, which a sign-in sweeps away after a crash.
    if (!made || !writeFolderFile(path, std::vector<char>(encoded.begin(), encoded.end()), "Avatar")) {
        qvutil::logError("The picture of " + playerId + " cannot be written to " + path);
        return false;
    }
    return true;
}

}  // namespace qvplatform
