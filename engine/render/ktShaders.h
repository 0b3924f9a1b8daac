#pragma once

// Sources of the built-in shader programs. Each stage is compiled behind the precision line and
// the declarations of the built-in uniforms (KTGLProgram), so the sources use them undeclared.
namespace kite {

extern const char* const ktPositionTextureColor_vert;
extern const char* const ktPositionTextureColor_frag;
extern const char* const ktPositionTextureColorAlphaTest_frag;
extern const char* const ktPositionColor_vert;
extern const char* const ktPositionColor_frag;
extern const char* const ktPositionTexture_vert;
extern const char* const ktPositionTexture_frag;
extern const char* const ktPositionTexture_uColor_vert;
extern const char* const ktPositionTexture_uColor_frag;
extern const char* const ktPositionTextureA8Color_vert;
extern const char* const ktPositionTextureA8Color_frag;
extern const char* const ktPosition_uColor_vert;
extern const char* const ktPosition_uColor_frag;
extern const char* const ktPositionColorLengthTexture_vert;
extern const char* const ktPositionColorLengthTexture_frag;
extern const char* const ktControlSwitch_frag;

}  // namespace kite
