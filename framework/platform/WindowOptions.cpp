/*
 * Picks the window options out of the argument list and checks the size; the list is replaced only
 * when every option was well formed.
 */
#include "framework/platform/WindowOptions.h"

#include <cerrno>
#include <cstdlib>

namespace qvplatform {

namespace {

bool parseSide(const std::string& text, int minimum, int& side)
{
    // strtol would skip leading spaces and take a sign, so " 640" and "+640" are refused first.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // errno catches a number too big for long, `*end` a tail as in "640px". The range is checked
    // before the cast to int.
    if (errno != 0 || *end != '\0' || value < minimum || value > WindowOptions::kMaximumSide) {
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

}  // namespace

bool WindowOptions::parseSize(const std::string& text, int& width, int& height)
{
    const size_t cross = text.find('x');
    int parsedWidth = 0;
    int parsedHeight = 0;
    // "800x600" splits at 3. In "800x600x2" the second side is "600x2" and fails. The outputs are
    // set only once both sides pass, so a bad size leaves the defaults.
    if (cross == std::string::npos || !parseSide(text.substr(0, cross), kMinimumWidth, parsedWidth) ||
        !parseSide(text.substr(cross + 1), kMinimumHeight, parsedHeight)) {
        return false;
    }
    width = parsedWidth;
    height = parsedHeight;
    return true;
}

WindowOptions WindowOptions::take(std::vector<std::string>& arguments)
{
    WindowOptions options;
    std::vector<std::string> rest;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (index > 0 && argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (index > 0 && argument == "--window") {
            if (index + 1 >= arguments.size() ||
                !parseSize(arguments[index + 1], options.width, options.height)) {
                options.failed = true;
                options.error = "--window takes a size WxH of at least " + std::to_string(kMinimumWidth) + "x" +
                                std::to_string(kMinimumHeight);
                break;
            }
            // Steps over the size, so {"game", "--window", "800x600", "-v"} leaves {"game", "-v"}.
            ++index;
        } else {
            rest.push_back(argument);
        }
    }
    if (!options.failed) {
        arguments = std::move(rest);
    }
    return options;
}

}  // namespace qvplatform
