#ifndef ASHVALE_MATCH_HEADLESSRUNNER_H
#define ASHVALE_MATCH_HEADLESSRUNNER_H

#include <functional>

namespace ashvale {

class GameScene;

// Runs matches nobody sees, one at a time: each is entered without drawing, input or sound effects
// and driven frame by frame at 1/60 s on the director's scheduler; what a frame autoreleases goes
// with a pool of the runner's own at the frame's end. Autoplay (and the mission player inside it)
// plays its matches on one. A match is made for its purpose with its own modes (MatchModes); while
// a runner lives sound effects are silent, and a runner made while another lives gives the sound
// and the pool back as they were when it ends.
class HeadlessRunner {
public:
    enum class Purpose {
        // Every side is a computer player (MatchModes::autoplay). No platform loop runs around
        // autoplay, so each frame also runs the framework's updates before it and the services'
        // queued work after it, as the platform's frame does.
        kAutoplay,
        // A match made to check a turn (MatchModes::checking). It runs inside a frame of the game,
        // whose loop runs the framework and the services: a frame of the check runs the scheduler
        // alone.
        kCheck,
    };

    // The frame step, in seconds.
    static constexpr float kFrameStep = 1.0f / 60.0f;

    explicit HeadlessRunner(Purpose purpose);
    // Stops the match on the runner, then gives back the pool and the flags.
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Stops the match on the runner, then makes the next with `make` and enters it; false when it
    // could not be made. The match that ends drops what it queued, so the next is made only after.
    bool start(const std::function<GameScene*()>& make);
    // Leaves and releases the match, then runs a frame in which what it queued runs out.
    void stop();
    // One frame; answers its length in milliseconds.
    double frame();
    // Frames until `done` answers true, a replay skipped as soon as it starts; false when it does
    // not within `limit` frames.
    bool runUntil(const std::function<bool()>& done, int limit);

    GameScene* current() const { return scene; }

private:
    Purpose purpose;
    GameScene* scene = nullptr;
    bool silencedBefore;
};

} // namespace ashvale

#endif
