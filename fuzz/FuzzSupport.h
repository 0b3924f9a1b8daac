#pragma once

// Helpers shared by the fuzz targets: readers that take a path get the input as a file in a
// private temporary folder, readers that draw get one offscreen GL window per process, and every
// input ends by draining the autorelease pool so that its objects are released before the next.

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/platform/KTSDLView.h"
#include "engine/render/ktPngEncoder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzsupport {

// The process's own folder, removed when the process ends.
inline const std::filesystem::path& folder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "ashvale-fuzz-XXXXXX").string();
            path = mkdtemp(&pattern[0]);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder instance;
    return instance.path;
}

// Writes `size` bytes to `name` in the process's folder and answers its full path.
inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::filesystem::path path = folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

inline std::string writeFile(const std::string& name, const std::string& text)
{
    return writeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A small opaque PNG named `name` in the process's folder, for readers that need an image beside
// the file they read; answers its full path.
inline std::string writeImage(const std::string& name, unsigned width = 64, unsigned height = 64)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0xff);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<unsigned char>(i / 4);
    }
    std::vector<unsigned char> png = kite::ktEncodePngRGBA(width, height, rgba);
    return writeFile(name, png.data(), png.size());
}

// Opens the offscreen window on first use; false when there is no GL.
inline bool ensureGL()
{
    static kite::KTSDLView* view = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        kite::KTSDLView* window = kite::KTSDLView::viewWithFrame(64, 64, kite::kKTColorFormatRGBA8, kite::kKTDepthFormat16);
        if (window) {
            // Texture loading checks sizes against the driver's limits.
            window->makeCurrent();
            kite::KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        }
        return window;
    }();
    if (view) {
        view->makeCurrent();
    }
    return view != nullptr;
}

// Keeps a value computed from decoded bytes, so that reading them is not optimised away.
inline volatile size_t keptValue = 0;

inline void keep(size_t value)
{
    keptValue = value;
}

// Releases what the input autoreleased.
inline void drainPool()
{
    kite::KTPoolManager::sharedPoolManager()->pop();
}

// Splits an input into a leading selector byte and the rest.
struct Input {
    uint8_t selector;
    const uint8_t* data;
    size_t size;
};

inline Input split(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return {0, data, 0};
    }
    return {data[0], data + 1, size - 1};
}

} // namespace fuzzsupport
