/*
 * Keeps a copy of OpenGL ES state so that repeated settings and queries need not reach the driver.
 * Setters such as ktGLUseProgram compare with cached values and call GL on a change; the __wrap_
 * setters record what passes through the GL calls themselves, and the getters ask GL once and then
 * answer from s_known. Program, texture and blend factor calls are not wrapped, so code that makes
 * them directly must call ktGLInvalidateStateCache afterwards. Texture versions and the hash
 * functions turn the same state into values that can be compared between draws.
 */
#include "engine/render/ktGLStateCache.h"

#include "engine/base/KTScreenDamage.h"
#include "engine/base/KTTexelFootprint.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTSpriteRun.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace kite {

namespace {

// -1 stands for unknown and equals no program GL hands out, so the first set after it reaches GL.
// The texture and blend factor caches below use it the same way.
GLint s_currentProgram = -1;
GLint s_currentBoundTexture[kKTMaxActiveTexture] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1};
GLint s_blendingSource = -1;
GLint s_blendingDest = -1;
bool s_vertexAttribPosition = false;
bool s_vertexAttribColor = false;
bool s_vertexAttribTexCoords = false;
GLfloat s_blendColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Indexed by texture name. Versions come from one counter shared by all textures, so no value is
// given out twice; 0 means no change was reported.
std::vector<uint64_t> s_textureVersions;
uint64_t s_lastTextureVersion = 0;

// The state the wrapped GL calls set, each part with whether it is known.
struct KnownState {
    // Blending, scissor, stencil and depth test: -1 unknown, else 0 or 1.
    int enabled[4] = {-1, -1, -1, -1};
    bool scissorKnown = false;
    GLint scissor[4] = {0, 0, 0, 0};
    bool viewportKnown = false;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint largestViewport[2] = {-1, -1};
    bool colourMaskKnown = false;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool clearColourKnown = false;
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLint drawFramebuffer = -1;
    GLint readFramebuffer = -1;
    int windowSamples = -1;
};

KnownState s_known;
unsigned long s_stateQueries = 0;

// Gives the slot in KnownState::enabled; -1 marks a capability that is not tracked and goes
// straight to GL. A new case needs a larger array as well.
int capabilityIndex(GLenum capability)
{
    switch (capability) {
    case GL_BLEND:
        return 0;
    case GL_SCISSOR_TEST:
        return 1;
    case GL_STENCIL_TEST:
        return 2;
    case GL_DEPTH_TEST:
        return 3;
    default:
        return -1;
    }
}

bool usesConstant(GLint factor)
{
    return factor == GL_CONSTANT_COLOR || factor == GL_ONE_MINUS_CONSTANT_COLOR || factor == GL_CONSTANT_ALPHA ||
           factor == GL_ONE_MINUS_CONSTANT_ALPHA;
}

// Source times one plus destination times zero is the plain source, so blending is switched off.
// GL keeps its former factors then, which is why the enabling branch sets them again.
void setBlending(GLenum sfactor, GLenum dfactor)
{
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void setVertexAttrib(GLuint index, bool enabled, bool& cached)
{
    if (enabled == cached) {
        return;
    }
    if (enabled) {
        glEnableVertexAttribArray(index);
    } else {
        glDisableVertexAttribArray(index);
    }
    cached = enabled;
}

}  // namespace

// Makes the next setters and getters go to GL again. The flush comes first, while the cache has
// not yet been cleared. The attribute flags have no unknown value; false matches GL only when
// those arrays are off.
void ktGLInvalidateStateCache()
{
    KTSpriteRun::flush();
    kmGLFreeAll();
    s_vertexAttribPosition = false;
    s_vertexAttribColor = false;
    s_vertexAttribTexCoords = false;
    s_currentProgram = -1;
    for (GLint& texture : s_currentBoundTexture) {
        texture = -1;
    }
    s_blendingSource = -1;
    s_blendingDest = -1;
    for (GLfloat& channel : s_blendColour) {
        channel = -1.0f;
    }
    s_known = KnownState();
}

