/*
 * Draws a sprite whose fragment shader can combine its own texture with a second one. A combine
 * mode picks one of seven shader programs from the shared cache, which are built together the
 * first time one is missing; setShaderProgram then looks up where the second texture's inputs sit
 * in the chosen program. The secondary setters store the texture and work out its coordinates in
 * secondQuad, a companion to the sprite's own quad. draw joins the two quads, using the second
 * texture when both it and the program's inputs for it are present.
 */
#include "framework/extensions/KTSpriteMultiTexture.h"

#include "engine/base/KTDirector.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>
#include <utility>

namespace qvutil {

namespace {

// Shared by all modes. KT_MVPMatrix is not declared in this source, so the engine has to supply it
// when the program is compiled.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec2 a_texCoord2;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_texCoord2;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_texCoord2 = a_texCoord2;
}
)";

// Fragment shader of a mode that samples only the primary texture.
std::string singleTextureShader(const char* result)
{
    // The inserted expression gives the whole output colour and may use t0, the texel, and c, the
    // vertex colour.
    return std::string(R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;

void main()
{
    vec4 t0 = texture2D(KT_Texture0, v_texCoord);
    vec4 c = v_fragmentColor;
    gl_FragColor = )") + result + ";\n}\n";
}

// Fragment shader of a mode that combines both textures into an rgb value, keeping t0's alpha.
std::string combinedShader(const char* rgb)
{
    // The inserted expression may use t0 and t1. With the blend mode, a t1 value of 0.8 at alpha
    // 0.25 over a t0 value of 0.4 gives 0.8 * 0.25 + 0.4 * 0.75 = 0.5, before the vertex colour is
    // multiplied in.
    return std::string(R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_texCoord2;
uniform sampler2D KT_Texture0;
uniform sampler2D KT_Texture1;

void main()
{
    vec4 t0 = texture2D(KT_Texture0, v_texCoord);
    vec4 t1 = texture2D(KT_Texture1, v_texCoord2);
    gl_FragColor = vec4()") + rgb + ", t0.a) * v_fragmentColor;\n}\n";
}

// A program's name in the shader cache and its fragment source.
struct ModeShader {
    const char* key;
    std::string fragment;
};

// The position in the table is the combine mode number, so entries must not be reordered without
// changing the mode constants. The table is built on the first call and lives until the program
// ends, which keeps the key pointers valid.
const ModeShader* modeShaders()
{
    static const ModeShader shaders[] = {
        {"qvutil_MultiTexture_None", singleTextureShader("t0 * c")},
        {"qvutil_MultiTexture_Add", combinedShader("t0.rgb + t1.rgb")},
        {"qvutil_MultiTexture_SignedAdd", combinedShader("t0.rgb + t1.rgb - 0.5")},
        {"qvutil_MultiTexture_Multiply", combinedShader("t0.rgb * t1.rgb")},
        {"qvutil_MultiTexture_Substract", combinedShader("t1.rgb - t0.rgb")},
        {"qvutil_MultiTexture_Blend", combinedShader("t1.rgb * t1.a + t0.rgb * (1.0 - t1.a)")},
        {"qvutil_MultiTexture_ColorOverride", singleTextureShader("vec4(c.rgb, t0.a * c.a)")},
    };
    return shaders;
}

// Has to equal the number of entries in the table: shaderKey and both loading loops use it as
// their bound, and a larger value would read past the end.
constexpr int32_t kModeCount = 7;

} // namespace

// A location of -1 is what OpenGL reports for an absent input, so no second texture is drawn until
// a program supplies real ones.
KTSpriteMultiTexture::KTSpriteMultiTexture()
    : secondTexture(nullptr), secondQuad{}, secondRotated(false), texCoord2Location(-1), texture1Location(-1)
{
}

KTSpriteMultiTexture::~KTSpriteMultiTexture()
{
    if (secondTexture != nullptr) {
        secondTexture->release();
    }
}

KTSpriteMultiTexture* KTSpriteMultiTexture::create(kite::KTTexture2D* texture)
{
    auto* sprite = new KTSpriteMultiTexture();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Null for a number outside the table, such as -1 or 7, which setCombineMode takes as an unknown
// mode.
const char* KTSpriteMultiTexture::shaderKey(int32_t mode)
{
    return mode >= 0 && mode < kModeCount ? modeShaders()[mode].key : nullptr;
}

// Compiles each mode's program and stores it in the cache under its key, then drops the local
// reference.
void KTSpriteMultiTexture::loadDefaultShaders()
{
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        auto* program = new kite::KTGLProgram();
        program->initWithVertexShaderByteArray(kVertexShader, modeShaders()[mode].fragment.c_str());
        setDefaultShaderValues(program);
        kite::KTShaderCache::sharedShaderCache()->addProgram(program, modeShaders()[mode].key);
        program->release();
    }
}

