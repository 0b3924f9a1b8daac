/*
 * Plays the game without a visible display and checks what its screens show. Input goes in as SDL
 * events, and step() then hands them to the view, advances a manual clock and runs the director's
 * frames, so a run depends on counted frames and not on real time. Searches walk the alerts first
 * and then the running scene, and their nodes feed taps, hovers and waits. shot() numbers a stop,
 * measures its texts and layout and may save a picture; what it finds gathers in lists for the
 * reports, while failure_ holds the reason a wait or a launch gave up. start() must succeed before
 * anything else is driven.
 */
#include "game/scenes/tour/tests/TourDriver.h"

#include <GLES2/gl2.h>
#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/base/KTTime.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTSDLView.h"
#include "engine/platform/testing/KTVirtualGamepad.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/CustomFontTextHelper.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/render/ktTextRasterizer.h"
#include "engine/text/KTLabelProtocol.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/Locale.h"
#include "framework/platform/AppController.h"
#include "framework/platform/MainQueue.h"
#include "game/core/Utility.h"
#include "game/map/MapControlComponent.h"
#include "game/cloud/CloudWiring.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/Unit.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectorNode.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/ShellApplication.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/ClipNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FoldingMenu.h"
#include "game/ui/KTScrollLayer.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"
#include "game/ui/QuestPopup.h"
#include "game/ui/VolumeSlider.h"

namespace ashvale {
namespace tour {

namespace {

// Time added for one frame; step() may add more when the director is not yet due.
constexpr double kFrame = kite::KTDirectorCaller::kRefreshPeriod;

// The manual clock both the frame driver and the director's time steps read.
double& manualSeconds()
{
    // One value for the whole process, handed out by reference so that step() can advance it.
    // start() does not set it back, so a second driver in the same process goes on from where the
    // first one left the time.
    static double seconds = 1000.0;
    return seconds;
}

// Splits the seconds into whole seconds and microseconds. The 0.5 rounds to the nearest
// microsecond, because the cast alone would cut off: 1000.25 gives 1000 and 250000.
void manualClock(kite::kt_timeval* now)
{
    const double seconds = manualSeconds();
    now->tv_sec = static_cast<int64_t>(seconds);
    now->tv_usec = static_cast<int32_t>((seconds - static_cast<double>(now->tv_sec)) * 1000000.0 + 0.5);
}

// The calendar of the profile (daily rewards, offers) on a fixed day, moving with the manual
// clock: a tour that runs over midnight shows the same screens.
class TourCalendar : public PlayerProfile::Clock {
public:
    static constexpr int64_t kNoonOfTheTourDay = 1780315200; // 2026-06-01 12:00 UTC

    // The manual clock starts at 1000, so the tour begins 16 minutes and 40 seconds past noon and
    // has 42200 manual seconds left before the calendar reaches midnight.
    int64_t calendarNow() override { return kNoonOfTheTourDay + static_cast<int64_t>(manualSeconds()); }
    std::chrono::system_clock::time_point systemNow() override
    {
        // Derived from calendarNow() so that both views of the calendar agree to the second.
        return std::chrono::system_clock::time_point(std::chrono::seconds(calendarNow()));
    }
};

// Tells whether a node can be seen as far as visibility flags and position go: it and its parents
// up to the root are visible, and its middle lies in the window, edges included. A node that is
// half outside still counts while its middle is inside. Opacity and covering nodes are not looked
// at; seenNode() covers the opacity.
bool shownOnScreen(kite::KTNode* node, kite::KTNode* root)
{
    for (kite::KTNode* at = node; at != nullptr && at != root; at = at->getParent()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    // The loop stops before the root, so the root's own flag needs a test of its own.
    if (!root->isVisible()) {
        return false;
    }
    const kite::KTSize& size = node->getContentSize();
    const kite::KTPoint middle = node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
    const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
    return middle.x >= 0 && middle.y >= 0 && middle.x <= window.width && middle.y <= window.height;
}

// Gathers matches depth first, a parent before its children and children in their stored order;
// find() relies on that order when it takes the first one. An invisible node ends the search of
// its whole branch, even with onScreenOnly false. A node off the screen is merely left out itself:
// its children are still searched, since they may lie inside the window.
void collect(kite::KTNode* node, kite::KTNode* root, const std::function<bool(kite::KTNode*)>& match,
             std::vector<kite::KTNode*>& found, bool onScreenOnly = true)
{
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (match(node) && (!onScreenOnly || shownOnScreen(node, root))) {
        found.push_back(node);
    }
    if (kite::KTArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i) {
            collect(static_cast<kite::KTNode*>(children->objectAtIndex(i)), root, match, found, onScreenOnly);
        }
    }
}

// The icons of the bundle: the referenced frames whose names begin with "Icon".
const std::vector<kite::KTSpriteFrame*>& iconFrames()
{
    static std::vector<kite::KTSpriteFrame*> icons;
    // The list is filled once and then kept. While it is still empty, each call reads the file
    // again, so a call made before any icon frame can be found does not fix an empty list for the
    // rest of the run.
    if (icons.empty()) {
        std::ifstream names(std::string(ASHVALE_SOURCE_DIR) + "/content/art/referenced.frames");
        for (std::string name; std::getline(names, name);) {
            // With the start position 0, rfind can match at the very beginning only, which makes
            // this a prefix test: "IconGold" passes, "SmallIcon" does not.
            if (name.rfind("Icon", 0) != 0) {
                continue;
            }
            if (kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str())) {
                icons.push_back(frame);
            }
        }
    }
    return icons;
}

// Looks at this node alone, not at its parents. A node without the colour protocol has no opacity
// to ask for and counts as seen.
bool seenNode(kite::KTNode* node)
{
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node);
    return node->isVisible() && (rgba == nullptr || rgba->getDisplayedOpacity() > 0);
}

// What a button shows: whether an icon of the bundle and whether a text.
void shownParts(kite::KTNode* node, bool& icon, bool& text)
{
    // An unseen node hides its whole branch here, so a label under a fully transparent parent does
    // not count as text. The two flags are only ever raised, so the caller has to pass them in as
    // false.
    if (!seenNode(node)) {
        return;
    }
    if (auto* label = dynamic_cast<kite::KTLabelProtocol*>(node);
        label != nullptr && label->getString() != nullptr && label->getString()[0] != '\0') {
        text = true;
    }
    // The scan over the icon frames is skipped once an icon is known, as each sprite may otherwise
    // be compared with the whole list.
    if (auto* sprite = dynamic_cast<kite::KTSprite*>(node); sprite != nullptr && !icon) {
        for (kite::KTSpriteFrame* frame : iconFrames()) {
            if (sprite->isFrameDisplayed(frame)) {
                icon = true;
                break;
            }
        }
    }
    if (kite::KTArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i) {
            shownParts(static_cast<kite::KTNode*>(children->objectAtIndex(i)), icon, text);
        }
    }
}

} // namespace

