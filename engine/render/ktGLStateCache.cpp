#include "engine/render/ktGLStateCache.h"

#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTSpriteRun.h"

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
}

void ktGLUseProgram(GLuint program)
{
    KTSpriteRun::flush();
    if (static_cast<GLint>(program) != s_currentProgram) {
        s_currentProgram = static_cast<GLint>(program);
        glUseProgram(program);
    }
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
    glDeleteTextures(1, &textureId);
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

}  // namespace kite
