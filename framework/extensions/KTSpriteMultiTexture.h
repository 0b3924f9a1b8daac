#ifndef QVUTIL_KTSPRITEMULTITEXTURE_H
#define QVUTIL_KTSPRITEMULTITEXTURE_H

#include "engine/render/KTSprite.h"

#include <cstdint>

namespace kite {
class KTGLProgram;
}

namespace qvutil {

// How the secondary texture combines with the primary one; each mode is one shader program.
enum TextureCombineModes : int32_t {
    kTextureCombineNone = 0,
    kTextureCombineAdd = 1,
    kTextureCombineSignedAdd = 2,
    kTextureCombineMultiply = 3,
    kTextureCombineSubstract = 4,
    kTextureCombineBlend = 5,
    kTextureCombineColorOverride = 6,
};

// A sprite that samples a second texture over the same quad and combines the two.
class KTSpriteMultiTexture : public kite::KTSprite
{
public:
    KTSpriteMultiTexture();
    ~KTSpriteMultiTexture() override;

    static KTSpriteMultiTexture* create(kite::KTTexture2D* texture);

    static void loadDefaultShaders();
    static void setDefaultShaderValues(kite::KTGLProgram* program);
    static void reloadDefaultShaders();
    static void loadPrecompiledShaders();
    // The shader-cache key of a mode, or null outside the seven modes.
    static const char* shaderKey(int32_t mode);

    bool initWithTexture(kite::KTTexture2D* texture) override;
    bool initWithSpriteFrame(kite::KTSpriteFrame* frame) override;
    bool initWithSpriteFrameName(const char* name) override;
    bool initWithFile(const char* file) override;
    void initDefaultValues();

    virtual void setSecondaryFrame(kite::KTSpriteFrame* frame);
    virtual void setSecondaryTexture(kite::KTTexture2D* texture);
    // False for a mode outside 0 to 6 (nothing changes then).
    virtual bool setCombineMode(int32_t mode);
    void setShaderProgram(kite::KTGLProgram* program) override;
    void draw() override;

    void setSecondTexture(kite::KTTexture2D* texture);
    void setSecondRectInPixels(const kite::KTRect& rect, bool rotated);
    void updateSecondCoords(const kite::KTRect& rect);

    kite::KTTexture2D* getSecondaryTexture() const { return secondTexture; }
    const kite::ktV3F_C4B_T2F_Quad& getSecondaryQuad() const { return secondQuad; }

private:
    using KTSprite::initWithFile;
    using KTSprite::initWithTexture;

    // The sprite's own initialiser succeeded: the default combine mode and blending follow.
    bool initialised(bool spriteReady);

    kite::KTTexture2D* secondTexture;
    kite::ktV3F_C4B_T2F_Quad secondQuad;
    bool secondRotated;
    int32_t texCoord2Location;
    int32_t texture1Location;
};

} // namespace qvutil

#endif