// Takes the given home folder, or makes a fresh temporary one when it is empty, so that separate
// tours do not share profiles or caches.
TourDriver::TourDriver(std::string home, std::string shots, unsigned long seed)
    : home_(std::move(home)), shots_(std::move(shots)), seed_(seed)
{
    if (home_.empty()) {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "ashvale-home-XXXXXX").string();
        // mkdtemp writes the unique letters over the XXXXXX in the string's own buffer, so the
        // pattern holds the real path afterwards. temporaryHome_ is set only on success, which
        // keeps the destructor from deleting a folder that the caller passed in.
        if (!error && mkdtemp(pattern.data()) != nullptr) {
            home_ = pattern;
            temporaryHome_ = true;
        }
    }
}

TourDriver::~TourDriver()
{
    // The game has to end before its folder is removed, as it runs on the files in there until
    // then.
    stop();
    if (temporaryHome_) {
        std::error_code error;
        // The overload with an error code ignores a failed deletion instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(home_, error);
    }
}

// Prepares the environment, the clocks and the command line, in that order, and then launches the
// game. All of this comes before the launch because the launch already reads it: the folders, the
// video driver, the time and the language would come too late afterwards. Returns false when the
// command line is refused or no window opens.
bool TourDriver::start()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"data", "cache", "home"}) {
        fs::create_directories(fs::path(home_) / folder);
    }
    // The last argument 1 replaces a value already set, so the folders and drivers of the
    // machine's own session do not leak into the tour.
    setenv("XDG_DATA_HOME", (fs::path(home_) / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (fs::path(home_) / "cache").c_str(), 1);
    // The local match folder of the multiplayer service lives under the home folder.
    setenv("HOME", (fs::path(home_) / "home").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("ASHVALE_CONFIG_URL");

    kite::KTDirectorCaller::sharedDirectorCaller()->setClock([] { return manualSeconds(); });
    // Static because the profile is given a pointer to it, which must stay valid beyond this call.
    static TourCalendar calendar;
    PlayerProfile::setClock(&calendar);
    kite::KTTime::setClock(manualClock);
    // ASHVALE_TOUR_LANGUAGE plays the tour in that language, as "--language" would.
    const char* language = std::getenv("ASHVALE_TOUR_LANGUAGE");
    const char* const arguments[] = {"ashvale", "--language", language};
    // Without a language only the program's name is counted, so the null pointer in the last slot
    // lies outside the arguments passed on.
    if (!ShellApplication::setCommandLine(language != nullptr ? 3 : 1, arguments)) {
        return false;
    }
    // As the application does (its benchmarks link the game's libraries without the cloud's code otherwise).
    CloudWiring::install();
    controller_ = std::make_unique<AppController>();
    controller_->setWindowOptions(window_);
    if (!controller_->didFinishLaunching(create_application_instance, nullptr)) {
        failure_ = "no window could be opened";
        // With no controller left, a later stop() returns at once instead of ending an application
        // that was not launched.
        controller_.reset();
        return false;
    }
    // Seeded after the launch, so that random numbers drawn while launching do not shift the
    // sequence the tour sees. Both generators need it: the game's own and the C library's.
    Utility::setRandomSeed(seed_);
    std::srand(static_cast<unsigned>(seed_));
    return true;
}

// Ends the game in the reverse direction of start(). It may be called again, as the destructor
// does after an explicit call: releasing the controller leaves controller_ null and the second
// call returns at the top.
void TourDriver::stop()
{
    if (controller_ == nullptr) {
        return;
    }
    pad_.reset();
    kite::KTApplication::sharedApplication()->applicationWillTerminate();
    qvutil::Framework::shutdown();
    // Run after the shutdown, so that work queued up to this point is still carried out while the
    // controller exists.
    qvplatform::MainQueue::run();
    // The window stays open until the process ends, as the test windows do: closing it unloads
    // the GL driver, whose caches would then show up as leaks that are not ours.
    static AppController* ended;
    // Released and not destroyed. The static pointer keeps the object reachable, so a leak checker
    // does not count it as lost.
    ended = controller_.release();
    (void)ended;
    // The clocks are taken away last: the shutdown above still runs on tour time.
    kite::KTTime::setClock(nullptr);
    PlayerProfile::setClock(nullptr);
}

// Runs the given number of frames. Events are handled before the clock moves and the frame is
// drawn, so input pushed just before a step takes effect within that step.
void TourDriver::step(int count)
{
    kite::KTDirectorCaller* caller = kite::KTDirectorCaller::sharedDirectorCaller();
    for (int i = 0; i < count; ++i) {
        if (kite::KTSDLView* view = kite::KTSDLView::sharedEGLView()) {
            view->processEvents();
        }
        manualSeconds() += kFrame;
        // A frame not yet due (the rhythm rounds) is run once the clock reaches it.
        while (!caller->tick() && caller->isMainLoopRunning()) {
            // Jumps straight to the time the next frame is due; the extra microsecond keeps
            // rounding from leaving the clock just short of it. With a frame due in 0.05 s the
            // clock moves by 0.050001 s and the next tick can run. The loop also ends when the
            // main loop has stopped, as tick() would then have nothing more to run.
            manualSeconds() += caller->secondsUntilNextFrame() + 1e-6;
        }
    }
}

// Asks before it steps, so a condition that already holds costs no frame, and a limit of 0 still
// asks once. A limit of 2 asks at frames 0, 1 and 2. It leaves failure_ alone, which suits
// questions whose answer may well be no; waitFor() adds the report.
bool TourDriver::poll(const std::function<bool()>& done, int frameLimit)
{
    for (int frame = 0; frame <= frameLimit; ++frame) {
        if (done()) {
            return true;
        }
        step();
    }
    return false;
}

// Waits until the buttons of the alerts and the scene have kept their places for 30 checks in a
// row. Middles are compared and not corners, so a button that pulses around its middle counts as
// still. A screen without buttons passes too, since an empty list equals the empty list before it.
bool TourDriver::waitForStillButtons(int frameLimit)
{
    std::vector<kite::KTPoint> last;
    int stillFrames = 0;
    return waitFor(
        [&] {
            // Buttons parked outside count too: they may be about to slide in.
            std::vector<kite::KTNode*> buttons;
            kite::KTDirector* director = kite::KTDirector::sharedDirector();
            for (kite::KTNode* root : {director->getNotificationNode(),
                                       static_cast<kite::KTNode*>(director->getRunningScene())}) {
                if (root != nullptr) {
                    collect(root, root, [](kite::KTNode* n) { return dynamic_cast<MenuButton*>(n) != nullptr; },
                            buttons, false);
                }
            }
            std::vector<kite::KTPoint> places;
            for (kite::KTNode* node : buttons) {
                const kite::KTSize& size = node->getContentSize();
                places.push_back(node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2)));
            }
            // The walk gives the nodes in the same order each time, so places can be compared by
            // index. A button that came or went changes the count and starts the wait over.
            bool same = places.size() == last.size();
            for (size_t i = 0; same && i < places.size(); ++i) {
                // Compared with the frame before, not with the first one, and with a tolerance of
                // half a point on each axis for rounding.
                same = std::abs(places[i].x - last[i].x) < 0.5f && std::abs(places[i].y - last[i].y) < 0.5f;
            }
            stillFrames = same ? stillFrames + 1 : 0;
            last = places;
            // Half a second: a screen's buttons may wait a moment before they come in.
            return stillFrames >= 30;
        },
        frameLimit, "the screen's buttons to hold still");
}