// Attribute locations are bound before linking because a binding takes effect at the next link,
// and uniforms can be looked up only afterwards. The second coordinate attribute is not bound
// here, so the linker chooses its place and setShaderProgram asks for it.
void KTSpriteMultiTexture::setDefaultShaderValues(kite::KTGLProgram* program)
{
    program->addAttribute(kite::kKTAttributeNamePosition, kite::kKTVertexAttrib_Position);
    program->addAttribute(kite::kKTAttributeNameColor, kite::kKTVertexAttrib_Color);
    program->addAttribute(kite::kKTAttributeNameTexCoord, kite::kKTVertexAttrib_TexCoords);
    program->link();
    program->updateUniforms();
    const GLint texture1 = program->getUniformLocationForName("KT_Texture1");
    // Modes that sample one texture have no such uniform and skip this. For the others the sampler
    // is pointed at texture unit 1, where draw binds the second texture; the program must be in
    // use for the value to reach it.
    if (texture1 >= 0) {
        program->use();
        program->setUniformLocationWith1i(texture1, 1);
    }
}

// Rebuilds the cached programs in place, so sprites that hold a pointer to one keep the same
// object. Modes missing from the cache are skipped, as setCombineMode builds them on demand.
void KTSpriteMultiTexture::reloadDefaultShaders()
{
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        kite::KTGLProgram* program = kite::KTShaderCache::sharedShaderCache()->programForKey(modeShaders()[mode].key);
        if (program == nullptr) {
            continue;
        }
        program->reset();
        program->initWithVertexShaderByteArray(kVertexShader, modeShaders()[mode].fragment.c_str());
        setDefaultShaderValues(program);
    }
}

void KTSpriteMultiTexture::loadPrecompiledShaders() {}

// Common end of the four init overrides: the default mode and blending are applied once the base
// sprite is ready, and a failure is passed through untouched.
bool KTSpriteMultiTexture::initialised(bool spriteReady)
{
    if (spriteReady) {
        initDefaultValues();
    }
    return spriteReady;
}

bool KTSpriteMultiTexture::initWithTexture(kite::KTTexture2D* texture)
{
    return initialised(KTSprite::initWithTexture(texture));
}

bool KTSpriteMultiTexture::initWithSpriteFrame(kite::KTSpriteFrame* frame)
{
    return initialised(KTSprite::initWithSpriteFrame(frame));
}

bool KTSpriteMultiTexture::initWithSpriteFrameName(const char* name)
{
    return initialised(KTSprite::initWithSpriteFrameName(name));
}

bool KTSpriteMultiTexture::initWithFile(const char* file)
{
    return initialised(KTSprite::initWithFile(file));
}

