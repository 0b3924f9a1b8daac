#ifndef QVINTERNAL_PLATFORM_GALLERYSAVER_H
#define QVINTERNAL_PLATFORM_GALLERYSAVER_H

#include <string>

namespace qvinternal {

// The photo gallery of this platform: PNG files in the folder "gallery" of the writable folder.
class GallerySaver {
public:
    // The gallery folder, with a trailing "/".
    static std::string galleryPath();
    // Writes `width` × `height` pixels of 24 or 32 bits (rows top to bottom, RGB or RGBA) as an
    // opaque PNG named after `fileName` (letters, digits, ".", "-" and "_" kept, anything else
    // replaced; a time-stamped name when empty). False, with a log line, when the pixels do not
    // match their size or the file cannot be written; `savedPath` gets the file's path on success.
    static bool saveRawPixels(const unsigned char* pixels, unsigned long byteCount, int width, int height,
                              int bitsPerPixel, const std::string& fileName, std::string* savedPath);
};

}  // namespace qvinternal

#endif