// Like poll(), but running out of frames is a failure: it saves a picture and writes into failure_
// what was awaited, the scene reached and the list of visible nodes.
bool TourDriver::waitFor(const std::function<bool()>& done, int frameLimit, const std::string& what)
{
    if (poll(done, frameLimit)) {
        return true;
    }
    // Bears the number the next stop would get without using it up: after three stops the picture
    // is timeout-4.png and the next shot is still 04. With no picture folder it goes to the
    // working directory.
    std::string picture = "timeout-" + std::to_string(stop_ + 1) + ".png";
    picture = (std::filesystem::path(shots_.empty() ? std::filesystem::current_path().string() : shots_) / picture)
                  .string();
    savePng(picture);
    failure_ = "waited " + std::to_string(frameLimit) + " frames for " + what + "; the screen reached is " +
               screen() + " (screenshot " + picture + ")\n" + describe();
    return false;
}

bool TourDriver::tapWhenShown(const std::function<kite::KTNode*()>& find, int frameLimit, const std::string& what)
{
    // A node still sliding in may not take touches yet: its middle must hold still a moment (a
    // wobbling button keeps its middle).
    kite::KTNode* node = nullptr;
    kite::KTPoint last(-1, -1);
    int stillFrames = 0;
    const bool shown = waitFor(
        [&] {
            // Looked up afresh each frame, because the game may have replaced the node since the
            // last one. poll() returns without another step once this is true, so the node tapped
            // below is the one just found.
            node = find();
            if (node == nullptr) {
                stillFrames = 0;
                return false;
            }
            const kite::KTSize& size = node->getContentSize();
            const kite::KTPoint place = node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
            // Ten unchanged checks in a row are needed; a jump of half a point or more on either
            // axis starts the count again. The first place is compared with (-1, -1), which
            // normally counts as a move.
            stillFrames = std::abs(place.x - last.x) < 0.5f && std::abs(place.y - last.y) < 0.5f ? stillFrames + 1 : 0;
            last = place;
            return stillFrames >= 10;
        },
        frameLimit, what);
    // On a timeout the tap is skipped and failure_ already holds the reason.
    return shown && tap(node);
}

// Gives the first match, or null. As findAll() lists the alerts before the scene, a button of an
// open alert wins over a like one beneath it.
kite::KTNode* TourDriver::find(const std::function<bool(kite::KTNode*)>& match) const
{
    std::vector<kite::KTNode*> found = findAll(match);
    return found.empty() ? nullptr : found.front();
}

// Lists only nodes that pass shownOnScreen(). The pointers are borrowed from the node tree: a step
// can let the game remove a node, so search again after stepping instead of keeping them.
std::vector<kite::KTNode*> TourDriver::findAll(const std::function<bool(kite::KTNode*)>& match) const
{
    std::vector<kite::KTNode*> found;
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    // Alerts and sheets over every scene come first: they take the touches first.
    if (kite::KTNode* notifications = director->getNotificationNode()) {
        collect(notifications, notifications, match, found);
    }
    if (kite::KTScene* scene = director->getRunningScene()) {
        collect(scene, scene, match, found);
    }
    return found;
}

kite::KTNode* TourDriver::findFrame(const std::string& frameName) const
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str());
    // A name the cache does not know ends here, so null means either an unknown frame or one that
    // no visible sprite shows.
    if (frame == nullptr) {
        return nullptr;
    }
    return find([frame](kite::KTNode* node) {
        auto* sprite = dynamic_cast<kite::KTSprite*>(node);
        return sprite != nullptr && sprite->isFrameDisplayed(frame);
    });
}

kite::KTNode* TourDriver::findTag(int tag) const
{
    return find([tag](kite::KTNode* node) { return node->getTag() == tag; });
}

kite::KTNode* TourDriver::findLabel(const std::string& key) const
{
    // The key is translated into the current language first, and a label must then show exactly
    // that text. A label that carries the text with a number added to it does not match.
    const std::string text = qvutil::Language::getString(key);
    return find([&text](kite::KTNode* node) {
        auto* label = dynamic_cast<kite::KTLabelProtocol*>(node);
        return label != nullptr && label->getString() != nullptr && text == label->getString();
    });
}

