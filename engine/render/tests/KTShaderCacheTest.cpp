/*
 * Tests the built-in shader programs by drawing with them and reading pixels back. The fixture
 * makes a fresh cache, a one-colour texture and a known clear colour for each test, and its quad
 * covers the whole surface, so a pixel shows what a program computes from vertex colour, texel and
 * uniforms. Tests set a program's own uniforms before they call the quad helper, which makes the
 * program current, sets the built-in uniforms and draws. Other tests cover lookup by key,
 * reloading and an unknown shader type.
 */
#include "engine/render/KTShaderCache.h"

#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <string>
#include <vector>

namespace kite {
namespace {

using testing::GLTestFixture;
using testing::Pixel;

constexpr Pixel kClear = {10, 20, 30, 255};
constexpr Pixel kTexel = {200, 100, 50, 255};

// All four texels are equal, so the sampled spot does not matter. The default minifying filter
// expects mipmaps, and without the nearest filter this single level would be an incomplete
// texture.
GLuint makeTexture(const Pixel& colour)
{
    std::vector<Pixel> pixels(4, colour);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

class KTShaderCacheTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Clears matrices left by earlier tests. The quad's corners at -1 and 1 meet the edges of
        // the surface only while the matrix the program receives is the identity.
        kmGLFreeAll();
        cache_ = KTShaderCache::sharedShaderCache();
        texture_ = makeTexture(kTexel);
        // Source times one plus destination times zero: the framebuffer receives the shader's
        // output unchanged, alpha included.
        ktGLBlendFunc(GL_ONE, GL_ZERO);
        glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, kClear.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override
    {
        // The texture and the cached programs go before the base class takes down the GL set-up
        // they belong to.
        ktGLDeleteTexture(texture_);
        KTShaderCache::purgeSharedShaderCache();
        GLTestFixture::TearDown();
    }

    // Covers the whole surface with one quad of the given vertex colour; texture coordinates run
    // from `texLow` to `texHigh` on both axes.
    void drawQuad(KTGLProgram* program, const Pixel& colour, float texLow = 0.0f, float texHigh = 1.0f)
    {
        const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const GLubyte colours[] = {colour.r, colour.g, colour.b, colour.a, colour.r, colour.g, colour.b, colour.a,
                                   colour.r, colour.g, colour.b, colour.a, colour.r, colour.g, colour.b, colour.a};
        const GLfloat texCoords[] = {texLow, texLow, texHigh, texLow, texLow, texHigh, texHigh, texHigh};
        // The program must be current before its uniforms are set. The vertex pointers refer to
        // the local arrays, which is enough because glDrawArrays reads them before this method
        // returns. Colours are normalised, so 255 reaches the shader as 1.0.
        program->use();
        program->setUniformsForBuiltins();
        ktGLBindTexture2D(texture_);
        ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
        glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
        glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    }

    Pixel centre() { return readPixel(480, 320); }

    KTShaderCache* cache_ = nullptr;
    GLuint texture_ = 0;
};

TEST_F(KTShaderCacheTest, EveryBuiltinProgramIsLinkedWithItsUniforms)
{
    const char* keys[] = {kKTShader_PositionTextureColor,   kKTShader_PositionTextureColorAlphaTest,
                          kKTShader_PositionColor,          kKTShader_PositionTexture,
                          kKTShader_PositionTexture_uColor, kKTShader_PositionTextureA8Color,
                          kKTShader_Position_uColor,        kKTShader_PositionLengthTexureColor,
                          kKTShader_ControlSwitch};
    // Position must sit at attribute 0, and further down colour at 1 and texture coordinates at 2,
    // because drawing code feeds fixed indices and does not ask each program.
    for (const char* key : keys) {
        KTGLProgram* program = cache_->programForKey(key);
        ASSERT_NE(nullptr, program) << key;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked) << key;
        EXPECT_NE(-1, program->getBuiltinUniformLocation(kKTUniformMVPMatrix)) << key;
        EXPECT_EQ(0, glGetAttribLocation(program->getProgram(), kKTAttributeNamePosition)) << key;
    }
    EXPECT_EQ(nullptr, cache_->programForKey("ShaderUnknown"));

