#include "engine/render/ktGLStateCache.h"

#include "engine/base/KTScreenDamage.h"
#include "engine/base/KTTexelFootprint.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTSpriteRun.h"

#include <cstring>
#include <vector>

namespace kite {

namespace {

GLint s_currentProgram = -1;
GLint s_currentBoundTexture[kKTMaxActiveTexture] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1};
GLint s_blendingSource = -1;
GLint s_blendingDest = -1;
bool s_vertexAttribPosition = false;
bool s_vertexAttribColor = false;
bool s_vertexAttribTexCoords = false;
GLfloat s_blendColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
std::vector<uint64_t> s_textureVersions;
uint64_t s_lastTextureVersion = 0;

bool usesConstant(GLint factor)
{
    return factor == GL_CONSTANT_COLOR || factor == GL_ONE_MINUS_CONSTANT_COLOR || factor == GL_CONSTANT_ALPHA ||
           factor == GL_ONE_MINUS_CONSTANT_ALPHA;
}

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
}

void ktGLUseProgram(GLuint program)
{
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
    ktGLTextureChanged(textureId);
}

void ktGLEnableVertexAttribs(unsigned flags)
{
    KTSpriteRun::flush();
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
    s_textureVersions[textureId] = ++s_lastTextureVersion;
}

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
    for (int unit = 0; unit < textureUnits && unit < 2; ++unit) {
        const GLint bound = s_currentBoundTexture[unit];
        words[2 + unit * 2] = static_cast<uint64_t>(bound);
        words[3 + unit * 2] = bound > 0 ? ktGLTextureVersion(static_cast<GLuint>(bound)) : 0;
    }
    return KTScreenDamage::hashBytes(words, sizeof(words), 0x7374617465ull);
}

}  // namespace kite
