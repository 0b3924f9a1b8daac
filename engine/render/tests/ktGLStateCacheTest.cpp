/*
 * Checks that the ktGL calls skip repeated GL work without losing track of what GL holds. The
 * first four tests change GL with a raw gl call, repeat a ktGL call and then ask GL: if the raw
 * value is still there, the repeat was skipped. The small helpers read GL itself, so a wrong
 * belief in the cache cannot hide behind them. The last test works the other way round: raw gl
 * calls set the state, and ktGLStateQueries() shows whether the cached getters had to ask GL for
 * it.
 */
#include "engine/render/ktGLStateCache.h"

#include "engine/render/testing/KTGLTestFixture.h"

#include <GLES3/gl3.h>

#include <functional>
#include <utility>
#include <vector>

namespace kite {
namespace {

using testing::GLTestFixture;

// TEST_F takes its suite name from this class and builds a fresh object of it for each test.
class ktGLStateCacheTest : public GLTestFixture {};

// glUseProgram takes linked programs only.
GLuint linkedProgram()
{
    // Without a #version line these are GLSL ES 1.00 sources, hence attribute and gl_FragColor.
    const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is merely marked here and lives on until its program goes, so
        // deleting the program is all the cleanup a test needs.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// GL reports names as GLint, 0 for no program, which is why the tests cast their GLuint names
// before comparing.
GLint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// Reading a unit's binding needs that unit active, and it stays active afterwards. Code that
// relies on the active unit must select it again, as the texture test does before its raw binds.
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
    // The cache still takes the program for the current one, so this call stops short of GL and
    // the 0 bound by hand remains.
    ktGLUseProgram(program);
    EXPECT_EQ(0, currentProgram());
    // Forgetting is the way to bring cache and GL together again after raw calls: the same request
    // now goes through.
    ktGLInvalidateStateCache();
    ktGLUseProgram(program);
    EXPECT_EQ(static_cast<GLint>(program), currentProgram());

    ktGLDeleteProgram(program);
    // GL keeps a deleted program alive while it is in use. With none in use it can be freed, and
    // the next program may get the same number; a cache that still remembered that number would
    // skip the bind below and leave 0 current.
    glUseProgram(0);
    GLuint next = linkedProgram();
    ktGLUseProgram(next);
    EXPECT_EQ(static_cast<GLint>(next), currentProgram());
    ktGLDeleteProgram(next);
}

// The factors one and zero write the source colour unchanged, just as GL does with blending off,
// so that pair is expected to clear GL_BLEND instead of paying for a blend.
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
    // Blending is switched on behind the remembered pair. Had the repeated call reached GL, it
    // would have switched blending off again.
    glEnable(GL_BLEND);
    ktGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the repeated pair reached GL";

    ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Both the factors and the equation are spoiled by hand. The source factor is GL_ONE before
    // and after, so the destination factor is the one that tells whether the reset worked.
    glBlendFunc(GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_SUBTRACT);
    // The reset writes the remembered pair back to GL: the destination goes from GL_ONE to
    // GL_ONE_MINUS_SRC_ALPHA and the equation from subtract to add.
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

    // The call without a unit number means unit 0, and the texture on unit 3 must survive it.
    ktGLBindTexture2D(textures[1]);
    EXPECT_EQ(static_cast<GLint>(textures[1]), boundTexture(0));
    EXPECT_EQ(static_cast<GLint>(textures[0]), boundTexture(3));

    // Unit 3 is selected again so that the raw unbind hits the unit whose binding the cache
    // remembers.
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
    // A unit number equal to kKTMaxActiveTexture must still leave GL without an error. glGetError
    // also returns an older error that nobody has fetched, so the check covers the calls before it
    // too.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    // textures[1] was last bound to unit 0 through the cache, so without this the bind below would
    // count as a repeat and the raw 0 would stay.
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
    // No draw follows, so the arrays can be enabled without any vertex data behind them.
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

    // Colour is the one array GL still has enabled here; position was disabled by hand above.
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_None);
    EXPECT_FALSE(attribEnabled(kKTVertexAttrib_Color));
}

