#pragma once

#include <string>
#include <vector>

namespace qvplatform {

// The window's command-line options, `--window WxH` and `--fullscreen`, taken out of the command
// line before the game reads the rest.
struct WindowOptions {
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 640;
    // The smallest window and the largest side a window may ask for.
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 320;
    static constexpr int kMaximumSide = 16384;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool fullscreen = false;
    // An option was malformed; `error` says which.
    bool failed = false;
    std::string error;

    // Reads the options from `arguments` (the program name first) and removes them; what remains
    // is the game's command line.
    static WindowOptions take(std::vector<std::string>& arguments);
    // "WxH" with sides from the minimum to the maximum; false otherwise.
    static bool parseSize(const std::string& text, int& width, int& height);
};

}  // namespace qvplatform
