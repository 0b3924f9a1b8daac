#ifndef KITE_RENDER_KTFONTDEFINITION_H
#define KITE_RENDER_KTFONTDEFINITION_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTTypes.h"

#include <cstdint>
#include <string>

namespace kite {

enum KTTextAlignment : int32_t {
    kKTTextAlignmentLeft = 0,
    kKTTextAlignmentCenter = 1,
    kKTTextAlignmentRight = 2,
};

enum KTVerticalTextAlignment : int32_t {
    kKTVerticalTextAlignmentTop = 0,
    kKTVerticalTextAlignmentCenter = 1,
    kKTVerticalTextAlignmentBottom = 2,
};

struct _ktFontShadow {
    bool m_shadowEnabled = false;
    KTSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
};

struct _ktFontStroke {
    bool m_strokeEnabled = false;
    ktColor3B m_strokeColor = {0, 0, 0};
    float m_strokeSize = 0;
};

// Everything one text rendering needs, handed from a label (or another caller) to the texture's
// text rendering. Sizes are pixels once prepared for rendering.
struct _ktFontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    int m_outlineSize = 0;
    KTTextAlignment m_alignment = kKTTextAlignmentCenter;
    KTVerticalTextAlignment m_vertAlignment = kKTVerticalTextAlignmentTop;
    KTSize m_dimensions;
    ktColor3B m_fontFillColor = {255, 255, 255};
    _ktFontShadow m_shadow;
    _ktFontStroke m_stroke;
};

} // namespace kite

#endif
