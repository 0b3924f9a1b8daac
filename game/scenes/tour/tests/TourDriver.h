#ifndef ASHVALE_SCENES_TOUR_TESTS_TOURDRIVER_H
#define ASHVALE_SCENES_TOUR_TESTS_TOURDRIVER_H

// Runs the real application in this process as `main` does, headless on the offscreen driver, with
// a manual clock of 1/60 s a frame (and the profile's calendar on a fixed day), silent audio, the
// writable, cache and home folders under one folder and a fixed seed. It acts as a player would, by
// what is on screen (never fixed pixels): taps go through SDL's finger events at the middle of a
// visible node found by the sprite frame it shows, its class, its tag or the text key of its label,
// or at a map tile through the map's own conversion; keys and pad buttons go through SDL too. Each
// stop waits for a scene class or a condition within a frame limit; a stop that runs out names the
// screen reached and leaves a screenshot.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTNode.h"
#include "engine/scene/KTScene.h"
#include "framework/platform/WindowOptions.h"

class AppController;

namespace ashvale {
class HexMap;
}

namespace kite {
namespace testing {
class KTVirtualGamepad;
} // namespace testing
} // namespace kite

namespace ashvale {
namespace tour {

class TourDriver {
public:
    // `home` holds the writable, cache and home folders (kept between runs); an empty one is a
    // fresh folder under the temporary folder, removed with the driver. Screenshots of the stops go
    // to `shots` when it is not empty.
    TourDriver(std::string home, std::string shots, unsigned long seed);
    ~TourDriver();
    TourDriver(const TourDriver&) = delete;
    TourDriver& operator=(const TourDriver&) = delete;

    // The window `start` opens, as the program's window options give it.
    void setWindowOptions(const qvplatform::WindowOptions& window) { window_ = window; }
    // Opens the window and launches the application as the program does without arguments.
    bool start();
    // Ends it in the program's order: the application, the framework, the queued work, the window.
    void stop();

    // The window resized to `width` x `height` pixels, as a player drags its edges: the offscreen
    // surface keeps its size, so the view is told the new size as the window system tells it,
    // and the pictures show the frame's part of the surface (a new size no larger than the
    // surface shows whole).
    void resizeWindow(int width, int height);
    // Runs `count` frames of 1/60 s, pumping the window's events before each.
    void step(int count = 1);
    // Runs frames until `done` holds, at most `frameLimit`; on running out it saves a screenshot
    // and records why in `failure()`.
    bool waitFor(const std::function<bool()>& done, int frameLimit, const std::string& what);
    // The same without a failure when it runs out: for what may or may not come.
    bool poll(const std::function<bool()>& done, int frameLimit);
    // Runs frames until every button of the screen has held its place for half a second (the
    // screen's buttons have slid in), at most `frameLimit`; a button that wobbles or pulses keeps
    // its place.
    bool waitForStillButtons(int frameLimit);
    template <class Scene>
    Scene* waitForScene(int frameLimit)
    {
        Scene* reached = nullptr;
        waitFor(
            [&reached] {
                reached = dynamic_cast<Scene*>(kite::KTDirector::sharedDirector()->getRunningScene());
                return reached != nullptr;
            },
            frameLimit, std::string("the scene ") + className(typeid(Scene)));
        return reached;
    }

    // The first node of the running scene (or the notification layer) that is visible with all its
    // parents, has its middle on screen and passes `match`; null when there is none.
    kite::KTNode* find(const std::function<bool(kite::KTNode*)>& match) const;
    std::vector<kite::KTNode*> findAll(const std::function<bool(kite::KTNode*)>& match) const;
    kite::KTNode* findFrame(const std::string& frameName) const;
    kite::KTNode* findTag(int tag) const;
    // A label showing the text of `key` in the current language.
    kite::KTNode* findLabel(const std::string& key) const;
    template <class Node>
    Node* findClass() const
    {
        return static_cast<Node*>(find([](kite::KTNode* node) { return dynamic_cast<Node*>(node) != nullptr; }));
    }

