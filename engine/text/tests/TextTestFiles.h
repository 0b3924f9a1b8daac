/*
 * Gives tests real files to load: text with exact bytes, and PNG images computed pixel by pixel.
 * Both writers put their file under one temporary folder, made on first use and deleted with its
 * contents at normal process exit, and return the path. Names may include subfolders, which are
 * created as needed.
 */
#ifndef KITE_TEXT_TESTS_TEXTTESTFILES_H
#define KITE_TEXT_TESTS_TEXTTESTFILES_H

#include "engine/render/KTImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kitetest {

// One temporary folder per test process, removed when the process ends.
class TextTestFolder {
public:
    static const std::filesystem::path& path()
    {
        static TextTestFolder folder;
        return folder.root;
    }

private:
    TextTestFolder()
    {
        // mkdtemp writes the unique letters over the X's in place, so it needs a modifiable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-text-XXXXXX").string();
        root = mkdtemp(&pattern[0]);
    }
    ~TextTestFolder()
    {
        // Given an error code, remove_all reports a failed removal through it instead of throwing
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

inline std::string writeTextFile(const std::string& name, const std::string& content)
{
    std::filesystem::path path = TextTestFolder::path() / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

// Writes a PNG of `width` x `height` whose pixel (x, y from the top) is `colour(x, y)` as R, G, B, A;
// returns its full path.
inline std::string writePng(const std::string& name, int width, int height,
                            const std::function<uint32_t(int, int)>& colour)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // The top byte is red: 0xFF000080 becomes 255, 0, 0, 128.
            p[0] = static_cast<unsigned char>(c >> 24);
            p[1] = static_cast<unsigned char>(c >> 16);
            p[2] = static_cast<unsigned char>(c >> 8);
            p[3] = static_cast<unsigned char>(c);
        }
    }
    std::filesystem::path path = TextTestFolder::path() / name;
    std::filesystem::create_directories(path.parent_path());
    kite::KTImage* image = new kite::KTImage();
    image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), kite::KTImage::kFmtRawData, width, height, 8);
    image->saveToFile(path.string().c_str(), false);
    image->release();
    return path.string();
}

} // namespace kitetest

#endif