void KTSpriteMultiTexture::initDefaultValues()
{
    setCombineMode(kTextureCombineNone);
    setBlendFunc(kite::ktBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
}

// An unknown mode returns false and leaves the current program in place. A missing program causes
// all seven to be built, not just the one asked for.
bool KTSpriteMultiTexture::setCombineMode(int32_t mode)
{
    const char* key = shaderKey(mode);
    if (key == nullptr) {
        return false;
    }
    kite::KTShaderCache* cache = kite::KTShaderCache::sharedShaderCache();
    kite::KTGLProgram* program = cache->programForKey(key);
    if (program == nullptr) {
        loadDefaultShaders();
        program = cache->programForKey(key);
    }
    setShaderProgram(program);
    return true;
}

// Overridden so that the two locations change together with the program, since they differ from
// one program to the next and draw relies on them.
void KTSpriteMultiTexture::setShaderProgram(kite::KTGLProgram* program)
{
    KTSprite::setShaderProgram(program);
    texCoord2Location = program != nullptr ? glGetAttribLocation(program->getProgram(), "a_texCoord2") : -1;
    texture1Location = program != nullptr ? program->getUniformLocationForName("KT_Texture1") : -1;
}

// Changes the texture alone; secondQuad keeps its old coordinates until a rectangle is set, which
// both public secondary setters do next.
void KTSpriteMultiTexture::setSecondTexture(kite::KTTexture2D* texture)
{
    kite::ktSetRetained(secondTexture, texture);
}

void KTSpriteMultiTexture::setSecondaryFrame(kite::KTSpriteFrame* frame)
{
    if (frame == nullptr) {
        setSecondTexture(nullptr);
        return;
    }
    // The texture comes before the rectangle, because updateSecondCoords divides by the texture's
    // size and does nothing without one.
    if (frame->getTexture() != secondTexture) {
        setSecondTexture(frame->getTexture());
    }
    setSecondRectInPixels(frame->getRectInPixels(), frame->isRotated());
}

void KTSpriteMultiTexture::setSecondaryTexture(kite::KTTexture2D* texture)
{
    if (texture == nullptr) {
        setSecondTexture(nullptr);
        return;
    }
    setSecondTexture(texture);
    const kite::KTSize& size = texture->getContentSizeInPixels();
    setSecondRectInPixels(kite::KTRect(0.0f, 0.0f, size.width, size.height), false);
}

void KTSpriteMultiTexture::setSecondRectInPixels(const kite::KTRect& rect, bool rotated)
{
    // Stored first, as updateSecondCoords reads it to choose the corner layout.
    secondRotated = rotated;
    updateSecondCoords(rect);
}

// Turns a pixel rectangle into 0 to 1 texture coordinates. In a 256 by 128 texture, an unrotated
// rectangle at (64, 32) sized 128 by 64 gives left 0.25, right 0.75, top 0.25 and bottom 0.75. A
// missing or zero-sized texture leaves the coordinates unchanged and avoids dividing by zero.
void KTSpriteMultiTexture::updateSecondCoords(const kite::KTRect& rect)
{
    if (secondTexture == nullptr) {
        return;
    }
    const float width = static_cast<float>(secondTexture->getPixelsWide());
    const float height = static_cast<float>(secondTexture->getPixelsHigh());
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    float left = rect.origin.x / width;
    float top = rect.origin.y / height;
    // A rotated frame lies on its side, so its height runs across the texture and its width runs
    // down. A 64 by 128 frame at (64, 32) in a 256 by 128 texture ends at (64 + 128) / 256 = 0.75
    // across and (32 + 64) / 128 = 0.75 down.
    if (secondRotated) {
        float right = (rect.origin.x + rect.size.height) / width;
        float bottom = (rect.origin.y + rect.size.width) / height;
        // The sprite's horizontal axis is the texture's vertical one here, so flipping in x swaps
        // top and bottom, the reverse of the unrotated case.
        if (flipX) {
            std::swap(top, bottom);
        }
        if (flipY) {
            std::swap(left, right);
        }
        secondQuad.bl.texCoords = {left, top};
        secondQuad.br.texCoords = {left, bottom};
        secondQuad.tl.texCoords = {right, top};
        secondQuad.tr.texCoords = {right, bottom};
    } else {
        float right = (rect.origin.x + rect.size.width) / width;
        float bottom = (rect.origin.y + rect.size.height) / height;
        if (flipX) {
            std::swap(left, right);
        }
        if (flipY) {
            std::swap(top, bottom);
        }
        secondQuad.bl.texCoords = {left, bottom};
        secondQuad.br.texCoords = {right, bottom};
        secondQuad.tl.texCoords = {left, top};
        secondQuad.tr.texCoords = {right, top};
    }
}

void KTSpriteMultiTexture::draw()
{
    if (shaderProgram != nullptr) {
        shaderProgram->use();
        shaderProgram->setUniformsForBuiltins();
    }
    kite::ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    constexpr GLsizei stride = sizeof(kite::ktV3F_C4B_T2F);
    // The attribute pointers start at the top left vertex and step by whole vertices, so the strip
    // follows the order of the corners in memory. secondQuad is read from the same corner with the
    // same stride, which keeps its coordinates paired with the right vertices.
    const auto* base = reinterpret_cast<const char*>(&quad.tl);
    if (texture != nullptr) {
        kite::ktGLBindTexture2DN(0, texture->getName());
        kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_PosColorTex);
        glVertexAttribPointer(kite::kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(kite::ktV3F_C4B_T2F, texCoords));
    } else {
        // Without a primary texture, position and colour are the only arrays enabled, and unit 0
        // is unbound.
        kite::ktGLBindTexture2DN(0, 0);
        kite::ktGLEnableVertexAttribs(kite::kKTVertexAttribFlag_Position | kite::kKTVertexAttribFlag_Color);
    }
    glVertexAttribPointer(kite::kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(kite::ktV3F_C4B_T2F, vertices));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(kite::kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(kite::ktV3F_C4B_T2F, colors));
    // A mode that samples one texture has no KT_Texture1 location, so a second texture may stay
    // set without being used.
    const bool secondary = secondTexture != nullptr && texCoord2Location >= 0 && texture1Location >= 0;
    if (secondary) {
        kite::ktGLBindTexture2DN(1, secondTexture->getName());
    }
    // When this answers true the sprite is neither drawn nor counted, and unit 1 is unbound as on
    // the normal path.
    if (kite::ktSkipDraw(shaderProgram, secondary ? 2 : (texture != nullptr ? 1 : 0), &quad.tl, 4, 3, stride,
                         {{&quad, sizeof(quad)}, {secondary ? &secondQuad : nullptr, sizeof(secondQuad)}})) {
        kite::ktGLBindTexture2DN(1, 0);
        return;
    }
    if (secondary) {
        glEnableVertexAttribArray(static_cast<GLuint>(texCoord2Location));
        kite::ktGLBindTexture2DN(1, secondTexture->getName());
        glVertexAttribPointer(static_cast<GLuint>(texCoord2Location), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const char*>(&secondQuad.tl) + offsetof(kite::ktV3F_C4B_T2F, texCoords));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (secondary) {
        // The engine's attribute cache knows only its three arrays: leave this one as it found it.
        glDisableVertexAttribArray(static_cast<GLuint>(texCoord2Location));
    }
    // Unit 1 is left empty, so the second texture does not stay bound for whatever is drawn next.
    kite::ktGLBindTexture2DN(1, 0);
    ++kite::g_uNumberOfDraws;
}

} // namespace qvutil