// Asks GL on the first call for a tracked capability; afterwards __wrap_glEnable and
// __wrap_glDisable keep the answer current, so no further query is needed until the cache is
// invalidated.
bool ktGLIsEnabled(GLenum capability)
{
    const int index = capabilityIndex(capability);
    if (index < 0) {
        return glIsEnabled(capability) != GL_FALSE;
    }
    if (s_known.enabled[index] < 0) {
        s_known.enabled[index] = glIsEnabled(capability) != GL_FALSE ? 1 : 0;
    }
    return s_known.enabled[index] != 0;
}

void ktGLGetScissorBox(GLint box[4])
{
    if (!s_known.scissorKnown) {
        glGetIntegerv(GL_SCISSOR_BOX, s_known.scissor);
        s_known.scissorKnown = true;
    }
    std::memcpy(box, s_known.scissor, sizeof(s_known.scissor));
}

void ktGLGetViewport(GLint viewport[4])
{
    if (!s_known.viewportKnown) {
        glGetIntegerv(GL_VIEWPORT, s_known.viewport);
        s_known.viewportKnown = true;
    }
    std::memcpy(viewport, s_known.viewport, sizeof(s_known.viewport));
}

void ktGLGetColorMask(GLboolean mask[4])
{
    if (!s_known.colourMaskKnown) {
        glGetBooleanv(GL_COLOR_WRITEMASK, s_known.colourMask);
        s_known.colourMaskKnown = true;
    }
    std::memcpy(mask, s_known.colourMask, sizeof(s_known.colourMask));
}

void ktGLGetClearColor(GLfloat colour[4])
{
    if (!s_known.clearColourKnown) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s_known.clearColour);
        s_known.clearColourKnown = true;
    }
    std::memcpy(colour, s_known.clearColour, sizeof(s_known.clearColour));
}

// A target other than GL_READ_FRAMEBUFFER gives the draw binding, as GL does for GL_FRAMEBUFFER.
GLuint ktGLBoundFramebuffer(GLenum target)
{
    const bool reading = target == GL_READ_FRAMEBUFFER;
    GLint& known = reading ? s_known.readFramebuffer : s_known.drawFramebuffer;
    if (known < 0) {
        glGetIntegerv(reading ? GL_READ_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING, &known);
    }
    return static_cast<GLuint>(known);
}

bool ktGLDrawFramebufferIsMultisampled()
{
    const bool window = ktGLBoundFramebuffer(GL_DRAW_FRAMEBUFFER) == 0;
    // GL_SAMPLE_BUFFERS describes the bound draw framebuffer, so the answer is kept for
    // framebuffer 0 only and queried each time for others.
    if (window && s_known.windowSamples >= 0) {
        return s_known.windowSamples > 0;
    }
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (window) {
        s_known.windowSamples = sampleBuffers;
    }
    return sampleBuffers > 0;
}

unsigned long ktGLStateQueries()
{
    return s_stateQueries;
}

void ktGLUseProgram(GLuint program)
{
    // The flush runs before the comparison: what it submits still meets the old program, and a
    // program it sets through this cache is seen by the test below. ktGLBlendFunc and
    // ktGLBindTexture2DN keep the same order.
    KTSpriteRun::flush();
    if (static_cast<GLint>(program) != s_currentProgram) {
        s_currentProgram = static_cast<GLint>(program);
        glUseProgram(program);
    }
}

GLint ktGLCurrentProgram()
{
    return s_currentProgram;
}

void ktGLDeleteProgram(GLuint program)
{
    KTSpriteRun::flush();
    // GL may hand the deleted name to a new program; with the name forgotten, using that one is
    // not mistaken for a repeat.
    if (static_cast<GLint>(program) == s_currentProgram) {
        s_currentProgram = -1;
    }
    glDeleteProgram(program);
}

