/*
 * Holds the GLSL ES sources of the engine's shaders as string constants, in vertex and fragment
 * halves. A vertex shader passes colour and texture coordinates on as varyings, which the fragment
 * half must declare with the same names and types. The vertex sources use KT_MVPMatrix without
 * declaring it, so its declaration has to be put in front before they are compiled.
 */
#include "engine/render/ktShaders.h"

namespace kite {

const char* const ktPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The coordinates are marked mediump because the lowp default may resolve only steps of 1/256, too
// coarse for larger textures.
const char* const ktPositionTextureColor_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(KT_Texture0, v_texCoord);
}
)";

const char* const ktPositionTextureColorAlphaTest_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;
uniform float KT_alpha_value;

void main()
{
    vec4 texColor = texture2D(KT_Texture0, v_texCoord);
    if (texColor.a <= KT_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const ktPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const ktPositionColor_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char* const ktPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const ktPositionTexture_frag = R"(
precision lowp float;

varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord);
}
)";

// The same source under a second name, so an edit to it reaches both programs; the colour comes
// from a uniform in the fragment half.
const char* const ktPositionTexture_uColor_vert = ktPositionTexture_vert;

const char* const ktPositionTexture_uColor_frag = R"(
precision lowp float;

uniform vec4 u_color;
varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord) * u_color;
}
)";

// Shared because the fragment half below reads the same two varyings.
const char* const ktPositionTextureA8Color_vert = ktPositionTextureColor_vert;

// One-channel textures give only the coverage; the vertex colour gives the rest.
const char* const ktPositionTextureA8Color_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D KT_Texture0;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(KT_Texture0, v_texCoord).a);
}
)";

// Every vertex passes on the same u_color, so interpolation leaves it constant. gl_PointSize
// matters only when points are drawn.
const char* const ktPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

const char* const ktPosition_uColor_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Multiplies the colour by its alpha: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). The texture
// coordinates serve as a position relative to the circle's centre, so (0.6, 0.6) at length 0.85 is
// drawn and (0.8, 0.8) at 1.13 is not.
const char* const ktPositionColorLengthTexture_vert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texCoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texCoord = a_texCoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

// Inside the unit circle of the texture coordinates the colour, outside nothing; a hard edge.
const char* const ktPositionColorLengthTexture_frag = R"(
precision mediump float;

varying mediump vec4 v_color;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texCoord));
}
)";

// Needs a vertex half that writes both varyings, as ktPositionTextureColor_vert does. The two
// samplers must be set to different units, since both start at unit 0. The mask scales alpha
// alone: 0.8 under a mask of 0.5 gives 0.4, with the texture's RGB unchanged by it.
const char* const ktControlSwitch_frag = R"(
precision lowp float;

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;

void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoord);
    float maskAlpha = texture2D(u_mask, v_texCoord).a;
    gl_FragColor = v_fragmentColor * vec4(texColor.rgb, texColor.a * maskAlpha);
}
)";

}  // namespace kite