// Turns a point of the design area, whose y grows upwards, into a window pixel, whose y grows
// downwards. With the viewport at (0, 60), a scale of 2 and a frame 840 high, the point (100, 50)
// lies at x 200 and 160 above the bottom, which gives the pixel (200, 680).
kite::KTPoint TourDriver::windowPixel(const kite::KTPoint& designPoint) const
{
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    const kite::KTRect& port = view->getViewPortRect();
    const float x = port.origin.x + designPoint.x * view->getScaleX();
    const float y = port.origin.y + designPoint.y * view->getScaleY();
    return kite::KTPoint(x, view->getFrameSize().height - y);
}

// Only queues the event; the next step() delivers it. The touch and finger numbers are fixed, so a
// down, its moves and its up belong to one finger, and two gestures cannot overlap.
void TourDriver::finger(Uint32 type, const kite::KTPoint& pixel)
{
    kite::KTSDLView* window = kite::KTSDLView::sharedEGLView();
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions of the window: pixel 480 of a window 960 wide
    // becomes 0.5.
    event.tfinger.x = pixel.x / static_cast<float>(window->getWidth());
    event.tfinger.y = pixel.y / static_cast<float>(window->getHeight());
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    SDL_PushEvent(&event);
}

// Sets the size in two places: the SDL window and the view's frame. The step between them lets the
// window's own events through first, so the size asked for here is set after whatever they do, and
// the last step draws a frame in it.
void TourDriver::resizeWindow(int width, int height)
{
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_SetWindowSize(window, width, height);
    }
    step();
    kite::KTEGLView::sharedOpenGLView()->resizeFrame(static_cast<float>(width), static_cast<float>(height));
    step();
}

void TourDriver::tapAt(const kite::KTPoint& point)
{
    // Worked out once, so the finger lifts on the very pixel it touched even if the first step
    // changes the view. Down and up fall in separate frames, as a real tap would.
    const kite::KTPoint pixel = windowPixel(point);
    finger(SDL_FINGERDOWN, pixel);
    step();
    finger(SDL_FINGERUP, pixel);
    step();
}

// Moves one finger in equal steps with a frame after each: from x 0 to 100 in four steps it passes
// 25, 50, 75 and 100. The points are in the design area and may lie outside the window.
void TourDriver::drag(const kite::KTPoint& from, const kite::KTPoint& to, int steps)
{
    finger(SDL_FINGERDOWN, windowPixel(from));
    step();
    for (int i = 1; i <= steps; ++i) {
        finger(SDL_FINGERMOTION, windowPixel(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))));
        step();
    }
    // A last small move: the map glides on by the last one when the finger lifts.
    const kite::KTPoint rest = to + (to - from) * (0.5f / std::max(1.0f, kite::ktpLength(to - from)));
    finger(SDL_FINGERMOTION, windowPixel(rest));
    step();
    finger(SDL_FINGERUP, windowPixel(rest));
    step();
}

// The middle of a tile in world coordinates, taken anew from the map, so it follows each scroll.
kite::KTPoint TourDriver::tilePoint(HexMap* map, int column, int row)
{
    return map->convertToWorldSpace(map->getPixelCoordinates(static_cast<float>(column), static_cast<float>(row)));
}

// Looks for a point that belongs to the tile and where the map draws the tile's own unit, or no
// unit if it has none that the side on turn sees. It tries nine places, the middle first. If none
// fits, or the map gives no control component or tile, the middle is the answer, so callers get a
// point in either case.
kite::KTPoint TourDriver::visiblePoint(HexMap* map, int column, int row)
{
    // Units stand upright and their markers float above them, over the tiles around: a person
    // taps where the tile shows what is meant, its own unit or, on an empty tile, bare ground.
    const kite::KTPoint centre = tilePoint(map, column, row);
    MapControlComponent* control = map->getMapControlComponent();
    HexTile* tile = map->getTile(column, row);
    if (control == nullptr || tile == nullptr) {
        return centre;
    }
    Unit* own = dynamic_cast<Unit*>(tile->getFirstUnit());
    // A unit hidden from the side on turn is treated as absent. The point then has to be bare
    // ground, and the tap does not give away what the player could not see.
    if (own != nullptr && !own->isSeenBySideOnTurn()) {
        own = nullptr;
    }
    // The distance between the centres of neighbouring columns, about a tile's width.
    const float width = kite::ktpDistance(centre, tilePoint(map, column + 1, row));
    // Fractions of the width: with 100 points between columns, (-0.3, -0.2) lies 30 to the left
    // and 20 down. The lower places come before the upper ones.
    const float offsets[][2] = {{0.0f, 0.0f},    {0.0f, -0.35f},  {-0.3f, -0.2f}, {0.3f, -0.2f},
                                {-0.35f, 0.0f},  {0.35f, 0.0f},   {-0.3f, 0.2f},  {0.3f, 0.2f},
                                {0.0f, 0.35f}};
    for (const auto& offset : offsets) {
        const kite::KTPoint point = centre + kite::KTPoint(offset[0] * width, offset[1] * width);
        const kite::KTPoint local = map->convertToNodeSpace(point);
        const kite::KTPoint coordinates = map->getTileCoordinates(local.x, local.y);
        // A shifted point can fall on a neighbouring tile, where a tap would mean something else,
        // so it is mapped back to its tile first.
        if (static_cast<int>(coordinates.x) != column || static_cast<int>(coordinates.y) != row) {
            continue;
        }
        // Both are null for an empty tile with nothing drawn over the point, so one comparison
        // serves both cases.
        if (control->unitDrawnAt(point) == own) {
            return point;
        }
    }
    return centre;
}