void ktGLBlendFunc(GLenum sfactor, GLenum dfactor)
{
    KTSpriteRun::flush();
    if (static_cast<GLint>(sfactor) != s_blendingSource || static_cast<GLint>(dfactor) != s_blendingDest) {
        s_blendingSource = static_cast<GLint>(sfactor);
        s_blendingDest = static_cast<GLint>(dfactor);
        setBlending(sfactor, dfactor);
    }
}

// Sends the cached factors without comparing, since GL's own may have been changed directly. It
// expects a ktGLBlendFunc call since the last invalidation, which leaves both factors at -1.
void ktGLBlendResetToCache()
{
    KTSpriteRun::flush();
    glBlendEquation(GL_FUNC_ADD);
    setBlending(static_cast<GLenum>(s_blendingSource), static_cast<GLenum>(s_blendingDest));
}

GLint ktGLBoundTexture2D(GLuint textureUnit)
{
    return textureUnit < kKTMaxActiveTexture ? s_currentBoundTexture[textureUnit] : -1;
}

void ktGLBindTexture2D(GLuint textureId)
{
    ktGLBindTexture2DN(0, textureId);
}

void ktGLBindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    KTSpriteRun::flush();
    if (textureUnit >= kKTMaxActiveTexture) {
        return;
    }
    // A hit makes neither call, so the active unit moves to textureUnit only when the binding
    // changes.
    if (s_currentBoundTexture[textureUnit] != static_cast<GLint>(textureId)) {
        s_currentBoundTexture[textureUnit] = static_cast<GLint>(textureId);
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
}

void ktGLDeleteTexture(GLuint textureId)
{
    ktGLDeleteTextureN(0, textureId);
}

void ktGLDeleteTextureN(GLuint textureUnit, GLuint textureId)
{
    KTSpriteRun::flush();
    if (textureUnit < kKTMaxActiveTexture && s_currentBoundTexture[textureUnit] == static_cast<GLint>(textureId)) {
        s_currentBoundTexture[textureUnit] = -1;
    }
    KTTexelFootprint::forget(textureId);
    glDeleteTextures(1, &textureId);
    // The version moves on, so a hash made with the old texture is not taken for one of a new
    // texture under the same name.
    ktGLTextureChanged(textureId);
}

void ktGLEnableVertexAttribs(unsigned flags)
{
    KTSpriteRun::flush();
    // An attribute missing from flags is switched off, so each call states the complete set of
    // these three.
    setVertexAttrib(kKTVertexAttrib_Position, (flags & kKTVertexAttribFlag_Position) != 0, s_vertexAttribPosition);
    setVertexAttrib(kKTVertexAttrib_Color, (flags & kKTVertexAttribFlag_Color) != 0, s_vertexAttribColor);
    setVertexAttrib(kKTVertexAttrib_TexCoords, (flags & kKTVertexAttribFlag_TexCoords) != 0,
                    s_vertexAttribTexCoords);
}

void ktGLEnable(ktGLServerState) {}

void ktGLBindVAO(GLuint) {}

void ktSetProjectionMatrixDirty() {}

void ktGLBlendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // Compared before the flush, so an unchanged colour does not cause one.
    if (red == s_blendColour[0] && green == s_blendColour[1] && blue == s_blendColour[2] &&
        alpha == s_blendColour[3]) {
        return;
    }
    KTSpriteRun::flush();
    s_blendColour[0] = red;
    s_blendColour[1] = green;
    s_blendColour[2] = blue;
    s_blendColour[3] = alpha;
    glBlendColor(red, green, blue, alpha);
}

void ktGLTextureChanged(GLuint textureId)
{
    if (textureId == 0) {
        return;
    }
    // Pixels changed by other hands than a known upload: which texels show is no longer known.
    KTTexelFootprint::forget(textureId);
    if (textureId >= s_textureVersions.size()) {
        s_textureVersions.resize(static_cast<size_t>(textureId) + 64, 0);
    }
    // A fresh number on each change lets ktGLDrawStateHash tell new pixels from old ones although
    // the texture name is the same.
    s_textureVersions[textureId] = ++s_lastTextureVersion;
}