// What the program set with GL's own calls is answered without a query, as GL itself answers
// it; after the cache forgets, a value is asked of GL once and known again.
TEST_F(ktGLStateCacheTest, TheStateSetIsAnsweredWithoutAskingGL)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The attached texture gives the framebuffer a colour buffer. Binding 0 afterwards lets the
    // third step make a visible change of binding.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Each step sets some state through GL; the cache's answers then match GL's.
    const std::vector<std::function<void()>> steps = {
        [] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(3, 4, 50, 60);
            glDisable(GL_BLEND);
        },
        [] {
            glEnable(GL_BLEND);
            glEnable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
            // Two channels lie outside 0 to 1, so the cache has to report such values the way GL
            // does.
            glClearColor(0.25f, 0.5f, 2.0f, -1.0f);
        },
        [framebuffer] {
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_STENCIL_TEST);
            glEnable(GL_DEPTH_TEST);
            glViewport(7, 8, 90, 100);
            // GL_FRAMEBUFFER sets the draw and the read binding together, so both answers must
            // change.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        },
        [framebuffer] {
            glDisable(GL_DEPTH_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            // Read goes to 0 while draw still holds the framebuffer; the deletion then has to
            // bring the draw answer back to 0 as well.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            // A bound framebuffer deleted leaves the window's bound.
            glDeleteFramebuffers(1, &framebuffer);
        },
    };
    // One snapshot of the compared state, filled once by the cache's getters and once by GL's.
    struct Answers {
        bool enabled[4];
        GLint scissor[4];
        GLint viewport[4];
        GLboolean mask[4];
        GLfloat clear[4];
        GLint draw;
        GLint read;
    };
    const GLenum capabilities[4] = {GL_BLEND, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST};
    auto cached = [&] {
        Answers answers{};
        for (int i = 0; i < 4; ++i) {
            answers.enabled[i] = ktGLIsEnabled(capabilities[i]);
        }
        ktGLGetScissorBox(answers.scissor);
        ktGLGetViewport(answers.viewport);
        ktGLGetColorMask(answers.mask);
        ktGLGetClearColor(answers.clear);
        answers.draw = static_cast<GLint>(ktGLBoundFramebuffer(GL_DRAW_FRAMEBUFFER));
        answers.read = static_cast<GLint>(ktGLBoundFramebuffer(GL_READ_FRAMEBUFFER));
        return answers;
    };
    auto asked = [&] {
        Answers answers{};
        for (int i = 0; i < 4; ++i) {
            answers.enabled[i] = glIsEnabled(capabilities[i]) != GL_FALSE;
        }
        glGetIntegerv(GL_SCISSOR_BOX, answers.scissor);
        glGetIntegerv(GL_VIEWPORT, answers.viewport);
        glGetBooleanv(GL_COLOR_WRITEMASK, answers.mask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, answers.clear);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &answers.draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &answers.read);
        return answers;
    };
    // The arrays all have four elements, so one loop index serves them; step is there for the
    // failure message.
    auto expectSame = [](const Answers& a, const Answers& b, size_t step) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(a.enabled[i], b.enabled[i]) << "step " << step << " capability " << i;
            EXPECT_EQ(a.scissor[i], b.scissor[i]) << "step " << step;
            EXPECT_EQ(a.viewport[i], b.viewport[i]) << "step " << step;
            EXPECT_EQ(a.mask[i], b.mask[i]) << "step " << step;
            EXPECT_EQ(a.clear[i], b.clear[i]) << "step " << step;
        }
        EXPECT_EQ(a.draw, b.draw) << "step " << step;
        EXPECT_EQ(a.read, b.read) << "step " << step;
    };
    // Known from the start: every value is asked once.
    cached();
    for (size_t step = 0; step < steps.size(); ++step) {
        steps[step]();
        // The counter is read right before and right after cached(), so neither the step's calls
        // nor the queries in asked() can blur it.
        const unsigned long before = ktGLStateQueries();
        const Answers fromCache = cached();
        EXPECT_EQ(before, ktGLStateQueries()) << "step " << step << " asked GL";
        expectSame(fromCache, asked(), step);
    }

    ktGLInvalidateStateCache();
    unsigned long before = ktGLStateQueries();
    const Answers fresh = cached();
    EXPECT_GT(ktGLStateQueries(), before) << "a cache that forgot asks";
    before = ktGLStateQueries();
    cached();
    EXPECT_EQ(before, ktGLStateQueries()) << "and then knows";
    // steps.size() is one past the last step's index, which marks a failure here as coming after
    // the invalidation.
    expectSame(fresh, asked(), steps.size());
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace kite