// Scrolls the tile towards the middle of the window if needed, then taps it. On failure it names
// the tile in failure_. True means that the tap was sent, not that the game acted on it.
bool TourDriver::tapTile(HexMap* map, int column, int row)
{
    if (map == nullptr || map->getTile(column, row) == nullptr) {
        failure_ = "no tile " + std::to_string(column) + "," + std::to_string(row) + " on the map";
        return false;
    }
    const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
    // Clear of the buttons at the edges and of the bar and the subtitles along the bottom.
    const kite::KTRect freeMiddle(window.width * 0.14f, window.height * 0.3f, window.width * 0.72f,
                                  window.height * 0.52f);
    const kite::KTPoint middle(window.width / 2.0f, window.height / 2.0f);
    // The tile's place is read again on each round, as the map may stop short at its border. A
    // tile that stays outside the free middle after three drags is not a failure yet: it can still
    // be tapped if its point is inside the window.
    for (int attempt = 0; attempt < 3 && !freeMiddle.containsPoint(tilePoint(map, column, row)); ++attempt) {
        // Drags by the distance the tile is away from the middle. In a window 1000 by 600 with the
        // tile at (1200, 300), the finger goes from (500, 300) to (-200, 300), which pulls the map
        // 700 to the left.
        drag(middle, middle + (middle - tilePoint(map, column, row)));
        // The glide and the border's pull settle.
        step(40);
    }
    const kite::KTPoint point = visiblePoint(map, column, row);
    if (point.x < 0 || point.y < 0 || point.x > window.width || point.y > window.height) {
        failure_ = "the tile " + std::to_string(column) + "," + std::to_string(row) + " stays off the screen";
        return false;
    }
    tapAt(point);
    return true;
}

// Taps the middle of the node whether or not the node takes touches; false comes back for null
// only, which lets the result of a search be passed straight in.
bool TourDriver::tap(kite::KTNode* node)
{
    if (node == nullptr) {
        return false;
    }
    const kite::KTSize& size = node->getContentSize();
    tapAt(node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2)));
    return true;
}

bool TourDriver::hover(kite::KTNode* node)
{
    if (node == nullptr) {
        return false;
    }
    const kite::KTSize& size = node->getContentSize();
    const kite::KTPoint pixel = windowPixel(node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2)));
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // Mouse events carry whole window pixels, unlike the fractions of the finger events.
    event.motion.x = static_cast<Sint32>(pixel.x);
    event.motion.y = static_cast<Sint32>(pixel.y);
    SDL_PushEvent(&event);
    step(2);
    return true;
}

// Sends a press and a release with a frame between them, so code that asks for held keys sees the
// key down for one frame. Only the key code and the state are filled in; modifiers and the scan
// code stay zero.
void TourDriver::pressKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    step();
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    step();
}

void TourDriver::typeText(const std::string& text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds. The event was zeroed, so the text stays
    // terminated. The limit counts bytes and not letters, so longer texts need several calls.
    text.copy(event.text.text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
    step();
}

// Connects a virtual pad at the first press and keeps it until stop(), so the wait for the
// connection is paid once.
void TourDriver::pressPad(SDL_GameControllerButton button)
{
    if (pad_ == nullptr) {
        pad_ = std::make_unique<kite::testing::KTVirtualGamepad>();
        // Screens take pad keys only once a pad has been connected for the handler's delay.
        step(static_cast<int>(std::ceil(ControlHandler::kActionDelay * 60.0f)) + 2);
    }
    pad_->setButton(button, true);
    step();
    pad_->setButton(button, false);
    step();
}

// Marks one stop of the tour. The texts and the layout are checked even without a picture folder,
// and the number goes up too, so reports name the same stops with or without pictures. The seventh
// stop called "map" becomes 07-map in the reports and 07-map.png as a file.
void TourDriver::shot(const std::string& name)
{
    ++stop_;
    char number[16];
    std::snprintf(number, sizeof(number), "%02d", stop_);
    measureLabels(std::string(number) + "-" + name);
    checkLayout(std::string(number) + "-" + name);
    if (shots_.empty()) {
        return;
    }
    std::filesystem::create_directories(shots_);
    savePng((std::filesystem::path(shots_) / (std::string(number) + "-" + name + ".png")).string());
}

// Notes each label on the screen whose wrapped text needs more room than its fixed box. Nothing
// fails here; the lines wait in overflows_ for overflowReport().
void TourDriver::measureLabels(const std::string& stop)
{
    // Texts are named by their key where a key shows them whole, else by the text itself.
    std::map<std::string, std::string> keys;
    for (const std::string& key : qvutil::Language::getKeys()) {
        // Built from text to key, the reverse of the language table. When two keys share a text,
        // emplace keeps the first one.
        keys.emplace(qvutil::Language::getString(key), key);
    }
    const std::string language = qvutil::Locale::defaultLocale.getLanguage();
    // Measured in pixels at the size the label draws its texture in.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    for (kite::KTNode* node : findAll([](kite::KTNode* node) { return dynamic_cast<kite::KTLabelTTF*>(node) != nullptr; })) {
        auto* label = static_cast<kite::KTLabelTTF*>(node);
        const kite::KTSize box(label->getDimensions().width * scale, label->getDimensions().height * scale);
        const std::string text = label->getString() != nullptr ? label->getString() : "";
        const kite::CustomFont* font = kite::ktFindFont(label->getFontName(), int(label->getFontSize() * scale));
        // A label without a fixed width grows with its text and cannot overflow; an empty text or
        // a font that is not found leaves nothing to measure.
        if (box.width <= 0 || text.empty() || font == nullptr) {
            continue;
        }
        const kite::KTSize needed = kite::CustomFontTextHelper::measureWrapped(text, *font, box.width);
        // A pixel of rounding either way is no overflow.
        if (needed.width > box.width + 1 || (box.height > 0 && needed.height > box.height + 1)) {
            const auto key = keys.find(text);
            std::ostringstream line;
            line << stop << " (" << screen() << ") " << (key != keys.end() ? key->second : "\"" + text + "\"")
                 << " [" << language << "]: needs " << needed.width << "x" << needed.height << " px, box "
                 << box.width << "x" << box.height;
            overflows_.push_back(line.str());
        }
    }
}