    const std::pair<const char*, const char*> uniforms[] = {
        {kKTShader_PositionTextureColorAlphaTest, kKTUniformAlphaTestValue},
        {kKTShader_PositionTexture_uColor, "u_color"},
        {kKTShader_Position_uColor, "u_color"},
        {kKTShader_Position_uColor, "u_pointSize"},
        {kKTShader_ControlSwitch, "u_texture"},
        {kKTShader_ControlSwitch, "u_mask"},
        {kKTShader_PositionTextureColor, kKTUniformSampler_s},
    };
    // A location of -1 means that the linked program has no active uniform of that name.
    for (const auto& [key, uniform] : uniforms) {
        EXPECT_NE(-1, cache_->programForKey(key)->getUniformLocationForName(uniform)) << key << " " << uniform;
    }
    KTGLProgram* colour = cache_->programForKey(kKTShader_PositionColor);
    EXPECT_EQ(1, glGetAttribLocation(colour->getProgram(), kKTAttributeNameColor));
    KTGLProgram* length = cache_->programForKey(kKTShader_PositionLengthTexureColor);
    EXPECT_EQ(2, glGetAttribLocation(length->getProgram(), kKTAttributeNameTexCoord));
    EXPECT_EQ(1, glGetAttribLocation(length->getProgram(), kKTAttributeNameColor));
}

TEST_F(KTShaderCacheTest, ColourProgramsDrawTheirColour)
{
    drawQuad(cache_->programForKey(kKTShader_PositionColor), {0, 255, 0, 255});
    EXPECT_TRUE(pixelNear(centre(), {0, 255, 0, 255}));

    KTGLProgram* uniformColour = cache_->programForKey(kKTShader_Position_uColor);
    uniformColour->use();
    // Uniform values stay with the program, so they survive the second use() in drawQuad. The
    // quad's white vertices must have no effect: blue comes from u_color.
    uniformColour->setUniformLocationWith4f(uniformColour->getUniformLocationForName("u_color"), 0, 0, 1, 1);
    uniformColour->setUniformLocationWith1f(uniformColour->getUniformLocationForName("u_pointSize"), 1);
    drawQuad(uniformColour, {255, 255, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), {0, 0, 255, 255}));
}

TEST_F(KTShaderCacheTest, TexturedProgramsCombineTexelAndColour)
{
    // Texel times colour, per channel: 200 * 128 / 255 is about 100, while the channels multiplied
    // by 255 keep 100 and 50.
    drawQuad(cache_->programForKey(kKTShader_PositionTextureColor), {128, 255, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), {100, 100, 50, 255}));

    drawQuad(cache_->programForKey(kKTShader_PositionTexture), {0, 0, 0, 0});
    EXPECT_TRUE(pixelNear(centre(), kTexel));

    KTGLProgram* tinted = cache_->programForKey(kKTShader_PositionTexture_uColor);
    tinted->use();
    tinted->setUniformLocationWith4f(tinted->getUniformLocationForName("u_color"), 1.0f, 0.5f, 1.0f, 1.0f);
    // The vertex colour is all zero and still has no effect; green is halved by u_color, 100 * 0.5
    // = 50.
    drawQuad(tinted, {0, 0, 0, 0});
    EXPECT_TRUE(pixelNear(centre(), {200, 50, 50, 255}));
}

TEST_F(KTShaderCacheTest, AlphaTestDiscardsTexelsAtOrBelowTheThreshold)
{
    KTGLProgram* program = cache_->programForKey(kKTShader_PositionTextureColorAlphaTest);
    program->use();
    program->setUniformLocationWith1f(program->getUniformLocationForName(kKTUniformAlphaTestValue), 0.5f);
    drawQuad(program, {255, 255, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), kTexel));

    glClear(GL_COLOR_BUFFER_BIT);
    ktGLDeleteTexture(texture_);
    // An alpha of 64 is about 0.25, below the threshold of 0.5, so the fragment is discarded and
    // the clear colour remains. The opaque texel before it passed with the same uniform.
    texture_ = makeTexture({200, 100, 50, 64});
    drawQuad(program, {255, 255, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), kClear));
}

TEST_F(KTShaderCacheTest, AlphaOnlyTextureGivesCoverageToTheVertexColour)
{
    ktGLDeleteTexture(texture_);
    texture_ = makeTexture({0, 0, 0, 128});
    // The texel gives its alpha alone. Red stays at 255 and is not multiplied by the coverage of
    // 128.
    drawQuad(cache_->programForKey(kKTShader_PositionTextureA8Color), {255, 0, 0, 255});
    EXPECT_TRUE(pixelNear(centre(), {255, 0, 0, 128}));
}