// Concerns an all-zero source pixel: with GL_ONE and GL_ONE_MINUS_SRC_ALPHA the result is 0 * 1 +
// d * (1 - 0) = d. This holds for the additive equation; unknown factors give false.
bool ktGLBlendLeavesZeroUnchanged()
{
    const bool source = s_blendingSource == GL_ONE || s_blendingSource == GL_SRC_ALPHA || s_blendingSource == GL_ZERO;
    const bool dest = s_blendingDest == GL_ONE_MINUS_SRC_ALPHA || s_blendingDest == GL_ONE;
    return source && dest;
}

uint64_t ktGLTextureVersion(GLuint textureId)
{
    return textureId < s_textureVersions.size() ? s_textureVersions[textureId] : 0;
}

uint64_t ktGLBlendHash(GLenum sfactor, GLenum dfactor)
{
    // GL_ONE with GL_ONE_MINUS_SRC_ALPHA packs to 0x100000303. The blend colour joins only when a
    // factor reads it, so otherwise changing it leaves the hash alone.
    uint64_t words[3] = {static_cast<uint64_t>(sfactor) << 32 | static_cast<uint64_t>(dfactor), 0, 0};
    if (usesConstant(static_cast<GLint>(sfactor)) || usesConstant(static_cast<GLint>(dfactor))) {
        static_assert(sizeof(s_blendColour) == 2 * sizeof(uint64_t), "four floats fill two words");
        std::memcpy(&words[1], s_blendColour, sizeof(s_blendColour));
    }
    return KTScreenDamage::hashBytes(words, sizeof(words), 0x626c656e64ull);
}

uint64_t ktGLDrawStateHash(int textureUnits)
{
    uint64_t words[6] = {ktGLBlendHash(static_cast<GLenum>(s_blendingSource), static_cast<GLenum>(s_blendingDest)),
                         static_cast<uint64_t>(s_currentProgram), 0, 0, 0, 0};
    // Only units 0 and 1 are taken, filling words 2-3 and 4-5 with name and version. A unit beyond
    // textureUnits stays 0, and an unknown binding counts as -1 with version 0.
    for (int unit = 0; unit < textureUnits && unit < 2; ++unit) {
        const GLint bound = s_currentBoundTexture[unit];
        words[2 + unit * 2] = static_cast<uint64_t>(bound);
        words[3 + unit * 2] = bound > 0 ? ktGLTextureVersion(static_cast<GLuint>(bound)) : 0;
    }
    return KTScreenDamage::hashBytes(words, sizeof(words), 0x7374617465ull);
}

}  // namespace kite