// Adds a line to layoutFaults_ for each thing a player would notice: buttons that share a spot,
// icons without an explanation, hints that stand alone or cover a button, and buttons, popups or
// texts cut by the window's edge. The checks are independent and run on the present frame without
// stepping, so the nodes found stay valid throughout.
void TourDriver::checkLayout(const std::string& stop)
{
    const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTRect screenArea(0, 0, window.width, window.height);
    // The node's content box taken through its full transform, so the scale of its parents counts
    // and areas from different branches can be compared.
    auto worldArea = [](kite::KTNode* node) {
        const kite::KTSize& size = node->getContentSize();
        return kite::KTRectApplyAffineTransform(kite::KTRect(0, 0, size.width, size.height),
                                                node->nodeToWorldTransform());
    };
    auto describeNode = [](kite::KTNode* node, const kite::KTRect& area) {
        std::ostringstream out;
        const kite::KTNode& shown = *node;
        // typeid on a reference gives the class the node was created as, not KTNode.
        out << className(typeid(shown)) << " at " << area.origin.x << "," << area.origin.y << " " << area.size.width
            << "x" << area.size.height;
        return out.str();
    };
    // A touch goes to one of two overlapping buttons only: the other is out of reach there. A
    // sliver of a point is the rounding of adjoining buttons. Alerts over the scene are compared
    // among themselves: the scene's buttons under them wait behind their grey layer. A button
    // drawn over another (a tab over its neighbour's edge, the rank insignia over a card) takes
    // the touches there by a higher priority; only buttons of the same priority leave the
    // dispatcher to pick one by the order they came on stage.
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    for (kite::KTNode* root : {director->getNotificationNode(), static_cast<kite::KTNode*>(director->getRunningScene())}) {
        if (root == nullptr) {
            continue;
        }
        std::vector<kite::KTNode*> usable;
        // Disabled buttons and those without a size are left out, as they cannot compete for a
        // touch.
        collect(root, root,
                [](kite::KTNode* node) {
                    auto* button = dynamic_cast<MenuButton*>(node);
                    return button != nullptr && button->getIsEnabled() && button->getContentSize().width > 0 &&
                           button->getContentSize().height > 0;
                },
                usable);
        std::vector<std::pair<kite::KTNode*, kite::KTRect>> buttons;
        for (kite::KTNode* node : usable) {
            buttons.emplace_back(node, worldArea(node));
            // A button that shows only an icon says what it does (a slider's knob is the value
            // beside its name).
            bool icon = false;
            bool text = false;
            shownParts(node, icon, text);
            if (icon && !text && static_cast<MenuButton*>(node)->getHintKey().empty() &&
                dynamic_cast<VolumeSlider*>(node) == nullptr && seenNode(node)) {
                layoutFaults_.push_back(stop + " (" + screen() + ") an icon says nothing on hover or focus: " +
                                        describeNode(node, worldArea(node)));
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            // Starting at i + 1 compares each pair once and no button with itself.
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const kite::KTRect& a = buttons[i].second;
                const kite::KTRect& b = buttons[j].second;
                // The shared width, negative when the two stand apart: for 0 to 100 and 90 to 190
                // it is 100 - 90 = 10. The height works alike, and both must exceed a point, since
                // buttons in one row share their height without touching.
                const float wide = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
                const float high = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
                const int priorityA = static_cast<MenuButton*>(buttons[i].first)->getTouchPriority();
                const int priorityB = static_cast<MenuButton*>(buttons[j].first)->getTouchPriority();
                if (wide > 1.0f && high > 1.0f && priorityA == priorityB) {
                    layoutFaults_.push_back(stop + " (" + screen() + ") buttons overlap: " +
                                            describeNode(buttons[i].first, a) + " and " +
                                            describeNode(buttons[j].first, b));
                }
            }
        }
    }
    // A hint stands beside a button that can be pressed now, and covers no other button that can.
    ButtonHint* hint = ButtonHint::sharedInstance();
    if (MenuButton* hinted = hint->getShownFor(); hinted != nullptr && hint->getPlate() != nullptr) {
        const kite::KTRect plate = worldArea(hint->getPlate());
        // The button has to be on stage and visible with each of its parents, as one hidden parent
        // is enough to leave the hint on its own.
        bool shown = hinted->isRunning();
        for (kite::KTNode* up = hinted; up != nullptr; up = up->getParent()) {
            shown = shown && up->isVisible();
        }
        // A popup opened over the button keeps touches from it, so the hint would then speak of
        // something that cannot be pressed.
        if (!shown || !Popup::letsThrough(hinted)) {
            layoutFaults_.push_back(stop + " (" + screen() + ") a hint stays without its button: " +
                                    qvutil::Language::getString(hinted->getHintKey()));
        }
        // Unlike the overlap check, alerts and scene are both compared with the plate, whichever
        // of them the hinted button belongs to.
        for (kite::KTNode* root : {director->getNotificationNode(), static_cast<kite::KTNode*>(director->getRunningScene())}) {
            std::vector<kite::KTNode*> others;
            if (root != nullptr) {
                collect(root, root,
                        [hinted](kite::KTNode* node) {
                            return node != hinted && dynamic_cast<MenuButton*>(node) != nullptr && seenNode(node) &&
                                   Popup::letsThrough(node);
                        },
                        others);
            }
            for (kite::KTNode* other : others) {
                const kite::KTRect area = worldArea(other);
                const float wide = std::min(plate.getMaxX(), area.getMaxX()) - std::max(plate.getMinX(), area.getMinX());
                const float high = std::min(plate.getMaxY(), area.getMaxY()) - std::max(plate.getMinY(), area.getMinY());
                if (wide > 1.0f && high > 1.0f) {
                    layoutFaults_.push_back(stop + " (" + screen() + ") the hint \"" +
                                            qvutil::Language::getString(hinted->getHintKey()) + "\" covers " +
                                            describeNode(other, area));
                }
            }
        }
    }
    // A neighbour card of the campaign pager peeks in at the window's edge to invite a swipe; its
    // title is read once the card is the current one.
    auto onPeekingCard = [](kite::KTNode* node) {
        CampaignBox* box = nullptr;
        for (kite::KTNode* up = node->getParent(); up != nullptr; up = up->getParent()) {
            if (box == nullptr) {
                box = dynamic_cast<CampaignBox*>(up);
            } else if (auto* pager = dynamic_cast<AbstractLevelSelectorNode*>(up)) {
                return pager->getCurrentCampaignBox() != box;
            }
        }
        return false;
    };
    // A button with its icon and glyphs, a popup or a quest banner that the window's edge cuts:
    // one parked wholly outside waits to slide in, one that shows in part is a fault.
    auto seen = [](kite::KTNode* node) {
        auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node);
        return rgba == nullptr || rgba->getDisplayedOpacity() > 0;
    };
    // Widens the area to hold all that the node and its children draw. It is a std::function
    // because it calls itself. Plain containers add nothing of their own, so a popup is measured
    // by its visible parts and not by its content size.
    std::function<void(kite::KTNode*, kite::KTRect&)> addDrawn = [&](kite::KTNode* node, kite::KTRect& area) {
        if (!node->isVisible() || !seen(node)) {
            return;
        }
        const bool drawn = dynamic_cast<kite::KTSprite*>(node) != nullptr ||
                           dynamic_cast<kite::KTLabelTTF*>(node) != nullptr ||
                           dynamic_cast<MenuButton*>(node) != nullptr;
        const kite::KTRect own = worldArea(node);
        if (drawn && own.size.width > 0.5f && own.size.height > 0.5f) {
            // A width of zero marks an area that holds nothing yet. The first piece is taken as it
            // is, as a union with the empty area would pull in the window's origin.
            if (area.size.width <= 0.0f) {
                area = own;
            } else {
                const float minX = std::min(area.getMinX(), own.getMinX());
                const float minY = std::min(area.getMinY(), own.getMinY());
                // The smallest box around both: (0, 0) 10x10 and (20, 5) 10x10 give (0, 0) 30x15.
                area = kite::KTRect(minX, minY, std::max(area.getMaxX(), own.getMaxX()) - minX,
                                    std::max(area.getMaxY(), own.getMaxY()) - minY);
            }
        }
        if (kite::KTArray* children = node->getChildren()) {
            for (unsigned i = 0; i < children->count(); ++i) {
                addDrawn(static_cast<kite::KTNode*>(children->objectAtIndex(i)), area);
            }
        }
    };
    std::vector<kite::KTNode*> pieces;
    for (kite::KTNode* root : {director->getNotificationNode(), static_cast<kite::KTNode*>(director->getRunningScene())}) {
        if (root != nullptr) {
            collect(root, root,
                    [](kite::KTNode* node) {
                        return dynamic_cast<MenuButton*>(node) != nullptr || dynamic_cast<Popup*>(node) != nullptr ||
                               dynamic_cast<QuestPopup*>(node) != nullptr;
                    },
                    pieces, false);
        }
    }
    // What a clipping parent (a scroll layer, a folded row of tabs) leaves of a piece is what shows.
    auto clipped = [&](kite::KTNode* node, kite::KTRect area) {
        for (kite::KTNode* up = node->getParent(); up != nullptr; up = up->getParent()) {
            auto* scroll = dynamic_cast<KTScrollLayer*>(up);
            if ((scroll != nullptr && scroll->isClipping()) || dynamic_cast<ClipNode*>(up) != nullptr ||
                dynamic_cast<FoldingMenu*>(up) != nullptr) {
                const kite::KTRect clip = worldArea(up);
                const float minX = std::max(area.getMinX(), clip.getMinX());
                const float minY = std::max(area.getMinY(), clip.getMinY());
                // The lower bound of 0 keeps the size from turning negative when a piece is
                // scrolled out of its parent altogether; such a piece then shows nothing and is no
                // fault. An area from 0 to 100 under a clip from 60 to 200 leaves 60 to 100.
                area = kite::KTRect(minX, minY, std::max(0.0f, std::min(area.getMaxX(), clip.getMaxX()) - minX),
                                    std::max(0.0f, std::min(area.getMaxY(), clip.getMaxY()) - minY));
            }
        }
        return area;
    };
    for (kite::KTNode* node : pieces) {
        if (onPeekingCard(node)) {
            continue;
        }
        kite::KTRect drawn;
        addDrawn(node, drawn);
        const kite::KTRect area = clipped(node, drawn);
        const float wide = std::min(area.getMaxX(), screenArea.getMaxX()) - std::max(area.getMinX(), 0.0f);
        const float high = std::min(area.getMaxY(), screenArea.getMaxY()) - std::max(area.getMinY(), 0.0f);
        const bool partlyShown = wide > 1.0f && high > 1.0f;
        const bool whole = area.getMinX() >= -1.0f && area.getMaxX() <= screenArea.getMaxX() + 1.0f &&
                           area.getMinY() >= -1.0f && area.getMaxY() <= screenArea.getMaxY() + 1.0f;
        // In a window 960 wide, a piece from 940 to 1000 shows 20 points and is reported. One from
        // 970 to 1030 has a shared width of -10 and counts as parked outside, and one that ends at
        // 961 is within the tolerance.
        if (partlyShown && !whole) {
            layoutFaults_.push_back(stop + " (" + screen() + ") cut by the window's edge: " + describeNode(node, area));
        }
    }
    // Texts that slide in from outside are not faults; one cut by the window's edge is.
    for (kite::KTNode* node : findAll([&](kite::KTNode* node) {
             return dynamic_cast<kite::KTLabelTTF*>(node) != nullptr && !onPeekingCard(node);
         })) {
        auto* label = static_cast<kite::KTLabelTTF*>(node);
        const kite::KTRect area = worldArea(node);
        const bool inside = screenArea.getMinX() <= area.getMinX() + 1 && area.getMaxX() <= screenArea.getMaxX() + 1 &&
                            screenArea.getMinY() <= area.getMinY() + 1 && area.getMaxY() <= screenArea.getMaxY() + 1;
        if (!inside && label->getString() != nullptr && label->getString()[0] != '\0') {
            layoutFaults_.push_back(stop + " (" + screen() + ") text leaves the window: \"" + label->getString() +
                                    "\" " + describeNode(node, area));
        }
    }
}