    // A finger down and up at the node's middle, one frame apart; false for a null node.
    bool tap(kite::KTNode* node);
    // Waits until `find` shows a node, then taps it; false (with the failure noted) when none shows.
    bool tapWhenShown(const std::function<kite::KTNode*()>& find, int frameLimit, const std::string& what);
    bool tapFrame(const std::string& frameName, int frameLimit = 300)
    {
        return tapWhenShown([this, frameName] { return findFrame(frameName); }, frameLimit, "the frame " + frameName);
    }
    bool tapLabel(const std::string& key, int frameLimit = 300)
    {
        return tapWhenShown([this, key] { return findLabel(key); }, frameLimit, "the label " + key);
    }
    // A finger down and up at a point of the design (GL coordinates, origin bottom left).
    void tapAt(const kite::KTPoint& point);
    // A finger put down at `from`, moved to `to` over `steps` frames and lifted (design points).
    void drag(const kite::KTPoint& from, const kite::KTPoint& to, int steps = 12);
    // The middle of the map's tile on screen, through the map's own conversion.
    static kite::KTPoint tilePoint(HexMap* map, int column, int row);
    // A point of the tile where what is drawn on top is the tile's own unit, or bare ground on an
    // empty tile; the tile's centre when there is none.
    static kite::KTPoint visiblePoint(HexMap* map, int column, int row);
    // Taps the map's tile; one outside the free middle of the screen (the display's buttons
    // line the edges) is first dragged there as a player drags the map.
    bool tapTile(HexMap* map, int column, int row);
    // The mouse moved over the node's middle, as a player rests it there; false for a null node.
    bool hover(kite::KTNode* node);
    // A press and release of a key (SDL key code), one frame apart.
    void pressKey(SDL_Keycode key);
    // Text typed into the field that has the keyboard, as one input of at most 31 bytes.
    void typeText(const std::string& text);
    void pressEscape() { pressKey(SDLK_ESCAPE); }
    // Plugs a virtual pad in on first use, then presses and releases the button.
    void pressPad(SDL_GameControllerButton button);

    // Saves the screen as "NN-name.png" in the shots folder (NN counts the stops) when one is set,
    // and measures the texts of the screen's boxed labels.
    void shot(const std::string& name);
    // One line per boxed label whose text is wider than its box, or taller when the box has a
    // height, at any stop so far: the stop, the screen, the text's key and the language; empty
    // when every text fits.
    std::string overflowReport() const;
    // One line per pair of usable buttons whose touch areas overlap, per text that crosses the
    // window's edge and per button (with its icon), popup or quest banner that shows only in part
    // because the window's edge cuts it, at any stop so far; empty when every screen is clear.
    std::string layoutReport() const;
    // The rows of the window, within the design rectangle `area`, that are copies of the row
    // above them over that area's width, as "N rows from row R" runs; empty when none is. A band
    // that stretches the scene's edge repeats one row, a picture of its own does not.
    std::string repeatedRows(const kite::KTRect& area) const;
    // Numbers the next stops after `stop`, so later runs' pictures sort after earlier ones.
    void numberStopsFrom(int stop) { stop_ = stop; }
    // The class of the running scene, for messages.
    std::string screen() const;
    // Every visible node of the running scene with its class, tag, label text and place.
    std::string describe() const;
    const std::string& failure() const { return failure_; }
    const std::string& home() const { return home_; }
    static std::string className(const std::type_info& type);
    // Copies a picture the program wrote (keeping its extension) into the shots folder, numbered
    // and named as a stop.
    void keepPicture(const std::string& path, const std::string& name);
    // The names of the files in the local cloud folder ("cloud" in the writable folder); none
    // while it does not exist.
    std::vector<std::string> cloudFiles() const;

private:
    bool savePng(const std::string& path) const;
    void measureLabels(const std::string& stop);
    void checkLayout(const std::string& stop);
    kite::KTPoint windowPixel(const kite::KTPoint& designPoint) const;
    void finger(Uint32 type, const kite::KTPoint& pixel);

    std::string home_;
    bool temporaryHome_ = false;
    std::string shots_;
    unsigned long seed_;
    int stop_ = 0;
    std::vector<std::string> overflows_;
    std::vector<std::string> layoutFaults_;
    std::string failure_;
    qvplatform::WindowOptions window_;
    std::unique_ptr<AppController> controller_;
    std::unique_ptr<kite::testing::KTVirtualGamepad> pad_;
};

} // namespace tour
} // namespace ashvale

#endif