// Texture coordinates from -1 to 1 make their length the distance from the centre. The bottom
// middle, (480, 3), has a length of about 0.99 and is filled; the corner (3, 3) has about 1.4 and
// is written as transparent black, not left at the clear colour. Premultiplied, white at alpha 128
// becomes 128 in each channel.
TEST_F(KTShaderCacheTest, LengthProgramFillsTheUnitCircleWithPremultipliedColour)
{
    drawQuad(cache_->programForKey(kKTShader_PositionLengthTexureColor), {255, 255, 255, 128}, -1.0f, 1.0f);
    EXPECT_TRUE(pixelNear(centre(), {128, 128, 128, 128}));
    EXPECT_TRUE(pixelNear(readPixel(3, 3), {0, 0, 0, 0}));
    EXPECT_TRUE(pixelNear(readPixel(480, 3), {128, 128, 128, 128}));
}

TEST_F(KTShaderCacheTest, ControlSwitchMasksTheTextureAlpha)
{
    GLuint mask = makeTexture({0, 0, 0, 128});
    KTGLProgram* program = cache_->programForKey(kKTShader_ControlSwitch);
    program->use();
    program->setUniformLocationWith1i(program->getUniformLocationForName("u_texture"), 0);
    program->setUniformLocationWith1i(program->getUniformLocationForName("u_mask"), 1);
    // The mask goes on unit 1, matching u_mask, while drawQuad binds the main texture for
    // u_texture on unit 0. The output takes its alpha from the mask and leaves the colour
    // unmultiplied.
    ktGLBindTexture2DN(1, mask);
    drawQuad(program, {255, 255, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), {200, 100, 50, 128}));
    ktGLDeleteTextureN(1, mask);
}

TEST_F(KTShaderCacheTest, ReloadRebuildsAllButTheControlSwitch)
{
    GLuint before[kKTShaderType_MAX];
    // Indexed by shader type below, so the order must follow the kKTShaderType_ values, with an
    // entry for each one below kKTShaderType_MAX.
    const char* keys[] = {kKTShader_PositionTextureColor,   kKTShader_PositionTextureColorAlphaTest,
                          kKTShader_PositionColor,          kKTShader_PositionTexture,
                          kKTShader_PositionTexture_uColor, kKTShader_PositionTextureA8Color,
                          kKTShader_Position_uColor,        kKTShader_PositionLengthTexureColor,
                          kKTShader_ControlSwitch};
    std::vector<KTGLProgram*> programs;
    for (int type = 0; type < kKTShaderType_MAX; ++type) {
        programs.push_back(cache_->programForKey(keys[type]));
        before[type] = programs.back()->getProgram();
    }
    cache_->reloadDefaultShaders();
    for (int type = 0; type < kKTShaderType_MAX; ++type) {
        // Reloading keeps the KTGLProgram objects, so pointers held elsewhere stay good, and swaps
        // the GL program inside. The old GL programs still exist at this point, so a new one
        // cannot have been given the same name.
        EXPECT_EQ(programs[type], cache_->programForKey(keys[type]));
        if (type == kKTShaderType_ControlSwitch) {
            EXPECT_EQ(before[type], programs[type]->getProgram());
        } else {
            EXPECT_NE(before[type], programs[type]->getProgram()) << keys[type];
            EXPECT_NE(0u, programs[type]->getProgram());
        }
    }
    // The context is still alive here, so the replaced programs are deleted by hand.
    for (int type = 0; type < kKTShaderType_ControlSwitch; ++type) {
        glDeleteProgram(before[type]);
    }
    drawQuad(cache_->programForKey(kKTShader_PositionColor), {255, 0, 255, 255});
    EXPECT_TRUE(pixelNear(centre(), {255, 0, 255, 255}));
}

TEST_F(KTShaderCacheTest, UnknownShaderTypeIsLoggedAndLeavesTheProgramAlone)
{
    KTGLProgram* program = new KTGLProgram();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(cache_->loadDefaultShader(program, kKTShaderType_MAX));
    // The log line is compared in full, so a change to its wording or its number fails here.
    EXPECT_EQ("Kite: Error: kite: loadDefaultShader:304, error shader type\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, program->getProgram());

    cache_->addProgram(program, "Custom");
    EXPECT_EQ(program, cache_->programForKey("Custom"));
    // Gives up the reference from new; the cache lets go of the program when TearDown purges it.
    program->release();
}

}  // namespace
}  // namespace kite
