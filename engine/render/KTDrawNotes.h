#ifndef KITE_RENDER_KTDRAWNOTES_H
#define KITE_RENDER_KTDRAWNOTES_H

// How the engine's draws take part in the screen's change tracking (the director's
// KTScreenDamage): a draw bound for the screen asks one of these first and skips its draw call
// when told to: while the director lists a frame the draw is noted instead of made, and while a
// frame draws only a box of the screen a draw wholly outside it is left out (a software renderer
// would still shade its vertices and set its triangles up). The state is read as the draw would
// read it: the program and its uniforms, the state cache's blend function and textures, the
// matrix stacks' tops.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/base/KTScreenDamage.h"

namespace kite {

class KTGLProgram;

// Bytes a draw reads besides its positions (colours, texture coordinates, indices).
struct KTDrawnBytes {
    const void* data;
    size_t size;
};

// The draw's state: `program` (null for none) with its uniforms, the blend function and the
// textures of the first `textureUnits` units.
uint64_t ktDrawState(KTScreenDamage& damage, const KTGLProgram* program, int textureUnits);

// A draw of `count` vertices (x, y and, when `components` is 3, z floats from `positions`,
// `stride` bytes apart) placed by the matrix stacks: true when the caller skips it.
bool ktSkipDraw(const KTGLProgram* program, int textureUnits, const void* positions, size_t count, int components,
                size_t stride, std::initializer_list<KTDrawnBytes> bytes = {});
// The same for `count` quads of ktV3F_C4B_T2F vertices, listed one by one (see
// KTScreenDamage::noteQuads) and left out when all are outside the frame's box.
bool ktSkipQuads(const KTGLProgram* program, int textureUnits, const void* quads, size_t count);
// Notes a draw of unknown extent that changes every frame (an effect of the whole screen).
bool ktNoteChangingViewport();
// Tells the listing that the quad about to be drawn (x, y corners in a triangle strip's order,
// placed by the matrix stacks) replaces every pixel under it when GL's state says so: blending,
// stencil and depth tests off and every colour channel written, by a program that keeps every
// fragment (the caller knows). The frame then leaves what it covers uncleared.
void ktNoteCover(const float corners[8]);

// The footprint of `texture` when quads drawn from it by `program`, under a blend function that
// leaves the target as it was under a zero fragment (`blendLeavesZero`), change no pixel under the
// texture's empty texels (see KTTexelFootprint); else null.
std::shared_ptr<const KTTexelFootprint> ktDrawnFootprint(const KTGLProgram* program, unsigned texture,
                                                         bool blendLeavesZero);
// Whether `program`'s fragment is the texel times the vertex colour (or the texel alone), kept
// whole where the texel is opaque: of full alpha where both are.
bool ktProgramReplacesUnderOpaqueTexels(const KTGLProgram* program);
// Whether GL's state lets a fragment of full alpha, blended by its alpha, replace its pixel: no
// stencil or depth test, every colour channel written.
bool ktDrawsReplaceWhatTheyFill();

// Draws `count` vertices from `first` once under the scissor set now, while a frame draws its
// changed rectangles in one walk too: for vertices the caller laid inside the frame's
// rectangles (cut to the clip) already, which one call then fills instead of one call per
// rectangle. Outside such a frame, glDrawArrays.
void ktDrawArraysInFrameRects(unsigned mode, int first, int count);

// GL draw calls the program has made (a draw made in several of a frame's rectangles counts each).
unsigned long ktGLDrawCalls();

// Brackets drawing into a texture: made at once while the director lists a frame, and never cut
// by a scissor set for the screen. Ending it gives the texture a new version.
class KTOffscreenDrawing {
public:
    void begin();
    void end(unsigned texture);

private:
    bool scissor = false;
    int box[4] = {0, 0, 0, 0};
};

// Brackets draws for the screen made only inside a box of window pixels: the box is cut to the
// screen's clip and is the clip meanwhile (a frame drawn by its changed rectangles cuts each to
// it), and the scissor and clip before are restored at the end. Pending draws are sent first.
class KTClippedDrawing {
public:
    void begin(const KTScreenBox& box);
    void end();

private:
    bool clipBefore = false;
    KTScreenBox clip;
    bool scissorBefore = false;
    int scissorBox[4] = {0, 0, 0, 0};
};

} // namespace kite

#endif