// One fault on each line in the order they were found, over all stops so far. An empty string
// means that none was noted.
std::string TourDriver::layoutReport() const
{
    std::string report;
    for (const std::string& line : layoutFaults_) {
        report += line + "\n";
    }
    return report;
}

// Built like layoutReport(), from the texts that measureLabels() noted.
std::string TourDriver::overflowReport() const
{
    std::string report;
    for (const std::string& line : overflows_) {
        report += line + "\n";
    }
    return report;
}

// Looks for rows of pixels in the area that equal the row right below them, as a stretched or
// smeared picture has, and returns each run as text. Empty means no such rows or an area under two
// pixels wide or high. An evenly coloured area repeats as well, so the area should be one whose
// picture changes from row to row.
std::string TourDriver::repeatedRows(const kite::KTRect& area) const
{
    kite::KTSDLView* window = kite::KTSDLView::sharedEGLView();
    if (window == nullptr) {
        return "no window";
    }
    window->makeCurrent();
    const kite::KTSize frame = kite::KTEGLView::sharedOpenGLView()->getFrameSize();
    const int width = std::min(window->getWidth(), static_cast<int>(frame.width));
    const int height = std::min(window->getHeight(), static_cast<int>(frame.height));
    // Window pixels, rows from the bottom as GL reads them.
    const kite::KTPoint low = windowPixel(area.origin);
    const kite::KTPoint high = windowPixel(kite::KTPoint(area.getMaxX(), area.getMaxY()));
    // Rounded inwards, so pixels that the area covers only in part stay out, and clamped to the
    // frame, so the read does not leave it. Subtracting from the height turns the rows counted
    // from the top into rows counted from the bottom.
    const int left = std::clamp(static_cast<int>(std::ceil(low.x)), 0, width);
    const int right = std::clamp(static_cast<int>(std::floor(high.x)), 0, width);
    const int bottom = std::clamp(static_cast<int>(std::ceil(height - low.y)), 0, height);
    const int top = std::clamp(static_cast<int>(std::floor(height - high.y)), 0, height);
    if (right - left < 2 || top - bottom < 2) {
        return "";
    }
    const size_t rowBytes = static_cast<size_t>(right - left) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(top - bottom));
    // Rows must follow each other without padding, because the comparison below steps by rowBytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, right - left, top - bottom, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::ostringstream runs;
    int runStart = -1;
    const auto endRun = [&](int row) {
        if (runStart >= 0) {
            // Counted from the window's top, as a picture of it reads.
            runs << (row - runStart) << " rows from row " << (height - row) << "; ";
            runStart = -1;
        }
    };
    // Starts at 1, as the lowest row has none below it to compare with.
    for (int row = 1; row < top - bottom; ++row) {
        const bool copy = std::equal(pixels.begin() + static_cast<long>(rowBytes * row),
                                     pixels.begin() + static_cast<long>(rowBytes * (row + 1)),
                                     pixels.begin() + static_cast<long>(rowBytes * (row - 1)));
        if (copy && runStart < 0) {
            runStart = bottom + row;
        } else if (!copy) {
            endRun(bottom + row);
        }
    }
    // Closes a run that reaches the top of the area; without it such a run would be lost.
    endRun(top);
    return runs.str();
}

