#ifndef ASHVALE_SCRIPT_SUBTITLE_H
#define ASHVALE_SCRIPT_SUBTITLE_H

#include <cstdint>
#include <string>

#include "engine/base/KTNode.h"
#include "engine/base/KTRGBAImpl.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
} // namespace kite

namespace ashvale {

// Chosen by the creator: 0 plain messages, 1 and 4 HUD notices, 2 script subtitles, 3 interaction
// tooltips, 5 warnings.
typedef int32_t SubtitleType;

// The speech-bubble text box near the bottom centre of the screen: wrapped text in a frame of two
// mirrored "PopupComment" halves. The warning variant puts the "Warning" sign beside the text.
// Shown in the notification layer's subtitle slot, so open popups stay on screen.
class Subtitle : public kite::KTNode, public kite::KTRGBAProtocol {
public:
    static constexpr int kTagLeftHalf = 0;
    static constexpr int kTagRightHalf = 1;
    static constexpr int kTagLabel = 2;
    static constexpr SubtitleType kTypeWarning = 5;

    Subtitle() = default;
    ~Subtitle() override;

    static Subtitle* createWithText(const std::string& text, SubtitleType type, bool centred, float fontSize,
                                    bool narrow, float width);
    static Subtitle* createWithWarning(const std::string& text, float fontSize, float width);
    // False (logged) only when the frame "PopupComment" or "Warning" is missing.
    bool initWithText(const std::string& text, SubtitleType type, bool centred, float fontSize, bool narrow,
                      float width);
    bool initWithWarning(const std::string& text, float fontSize, float width);

    // Fits the box to the label's current size; the subtitle stays where it is.
    void updateSize();
    // Visible exactly when the text is not empty; the box keeps its size until updateSize.
    void setString(const std::string& text);
    std::string getString() const;
    SubtitleType getType() const { return type; }

    // Into the notification layer's subtitle slot, replacing the subtitle shown there.
    void show();
    // Out of that slot when this subtitle holds it; otherwise nothing.
    void dismiss();

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    uint8_t getDisplayedOpacity() override { return getOpacity(); }
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool) override {}
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool) override {}
    void updateDisplayedColor(const kite::ktColor3B&) override {}
    void updateDisplayedOpacity(uint8_t) override {}

    kite::KTLabelTTF* getLabel() const { return label; }
    kite::KTSprite* getWarningSign() const { return warningSign; }

private:
    // The two frame halves (tags 0 and 1), anchored to meet in the middle; false when the frame
    // is missing.
    bool addHalves();
    // Both halves centred in a box of `width` x `height`, stretched to its height.
    void placeHalves(float width, float height);
    void setHalvesScaleX(float scaleX);
    // The label in the subtitle font, wrapped at `width`.
    void createLabel(const std::string& text, float fontSize, float width, bool centred);
    // Anchored and placed near the bottom centre, above the button border.
    void placeOnScreen();

    kite::KTSprite* warningSign = nullptr;
    kite::KTLabelTTF* label = nullptr;
    SubtitleType type = 0;
};

} // namespace ashvale

#endif