// The setters every program links through the cache (see ktGLIsEnabled and CMakeLists.txt), and
// the queries, counted.
extern "C" {

// The linker's wrap option sends calls to glX to __wrap_glX and resolves __real_glX to the
// library's function, so calling glX inside its own wrapper would recurse.
GLboolean __real_glIsEnabled(GLenum capability);
void __real_glGetBooleanv(GLenum name, GLboolean* values);
void __real_glGetIntegerv(GLenum name, GLint* values);
void __real_glGetFloatv(GLenum name, GLfloat* values);
void __real_glEnable(GLenum capability);
void __real_glDisable(GLenum capability);
void __real_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void __real_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void __real_glBindFramebuffer(GLenum target, GLuint framebuffer);
void __real_glDeleteFramebuffers(GLsizei count, const GLuint* framebuffers);

// This and the setters below record the new state and forward the call; unlike ktGLUseProgram and
// its kind they do not flush KTSpriteRun.
void __wrap_glEnable(GLenum capability)
{
    const int index = kite::capabilityIndex(capability);
    if (index >= 0) {
        kite::s_known.enabled[index] = 1;
    }
    __real_glEnable(capability);
}

void __wrap_glDisable(GLenum capability)
{
    const int index = kite::capabilityIndex(capability);
    if (index >= 0) {
        kite::s_known.enabled[index] = 0;
    }
    __real_glDisable(capability);
}

void __wrap_glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // GL refuses a negative size and keeps the box.
    if (width >= 0 && height >= 0) {
        kite::s_known.scissor[0] = x;
        kite::s_known.scissor[1] = y;
        kite::s_known.scissor[2] = width;
        kite::s_known.scissor[3] = height;
        kite::s_known.scissorKnown = true;
    }
    __real_glScissor(x, y, width, height);
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // GL refuses a negative size and bounds a size past the largest it takes.
    kite::KnownState& known = kite::s_known;
    if (known.largestViewport[0] < 0) {
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, known.largestViewport);
    }
    // Dropped first, so a refused or bounded size leaves it unknown and ktGLGetViewport asks GL
    // what took effect.
    known.viewportKnown = false;
    if (width >= 0 && height >= 0 && width <= known.largestViewport[0] && height <= known.largestViewport[1]) {
        kite::s_known.viewport[0] = x;
        kite::s_known.viewport[1] = y;
        kite::s_known.viewport[2] = width;
        kite::s_known.viewport[3] = height;
        kite::s_known.viewportKnown = true;
    }
    __real_glViewport(x, y, width, height);
}

void __wrap_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    const GLboolean mask[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) {
        // GL reports a mask as GL_TRUE or GL_FALSE, so any non-zero value is stored the way a
        // query would return it.
        kite::s_known.colourMask[i] = mask[i] != GL_FALSE ? GL_TRUE : GL_FALSE;
    }
    kite::s_known.colourMaskKnown = true;
    __real_glColorMask(red, green, blue, alpha);
}

void __wrap_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    const GLfloat colour[4] = {red, green, blue, alpha};
    std::memcpy(kite::s_known.clearColour, colour, sizeof(colour));
    kite::s_known.clearColourKnown = true;
    __real_glClearColor(red, green, blue, alpha);
}

void __wrap_glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    // GL_FRAMEBUFFER sets both bindings, hence two separate tests.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) {
        kite::s_known.drawFramebuffer = static_cast<GLint>(framebuffer);
    }
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) {
        kite::s_known.readFramebuffer = static_cast<GLint>(framebuffer);
    }
    __real_glBindFramebuffer(target, framebuffer);
}

void __wrap_glDeleteFramebuffers(GLsizei count, const GLuint* framebuffers)
{
    // A bound framebuffer deleted leaves the window's bound in its place.
    for (GLsizei i = 0; framebuffers != nullptr && i < count; ++i) {
        const auto name = static_cast<GLint>(framebuffers[i]);
        if (name == 0) {
            continue;
        }
        if (kite::s_known.drawFramebuffer == name) {
            kite::s_known.drawFramebuffer = 0;
        }
        if (kite::s_known.readFramebuffer == name) {
            kite::s_known.readFramebuffer = 0;
        }
    }
    __real_glDeleteFramebuffers(count, framebuffers);
}

GLboolean __wrap_glIsEnabled(GLenum capability)
{
    // The getters above call the wrapped names too, so their cache misses are counted along with
    // queries made elsewhere.
    ++kite::s_stateQueries;
    return __real_glIsEnabled(capability);
}

void __wrap_glGetBooleanv(GLenum name, GLboolean* values)
{
    ++kite::s_stateQueries;
    __real_glGetBooleanv(name, values);
}

void __wrap_glGetIntegerv(GLenum name, GLint* values)
{
    ++kite::s_stateQueries;
    __real_glGetIntegerv(name, values);
}

void __wrap_glGetFloatv(GLenum name, GLfloat* values)
{
    ++kite::s_stateQueries;
    __real_glGetFloatv(name, values);
}

} // extern "C"
