#ifndef QVINTERNAL_PLATFORM_TOAST_H
#define QVINTERNAL_PLATFORM_TOAST_H

#include <string>

namespace kite {
class KTNode;
}

namespace qvinternal {

// A short-lived text over the application near the bottom of the screen: a label on a dark
// panel, removed after its time.
class Toast {
public:
    static constexpr int kZOrder = 100000;
    static constexpr const char* kFontName = "Helvetica";
    static constexpr float kFontSize = 12.0f;

    // Shows `text` over the running scene for `seconds`; returns the panel, or null when no scene
    // runs. GL thread only.
    static kite::KTNode* show(const std::string& text, float seconds);
};

}  // namespace qvinternal

#endif
