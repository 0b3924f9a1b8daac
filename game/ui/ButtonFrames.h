#ifndef ASHVALE_UI_BUTTONFRAMES_H
#define ASHVALE_UI_BUTTONFRAMES_H

namespace kite {
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

// Frame lookups of the buttons. A frame missing from the cache is logged once per lookup and
// answered as null; sprites built from a null frame are empty, and showing a null frame
// leaves the sprite as it is, so a missing frame never takes a button down.
class ButtonFrames {
public:
    // The cached frame of that name; null (without a log line) for a null name.
    static kite::KTSpriteFrame* frameByName(const char* name);
    // Like frameByName, but an absent frame is expected and not logged.
    static kite::KTSpriteFrame* optionalFrameByName(const char* name);
    // The frame with a reference for the caller (null when absent).
    static kite::KTSpriteFrame* retainedFrameByName(const char* name, bool optional = false);
    // An autoreleased sprite showing the frame, or an empty sprite for null.
    static kite::KTSprite* spriteWithFrame(kite::KTSpriteFrame* frame);
    static void show(kite::KTSprite* sprite, kite::KTSpriteFrame* frame);
};

} // namespace ashvale

#endif
