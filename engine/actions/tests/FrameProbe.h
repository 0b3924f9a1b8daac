#ifndef KITE_ACTIONS_TESTS_FRAMEPROBE_H
#define KITE_ACTIONS_TESTS_FRAMEPROBE_H

#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteProtocol.h"

namespace kite {
namespace test {

// A node that shows sprite frames and notes each one it is given, by the frame's x position.
class FrameProbe : public KTNode, public KTSpriteProtocol {
public:
    static FrameProbe* create()
    {
        auto* node = new FrameProbe();
        node->init();
        node->autorelease();
        return node;
    }

    void setDisplayFrame(KTSpriteFrame* frame) override
    {
        shown = frame;
        log.push_back(frame != nullptr ? static_cast<int>(frame->getRect().origin.x) : -1);
    }
    bool isFrameDisplayed(KTSpriteFrame* frame) override { return frame == shown; }
    KTSpriteFrame* displayFrame() override { return shown; }

    KTSpriteFrame* shown = nullptr;
    std::vector<int> log;
};

// A sprite frame told apart from others by its x position.
inline KTSpriteFrame* numberedFrame(int number)
{
    return KTSpriteFrame::createWithTexture(nullptr, KTRect(static_cast<float>(number), 0.0f, 1.0f, 1.0f));
}

inline KTArray* numberedFrames(std::initializer_list<int> numbers)
{
    KTArray* frames = KTArray::create();
    for (int number : numbers) {
        frames->addObject(numberedFrame(number));
    }
    return frames;
}

} // namespace test
} // namespace kite

#endif
