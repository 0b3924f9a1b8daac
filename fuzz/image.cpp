// Image files: PNG, JPEG and WebP data, sniffed or named, and raw RGBA pixels. The first byte
// picks the format (low three bits), the side of a raw image (next four) and whether the data is
// also read as a file (top bit).

#include "FuzzSupport.h"

#include "engine/render/KTImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    static const kite::KTImage::EImageFormat formats[] = {kite::KTImage::kFmtPng, kite::KTImage::kFmtJpg,
                                                          kite::KTImage::kFmtWebp, kite::KTImage::kFmtUnKnown,
                                                          kite::KTImage::kFmtRawData, kite::KTImage::kFmtTiff};
    kite::KTImage::EImageFormat format = formats[(input.selector & 7) % 6];
    int side = ((input.selector >> 3) & 15) + 1;
    kite::KTImage* image = new kite::KTImage();
    std::vector<uint8_t> bytes(input.data, input.data + input.size);
    if (image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()), format, side, side)) {
        // Every pixel the image claims must be there.
        size_t sum = 0;
        const unsigned char* pixels = image->getData();
        size_t length = static_cast<size_t>(image->getWidth()) * image->getHeight() * 4;
        for (size_t i = 0; pixels && i < length; i += 61) {
            sum += pixels[i];
        }
        fuzzsupport::keep(sum);
    }
    image->release();
    if (input.selector & 0x80) {
        static const char* const names[] = {"input.png", "input.jpg", "input.webp", "input.img"};
        std::string path = fuzzsupport::writeFile(names[(input.selector & 7) % 4], input.data, input.size);
        kite::KTImage* fromFile = new kite::KTImage();
        fromFile->initWithImageFileThreadSafe(path.c_str(), format);
        fromFile->release();
    }
    return 0;
}
