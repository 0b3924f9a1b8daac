#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/base/KTTypes.h"

// Wrappers of the GL calls for the current program, the blend function, texture bindings and the
// enabled vertex attribute arrays. Each remembers the last value it set and skips calls that would
// change nothing; a GL call that bypasses them leaves the cache wrong until the next invalidation.
// Each first draws the sprites queued in a run (KTSpriteRun), so every other drawing comes after them.
namespace kite {

// Fixed vertex attribute indices of every program and every draw.
enum {
    kKTVertexAttrib_Position = 0,
    kKTVertexAttrib_Color = 1,
    kKTVertexAttrib_TexCoords = 2,
    kKTVertexAttrib_MAX
};

// Flags for ktGLEnableVertexAttribs, one bit per attribute array.
enum {
    kKTVertexAttribFlag_None = 0,
    kKTVertexAttribFlag_Position = 1 << 0,
    kKTVertexAttribFlag_Color = 1 << 1,
    kKTVertexAttribFlag_TexCoords = 1 << 2,
    kKTVertexAttribFlag_PosColorTex =
        kKTVertexAttribFlag_Position | kKTVertexAttribFlag_Color | kKTVertexAttribFlag_TexCoords
};

// Texture units the cache keeps track of.
constexpr int kKTMaxActiveTexture = 16;

// Forgets everything the cache knows (and the matrix stacks), so that the next calls reach GL.
void ktGLInvalidateStateCache();
void ktGLUseProgram(GLuint program);
// The program last set through the cache; -1 when unknown.
GLint ktGLCurrentProgram();
// The texture bound to `textureUnit` as the cache knows it (-1 when unknown).
GLint ktGLBoundTexture2D(GLuint textureUnit);
void ktGLDeleteProgram(GLuint program);
// GL_ONE, GL_ZERO switches blending off instead of setting that function.
void ktGLBlendFunc(GLenum sfactor, GLenum dfactor);
// Sets the blend equation to addition and the cached blend function again, without comparing.
void ktGLBlendResetToCache();
void ktGLBindTexture2D(GLuint textureId);
// `textureUnit` is 0 to 15; other units are ignored.
void ktGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
void ktGLDeleteTexture(GLuint textureId);
void ktGLDeleteTextureN(GLuint textureUnit, GLuint textureId);
// Enables the attribute arrays whose flag is set and disables the others.
void ktGLEnableVertexAttribs(unsigned flags);
void ktGLEnable(ktGLServerState flags);
void ktGLBindVAO(GLuint vaoId);
void ktSetProjectionMatrixDirty();
// The constant colour of GL_CONSTANT_* blend factors.
void ktGLBlendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);

// The state the engine draws with, known without asking GL: every program links glEnable,
// glDisable, glScissor, glViewport, glColorMask, glClearColor, glBindFramebuffer and
// glDeleteFramebuffers through the cache (see CMakeLists.txt), which remembers what they set. A
// value not set since the cache was last invalidated is asked of GL once. A query waits for a GL
// driver that works on a thread of its own, so the frame loop reads these instead.
// Blending, the scissor, stencil and depth tests; another capability is asked of GL.
bool ktGLIsEnabled(GLenum capability);
void ktGLGetScissorBox(GLint box[4]);
void ktGLGetViewport(GLint viewport[4]);
void ktGLGetColorMask(GLboolean mask[4]);
void ktGLGetClearColor(GLfloat colour[4]);
// The framebuffer bound for drawing (GL_FRAMEBUFFER or GL_DRAW_FRAMEBUFFER) or reading
// (GL_READ_FRAMEBUFFER).
GLuint ktGLBoundFramebuffer(GLenum target);
// Whether the framebuffer bound for drawing is multisampled (the window's is asked of GL once).
bool ktGLDrawFramebufferIsMultisampled();
// State queries that reached GL (glIsEnabled, glGetBooleanv, glGetIntegerv and glGetFloatv), for
// tests and measurements.
unsigned long ktGLStateQueries();

// Texture contents, for the screen's change tracking (KTScreenDamage): every upload to a texture
// and every drawing into one gives its name a new version, as does deleting it (GL hands the name
// out again). A draw's hash holds the versions of the textures it reads.
void ktGLTextureChanged(GLuint textureId);
uint64_t ktGLTextureVersion(GLuint textureId);
// Whether the blend function set leaves the target as it was under a fragment that is zero in
// every channel.
bool ktGLBlendLeavesZeroUnchanged();
// Hashes the state a draw made now reads besides its program's uniforms and its vertices: the
// program, the blend function (and its constant colour where a factor uses it) and the textures
// bound to the first `textureUnits` units (0 to 2) that it samples.
uint64_t ktGLDrawStateHash(int textureUnits);
// Hashes a blend function with the constant colour where a factor uses it.
uint64_t ktGLBlendHash(GLenum sfactor, GLenum dfactor);

}  // namespace kite
