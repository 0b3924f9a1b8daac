#ifndef KITE_BASE_KTSCREENDAMAGE_H
#define KITE_BASE_KTSCREENDAMAGE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/KTTexelFootprint.h"
#include "engine/base/kmMat4.h"

namespace kite {

// A box of window pixels, [x0, x1) x [y0, y1), rows counted from the bottom as GL does.
struct KTScreenBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return isEmpty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    // The pixels it shares with `other` (empty when none).
    KTScreenBox cutTo(const KTScreenBox& other) const
    {
        return {x0 > other.x0 ? x0 : other.x0, y0 > other.y0 ? y0 : other.y0, x1 < other.x1 ? x1 : other.x1,
                y1 < other.y1 ? y1 : other.y1};
    }
    // The smallest box holding both.
    KTScreenBox unitedWith(const KTScreenBox& other) const
    {
        return {x0 < other.x0 ? x0 : other.x0, y0 < other.y0 ? y0 : other.y0, x1 > other.x1 ? x1 : other.x1,
                y1 > other.y1 ? y1 : other.y1};
    }
    bool operator==(const KTScreenBox& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

// What differs between the frame about to be drawn and the one on the screen. The director first
// lists a frame: every draw bound for the screen notes a hash of everything that decides its
// pixels and the box of window pixels it covers (a quad its four corners), instead of drawing.
// Comparing that list with the list of the frame on the screen gives the boxes whose pixels may
// change: the cells of a fine grid that a changed draw's shape reaches, gathered into a few
// rectangles. The frame then draws only inside them on a back buffer that keeps its pixels over a
// swap, or nothing at all when the lists agree: one walk of the scene, in which each draw is made
// once under the scissor of each rectangle it reaches (the frame's rectangles, see
// setFrameRects), or of each rectangle the parts of its box in them make up (setDrawRects). A software renderer pays for every pixel it fills, so a still screen costs a
// walk of its nodes and a bobbing marker the pixels around it; a large translucent layer that
// drifts costs the cells its own quads reach rather than the box around all of them.
//
// A pixel outside every box is covered by the same draws, in the same order, with the same
// inputs as in the frame on the screen, so it keeps its colour. Draws into textures are made at
// once, listed or not; the textures' contents are part of the hashes of the draws that show them.
//
// One record belongs to one window: the director that draws the window owns it
// (KTDirector::getScreenDamage), the draws note into it and the view tells it when the window
// lost what it showed.
class KTScreenDamage {
public:
    using Box = KTScreenBox;

    // At most this many boxes are drawn in a frame: each is one more draw call for every draw
    // that reaches it (a draw call costs a software renderer its setup and its vertices again).
    // Drifting translucent layers (the menu's clouds and fog banks) mark ragged bands of cells:
    // with 16 boxes about half of the pixels a rest frame filled again were joined in only to
    // keep the count, and those pixels cost more than the extra calls.
    static constexpr int kMaxBoxes = 32;
    // The grid the changed shapes are marked on, in window pixels.
    static constexpr int kCell = 16;
    // A frame whose boxes cover more than this share of the surface is drawn whole.
    static constexpr double kWholeShare = 0.97;

    // True while a draw bound for the screen is to be noted instead of made.
    bool isNoting() const { return listing && offscreenDepth == 0; }
    // Brackets drawing into a texture (render textures, grabs): made at once even while listing,
    // and never cut by the frame's box.
    void beginOffscreen() { ++offscreenDepth; }
    void endOffscreen()
    {
        if (offscreenDepth > 0) {
            --offscreenDepth;
        }
    }
    bool isOffscreen() const { return offscreenDepth > 0; }

    // Notes a draw of `count` vertices whose x and y (and z when `components` is 3) floats begin
    // at `positions`, `stride` bytes apart, placed by `modelView` and `projection`. `content`
    // hashes everything else that decides the pixels (the vertices' other attributes, program,
    // uniforms, textures, blending); the positions and matrices are hashed here.
    void noteVertices(uint64_t content, const void* positions, size_t count, int components, size_t stride,
                      const kmMat4& modelView, const kmMat4& projection);
    // Notes quads (x, y, z floats at the start of each of four vertices, `vertexStride` bytes
    // apart, `quadStride` bytes from one quad to the next) one by one, so that a change to one of
    // many quads drawn in one call costs only its own pixels. The quads' bytes are hashed whole.
    // With a texture's `footprint` (the caller knows that the program and the blending leave the
    // pixels under its unmarked texels as they were; texture coordinates, two floats, lie
    // `texCoordOffset` bytes into each vertex) a changed quad changes only the cells under its
    // marked blocks. With `opaqueCover` as well (the caller knows that the program, the blending and
    // the colours' full alpha make a fragment of an opaque texel replace the pixel under it), the
    // quads hide their opaque blocks' cells: while such a quad stays as it was, a change drawn
    // before it changes no pixel under them.
    void noteQuads(uint64_t content, const void* quads, size_t count, size_t quadStride, size_t vertexStride,
                   const kmMat4& modelView, const kmMat4& projection,
                   const std::shared_ptr<const KTTexelFootprint>& footprint = nullptr, size_t texCoordOffset = 0,
                   bool opaqueCover = false);
    // Notes a draw that may cover the whole viewport, e.g. one whose vertices are not known here.
    void noteViewport(uint64_t content);
    // Notes that a draw replaces every pixel under the quad whose corners (x, y floats, two apart,
    // in a triangle strip's order) are placed by `modelView` and `projection`, whatever lay there:
    // a box wholly under it needs no clearing before the frame draws it. A quad that does not lie
    // square to the window's axes covers nothing here.
    void noteCover(const float corners[8], const kmMat4& modelView, const kmMat4& projection);
    // Whether a draw of the frame last listed replaces every pixel of `box`.
    bool isCovered(const Box& box) const;
    // Notes state that decides the pixels of a box without drawing, e.g. a scissor box.
    void noteBox(uint64_t content, const Box& box);
    // The scissor box the draws noted from now on are cut to (none when null): a draw changes no
    // pixel outside it. The view sets it with the scissor and takes it away with it.
    void setClip(const Box* box);

    // Measuring: while on (and not drawing into a texture), a draw bound for the screen is neither
    // made nor noted; the boxes of window pixels it would reach through `glViewport` (x, y, width,
    // height), cut to the clip, are gathered instead, a quad's each on its own. A node that lays a
    // still picture over part of the screen learns this way where the draws that belong under it
    // land, without drawing them. Not while listing a frame.
    void beginMeasuring(const int glViewport[4]);
    // Ends measuring and hands over the boxes gathered.
    void endMeasuring(std::vector<Box>& boxes);
    bool isMeasuring() const { return measuring && offscreenDepth == 0; }
    // A measured draw: vertices as noteVertices takes them, quads as noteQuads takes them, or a
    // draw that may reach the whole viewport.
    void measureVertices(const void* positions, size_t count, int components, size_t stride, const kmMat4& modelView,
                         const kmMat4& projection);
    void measureQuads(const void* quads, size_t count, size_t quadStride, size_t vertexStride,
                      const kmMat4& modelView, const kmMat4& projection);
    void measureViewport();

    // Hashes of notes' contents.
    static uint64_t hashBytes(const void* data, size_t size, uint64_t seed = 0);
    static uint64_t combine(uint64_t seed, uint64_t value);
    // A fresh value each call: a note hashed with it never matches, for draws that change by
    // themselves (animated programs, effects whose input is not known).
    uint64_t unique();

    // The director's side. Starts listing a frame drawn through `frameViewport` (x, y, width, height
    // in window pixels) on a surface of `surfaceWidth` x `surfaceHeight` pixels, cleared to
    // `clearColour` (r, g, b, a).
    void beginListing(const int frameViewport[4], int surfaceWidth, int surfaceHeight, const float clearColour[4]);
    // Ends the listing and compares it with the frame on the screen. Returns false when the two
    // agree (nothing to draw); else fills `boxes` (at most kMaxBoxes, not overlapping) with what
    // to draw again, the whole surface when `partial` is false or most of the surface changed.
    bool endListing(bool partial, std::vector<Box>& boxes);
    // The frame last listed is now on the screen.
    void commit();
    // Whether the screen's content is known (the next listing is compared with it).
    bool knowsScreen() const { return shownValid; }
    // Forgets what the screen shows (a new or resized surface, a window uncovered, a draw of
    // another hand): the next frame draws everything.
    void invalidate() { shownValid = false; }
    // Draws noted while listing the last frame, and those that differed from the frame before.
    size_t getNoteCount() const { return listed.notes.size(); }
    size_t getChangedNoteCount() const { return changedNotes; }

    // True while the director walks the scene again for a frame it has listed (to draw it, box by
    // box): a node that judges what moved since the frame before judges it on the first walk.
    bool isWalkingAgain() const { return walkingAgain; }
    void setWalkingAgain(bool value) { walkingAgain = value; }

    // The box a frame draws into while it draws only part of the surface; null otherwise.
    // Scissors set while it is on are cut to it, and ending a scissor returns to it.
    const Box* getFrameBox() const { return frameBoxSet && offscreenDepth == 0 ? &frameBox : nullptr; }
    void setFrameBox(const Box* box);
    // Whether vertices placed as noteVertices places them all lie outside the frame's box (false
    // while no box is set).
    bool isOutsideFrameBox(const void* positions, size_t count, int components, size_t stride,
                           const kmMat4& modelView, const kmMat4& projection) const;
    // The same for a quad's four vertices already placed by the model-view.
    bool isQuadOutsideFrameBox(const void* quad, size_t vertexStride, const kmMat4& projection) const;

    // The rectangles a frame that draws only part of the surface draws in one walk of the scene
    // (null for none, as after the frame): the frame's box is then the box around them, and each
    // draw is made once under the scissor of each rectangle it reaches (ktDrawInFrameRects).
    void setFrameRects(const std::vector<Box>* rects);
    const std::vector<Box>& getFrameRects() const { return frameRects; }
    // Whether draws for the screen are made rectangle by rectangle now (more than one rectangle,
    // not drawing into a texture).
    bool drawsByFrameRects() const { return frameRects.size() > 1 && offscreenDepth == 0; }
    // The frame's rectangles that a box of window pixels reaches, one bit each (every bit while
    // the frame has none); the box of a draw is verticesBox's or quadBox's, and a draw whose box is
    // not known reaches every rectangle.
    uint64_t rectsReachedByBox(const Box& box) const;
    // The rectangles the next draw calls are made in (set by the draw's question, ktSkipDraw and
    // its kin, before its draw calls), and with `box` the box of window pixels that holds every
    // pixel they may fill: where the parts of the box in those rectangles make up a rectangle,
    // the draw is made once under its scissor instead of once in each (it fills the same pixels).
    void setDrawRects(uint64_t mask)
    {
        drawRects = mask;
        drawBoxSet = false;
    }
    void setDrawRects(uint64_t mask, const Box& box)
    {
        drawRects = mask;
        drawBox = box;
        drawBoxSet = true;
    }
    uint64_t getDrawRects() const { return drawRects; }
    const Box* getDrawBox() const { return drawBoxSet ? &drawBox : nullptr; }
    // The box of window pixels of vertices placed as noteVertices places them, or of a quad already
    // placed by the model-view; false when it is not known (a vertex at or behind the eye).
    bool verticesBox(const void* positions, size_t count, int components, size_t stride, const kmMat4& modelView,
                     const kmMat4& projection, Box& box) const;
    bool quadBox(const void* quad, size_t vertexStride, const kmMat4& projection, Box& box) const;
    // The scissor box the screen's draws are cut to now (see setClip), or null.
    const Box* getClip() const { return clipSet ? &clip : nullptr; }

    // Merges boxes into at most `maxBoxes` that do not overlap, covering them all (for tests, and
    // for the view's copies to the window). Two rectangles are joined while joining adds no more
    // than `joinCost` pixels, counted over the box the join grows to and every rectangle it swallows.
    static void mergeBoxes(std::vector<Box>& boxes, int maxBoxes, long joinCost = kJoinCostPixels);
    // Another rectangle costs about as much as filling this many pixels (a draw call's setup
    // against the layers each joined pixel is filled with).
    static constexpr long kJoinCostPixels = 1024;
    // The cost by which a frame's rectangles are joined (endListing): another rectangle costs the draws
    // that reach it made once more under its scissor, a join the layers each pixel it adds is filled with.
    // On llvmpipe the draw cost benchmark's repeated one-quad draw costs about 360 blended pixels (2.9 us
    // against 8 ns), but in the idle main menu's rest frames the renderer spends about 19 us of its own
    // (not its shaders') a GL draw. Against 1024, 4096 makes 39 GL draws a menu rest frame for 59 and
    // presents about as much of the window (0.31 against 0.30). Its CPU measured under Xvfb (release
    // builds in turns, the order flipped each round, scripts/idle-cpu) lies within the rounds' spread:
    // 0.95 and 1.00 of 1024's in the idle menu at 960x640, 0.96 and 1.02 at 1280x800, 1.02 and 0.98 in the
    // idle match (medians of two runs of four and three rounds, each round between 0.94 and 1.07); 16384
    // (26 draws, 0.38 presented) took 1.07 and 1.09 in the menu, and 256 0.97 and 1.04.
    static constexpr long kFrameJoinCostPixels = 4096;

private:
    // A changed draw's place on the screen: its box, and for a quad its corners in window pixels
    // (x, y four times around it), which reach fewer cells than the box when the quad is turned.
    struct Shape {
        Box box;
        bool quad = false;
        float corners[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        // The texture's footprint and the quad's texture coordinates at its corners, or null.
        const KTTexelFootprint* footprint = nullptr;
        float texels[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        // The draw's place in its list (-1 when not from a list), and whether that is the list of
        // the frame on the screen.
        int32_t order = -1;
        bool old = false;
        // The boxes its footprint marks, when already worked out (else null).
        const Box* areas = nullptr;
        int32_t areaCount = 0;
    };
    // The cells an unchanged draw hides whole: per cell of the grid, the place in the frame's list
    // (`newer`) and in the shown frame's (`older`) of the last such draw over it, or -1. A changed
    // draw placed before it in its list changes no pixel of the cell.
    struct Hidden {
        int columns = 0;
        int rows = 0;
        std::vector<int32_t> newer;
        std::vector<int32_t> older;
    };
    struct Note {
        uint64_t hash;
        Box box;
        // Where a quad's corners begin in its list's corner store (window pixels, eight floats),
        // or -1.
        int32_t corners;
        // Where its texture coordinates begin in the list's texel store (eight floats, then the
        // footprint's place in the list's footprints), or -1.
        int32_t texels;
        // Whether the quad replaces the pixels under its texture's opaque blocks.
        bool covers = false;
        // Where the boxes its footprint marks begin in the list's store of them, and how many,
        // once worked out (-1 before): a draw that moves on is marked where it was from them.
        int32_t areas = -1;
        int32_t areaCount = 0;
    };
    // A list of notes with the stores its quads' notes point into.
    struct Listing {
        std::vector<Note> notes;
        std::vector<float> corners;
        std::vector<float> texels;
        std::vector<int32_t> texelFootprint;
        std::vector<std::shared_ptr<const KTTexelFootprint>> footprints;
        std::vector<Box> areas;
        void clear();
        void swap(Listing& other);
    };

    void add(uint64_t hash, const Box& box);
    void addQuad(uint64_t hash, const Box& box, const float corners[8], const float* texels = nullptr,
                 const std::shared_ptr<const KTTexelFootprint>* footprint = nullptr, bool covers = false);
    // The cells of the surface's grid every pixel of which a covering quad's note replaces.
    void coverCells(const Note& note, const Listing& list, std::vector<int32_t>& cells) const;
    // Fills `hidden` from the pairs of equal notes (the frame's place, the shown frame's) that
    // cover; false when none hides anything.
    bool findHidden(const std::vector<std::pair<uint32_t, uint32_t>>& covering, int32_t firstNewer,
                    int32_t firstOlder, Hidden& hidden);
    // Gives the changed quads with a footprint the boxes it marks: those of the shown frame's
    // from their notes where the frame before worked them out, those of the frame's worked out
    // now and kept in its notes for the frame after.
    void findAreas(std::vector<Shape>& changed);
    // Marks the cells under a quad's marked blocks; false when the quad is not the parallelogram
    // its texture coordinates need.
    template <typename Mark>
    static bool markFootprint(const Shape& shape, const Box& within, Mark&& mark);
    // The rectangles that hold every cell the shapes reach, joined as mergeBoxes joins them.
    // With `hidden`, a shape leaves out the cells a draw after it in its list hides.
    static void gatherShapes(const std::vector<Shape>& shapes, const Box& within, int maxBoxes, long joinCost,
                             std::vector<Box>& boxes, const Hidden* hidden = nullptr);
    // The corners of a quad's four vertices in window pixels, in order around it; false when one
    // lies at or behind the eye.
    bool quadCorners(const kmMat4& mvp, const float* first, int components, size_t vertexStride,
                     float corners[8]) const;
    // A draw's box cut to the scissor it is drawn under.
    Box clipped(const Box& box) const;
    bool boundsOf(const kmMat4& mvp, const float* first, size_t count, int components, size_t stride,
                  Box& box) const;
    Box viewportBox() const;

    bool listing = false;
    bool measuring = false;
    std::vector<Box> measured;
    // The listing's viewport while measuring swaps it for GL's.
    int listedViewport[4] = {0, 0, 0, 0};
    int offscreenDepth = 0;
    bool shownValid = false;
    bool frameBoxSet = false;
    bool walkingAgain = false;
    Box frameBox;
    bool clipSet = false;
    Box clip;
    int viewport[4] = {0, 0, 0, 0};
    Box surface;
    Listing listed;
    Listing shownList;
    // What draws of the frame listed replace whole.
    std::vector<Box> covers;
    std::vector<Box> frameRects;
    // The cells covering notes hide, by their hash and box: an unchanged draw's stay the same.
    std::unordered_map<uint64_t, std::vector<int32_t>> coverCache;
    uint64_t drawRects = ~0ull;
    Box drawBox;
    bool drawBoxSet = false;
    size_t changedNotes = 0;
    uint64_t uniqueCounter = 0;
};

} // namespace kite

#endif
