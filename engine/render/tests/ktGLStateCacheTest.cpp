#include "engine/render/ktGLStateCache.h"

#include "engine/render/testing/KTGLTestFixture.h"

#include <utility>

namespace kite {
namespace {

using testing::GLTestFixture;

class ktGLStateCacheTest : public GLTestFixture {};

// glUseProgram takes linked programs only.
GLuint linkedProgram()
{
    const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

GLint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

GLint boundTexture(GLuint unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return texture;
}

bool attribEnabled(GLuint index)
{
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

TEST_F(ktGLStateCacheTest, ProgramChangesOnlyWhenDifferent)
{
    GLuint program = linkedProgram();
    ktGLUseProgram(program);
    EXPECT_EQ(static_cast<GLint>(program), currentProgram());
    // A call that bypasses the cache shows that the repeat is skipped.
    glUseProgram(0);
    ktGLUseProgram(program);
    EXPECT_EQ(0, currentProgram());
    ktGLInvalidateStateCache();
    ktGLUseProgram(program);
    EXPECT_EQ(static_cast<GLint>(program), currentProgram());

    ktGLDeleteProgram(program);
    glUseProgram(0);
    GLuint next = linkedProgram();
    ktGLUseProgram(next);
    EXPECT_EQ(static_cast<GLint>(next), currentProgram());
    ktGLDeleteProgram(next);
}

TEST_F(ktGLStateCacheTest, OneZeroBlendSwitchesBlendingOff)
{
    ktGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    GLint dest = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &dest);
    EXPECT_EQ(GL_SRC_ALPHA, source);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dest);

    ktGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glEnable(GL_BLEND);
    ktGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the repeated pair reached GL";

    ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendFunc(GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_SUBTRACT);
    ktGLBlendResetToCache();
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    glGetIntegerv(GL_BLEND_DST_RGB, &dest);
    EXPECT_EQ(GL_FUNC_ADD, equation);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dest);
}

TEST_F(ktGLStateCacheTest, TexturesAreCachedPerUnit)
{
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    ktGLBindTexture2DN(3, textures[0]);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE3, active);
    EXPECT_EQ(static_cast<GLint>(textures[0]), boundTexture(3));

    ktGLBindTexture2D(textures[1]);
    EXPECT_EQ(static_cast<GLint>(textures[1]), boundTexture(0));
    EXPECT_EQ(static_cast<GLint>(textures[0]), boundTexture(3));

    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    ktGLBindTexture2DN(3, textures[0]);
    EXPECT_EQ(0, boundTexture(3)) << "the repeated binding reached GL";

    // Deleting forgets the unit's binding, so the next bind reaches GL even for a reused name.
    ktGLDeleteTextureN(3, textures[0]);
    GLuint reused = 0;
    glGenTextures(1, &reused);
    ktGLBindTexture2DN(3, reused);
    EXPECT_EQ(static_cast<GLint>(reused), boundTexture(3));

    ktGLBindTexture2DN(kKTMaxActiveTexture, textures[1]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    ktGLInvalidateStateCache();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    ktGLBindTexture2D(textures[1]);
    EXPECT_EQ(static_cast<GLint>(textures[1]), boundTexture(0));
    ktGLDeleteTexture(textures[1]);
    ktGLDeleteTextureN(3, reused);
}

TEST_F(ktGLStateCacheTest, VertexAttribArraysFollowTheFlags)
{
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    EXPECT_TRUE(attribEnabled(kKTVertexAttrib_Position));
    EXPECT_TRUE(attribEnabled(kKTVertexAttrib_Color));
    EXPECT_TRUE(attribEnabled(kKTVertexAttrib_TexCoords));

    // Only the texture coordinates change: the bypassed position array shows no call was made for it.
    glDisableVertexAttribArray(kKTVertexAttrib_Position);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_Color);
    EXPECT_FALSE(attribEnabled(kKTVertexAttrib_Position));
    EXPECT_TRUE(attribEnabled(kKTVertexAttrib_Color));
    EXPECT_FALSE(attribEnabled(kKTVertexAttrib_TexCoords));

    ktGLEnableVertexAttribs(kKTVertexAttribFlag_None);
    EXPECT_FALSE(attribEnabled(kKTVertexAttrib_Color));
}

}  // namespace
}  // namespace kite
