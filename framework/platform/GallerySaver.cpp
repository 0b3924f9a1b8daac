/*
 * Turns a caller's raw pixel buffer into an opaque PNG file in the gallery folder. The buffer is
 * first checked against its stated size, then widened to four bytes a pixel, and written through
 * KTImage under a cleaned-up file name. A failed check or write logs a line and returns false,
 * leaving savedPath untouched.
 */
#include "framework/platform/GallerySaver.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "framework/core/Log.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>

namespace qvinternal {

namespace {

// Replacing characters comes before stripping leading dots, so "../a b" becomes ".._a_b", then
// "_a_b", and at last "_a_b.png".
std::string safeFileName(const std::string& fileName)
{
    std::string name;
    for (char c : fileName) {
        bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        name += kept ? c : '_';
    }
    // No hidden files and no way up out of the folder.
    while (!name.empty() && name[0] == '.') {
        name.erase(0, 1);
    }
    if (name.empty()) {
        name = "image-" + std::to_string(static_cast<long long>(time(nullptr)));
    }
    // The length test keeps size() - 4 from wrapping on short names. The match is case-sensitive,
    // so "a.PNG" becomes "a.PNG.png".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) {
        name += ".png";
    }
    return name;
}

}  // namespace

std::string GallerySaver::galleryPath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "gallery/";
}

bool GallerySaver::saveRawPixels(const unsigned char* pixels, unsigned long byteCount, int width, int height,
                                 int bitsPerPixel, const std::string& fileName, std::string* savedPath)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        qvutil::logError("Error saving image to gallery: no pixels of a supported kind");
        return false;
    }
    const unsigned long count = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
    const unsigned long bytesPerPixel = static_cast<unsigned long>(bitsPerPixel) / 8;
    // Rows must be tightly packed: a 2 × 2 image of 24 bits needs exactly 12 bytes, and a buffer
    // with padded rows is refused.
    if (byteCount != count * bytesPerPixel) {
        qvutil::logError("Error saving image to gallery: the pixel buffer does not match its size");
        return false;
    }
    // The image keeps four bytes a pixel; the photo is opaque.
    std::vector<unsigned char> rgba(count * 4);
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned char* source = pixels + i * bytesPerPixel;
        rgba[i * 4] = source[0];
        rgba[i * 4 + 1] = source[1];
        rgba[i * 4 + 2] = source[2];
        rgba[i * 4 + 3] = 255;
    }
    std::string folder = galleryPath();
    // A folder left by an earlier save is fine. mkdir makes one level only, so the writable folder
    // itself must already exist.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        qvutil::logError("Error saving image to gallery: cannot create " + folder);
        return false;
    }
    kite::KTImage* image = new kite::KTImage();
    std::string path = folder + safeFileName(fileName);
    bool saved = image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), kite::KTImage::kFmtRawData,
                                          width, height, 8) &&
                 image->saveToFile(path.c_str(), true);
    // The reference from new is dropped here on success and failure alike, before the result is
    // looked at.
    image->release();
    if (!saved) {
        qvutil::logError("Error saving image to gallery: cannot write " + path);
        return false;
    }
    if (savedPath != nullptr) {
        *savedPath = path;
    }
    return true;
}

}  // namespace qvinternal