// Reads the frame from GL and writes it as a picture. False means there is no window, or the image
// could not be built or saved.
bool TourDriver::savePng(const std::string& path) const
{
    kite::KTSDLView* window = kite::KTSDLView::sharedEGLView();
    if (window == nullptr) {
        return false;
    }
    // The surface keeps the last frame drawn: the offscreen driver presents nothing. A frame
    // resized smaller than the surface draws in its lower left part.
    window->makeCurrent();
    const kite::KTSize frame = kite::KTEGLView::sharedOpenGLView()->getFrameSize();
    const int width = std::min(window->getWidth(), static_cast<int>(frame.width));
    const int height = std::min(window->getHeight(), static_cast<int>(frame.height));
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL gives the bottom row first and the picture wants the top row first: with a height of
        // 3, row 0 is taken from row 2.
        std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    }
    // Each fourth byte is the alpha. What blending left there is not meant for the picture and
    // would make parts of it see-through, so it is set to opaque.
    for (size_t i = 3; i < flipped.size(); i += 4) {
        flipped[i] = 255;
    }
    kite::KTImage image;
    return image.initWithImageData(flipped.data(), static_cast<int>(flipped.size()), kite::KTImage::kFmtRawData, width,
                                   height) &&
           image.saveToFile(path.c_str(), true);
}

std::string TourDriver::className(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc and belongs to the caller. It is copied into the
    // result before being freed, and freeing null is allowed, so a failed call needs no case of
    // its own and yields the raw name.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return result;
}

std::string TourDriver::screen() const
{
    kite::KTScene* scene = kite::KTDirector::sharedDirector()->getRunningScene();
    return scene == nullptr ? std::string("no scene") : className(typeid(*scene));
}

// Lists the visible nodes for the message of a timeout, alerts first and parents before their
// children. Nodes outside the window are listed too, as the awaited one may be just there; hidden
// branches are missing.
std::string TourDriver::describe() const
{
    std::ostringstream out;
    std::vector<kite::KTNode*> nodes;
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const auto all = [](kite::KTNode*) { return true; };
    if (kite::KTNode* notifications = director->getNotificationNode()) {
        collect(notifications, notifications, all, nodes, false);
    }
    if (kite::KTScene* scene = director->getRunningScene()) {
        collect(scene, scene, all, nodes, false);
    }
    for (kite::KTNode* node : nodes) {
        const kite::KTSize& size = node->getContentSize();
        const kite::KTPoint middle = node->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
        out << "  " << className(typeid(*node)) << " tag " << node->getTag() << " at " << middle.x << "," << middle.y
            << " size " << size.width << "x" << size.height;
        if (auto* label = dynamic_cast<kite::KTLabelProtocol*>(node)) {
            out << " \"" << (label->getString() != nullptr ? label->getString() : "") << "\"";
        }
        out << "\n";
    }
    return out.str();
}

// Copies a picture the game made itself into the series of the stops. The number goes up even
// without a picture folder, as in shot(). The source must exist, since the copy throws otherwise.
void TourDriver::keepPicture(const std::string& path, const std::string& name)
{
    ++stop_;
    if (shots_.empty()) {
        return;
    }
    char number[16];
    std::snprintf(number, sizeof(number), "%02d", stop_);
    std::filesystem::create_directories(shots_);
    const std::filesystem::path source(path);
    // The source keeps its extension: the twelfth stop called "card" from a .jpg becomes
    // 12-card.jpg. A picture left by an earlier run is replaced.
    std::filesystem::copy_file(source,
                               std::filesystem::path(shots_) / (number + ("-" + name) + source.extension().string()),
                               std::filesystem::copy_options::overwrite_existing);
}

// The bare names of the entries in the cloud folder, without going into subfolders. The directory
// is read in no particular order, so sort the names before comparing them with a list.
std::vector<std::string> TourDriver::cloudFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "cloud";
    // A missing folder sets the error at once and gives an empty list; an error on the way ends
    // the loop with the names read so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    return names;
}

} // namespace tour
} // namespace ashvale
