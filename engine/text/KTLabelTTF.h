/*
 * Declares a sprite whose image is one rendered string, so that a text can be placed and drawn
 * like other sprites. A label comes from a create function or is set up through one of the init
 * functions; afterwards single setters change one value, while a font definition carries many of
 * them at once. The getters here read the stored values and do no rendering. KTTextFieldTTF builds
 * on this class: it overrides setString and hands the version here the text that is to be seen.
 */
#ifndef KITE_TEXT_KTLABELTTF_H
#define KITE_TEXT_KTLABELTTF_H

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelProtocol.h"
#include "engine/render/ktFontDefinition.h"

#include <string>

namespace kite {

// The declarations below use the texture through a pointer, so the full type is not needed here.
class KTTexture2D;

// A sprite showing one string in a system font or a font file among the resources. The text is
// rendered into an alpha-only texture of the label's own whenever the text or a text property
// changes; the node's colour and opacity give the visible colour.
class KTLabelTTF : public KTSprite, public KTLabelProtocol {
public:
    KTLabelTTF();
    ~KTLabelTTF() override;

    static KTLabelTTF* create();
    static KTLabelTTF* create(const char* text, const char* fontName, float fontSize);
    static KTLabelTTF* create(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                              KTTextAlignment hAlignment);
    static KTLabelTTF* create(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                              KTTextAlignment hAlignment, KTVerticalTextAlignment vAlignment);
    // The definition is a non-const reference, so the caller needs a named object; a temporary
    // does not bind to it.
    static KTLabelTTF* createWithFontDefinition(const char* text, _ktFontDefinition& definition);

    bool init() override;
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                        KTTextAlignment hAlignment);
    bool initWithString(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                        KTTextAlignment hAlignment, KTVerticalTextAlignment vAlignment);
    bool initWithStringAndTextDefinition(const char* text, _ktFontDefinition& definition);

    void setTexture(KTTexture2D* texture) override;
    // Virtual, so a call through a label pointer reaches a subclass's version. KTTextFieldTTF
    // calls this one by its qualified name to show a placeholder or bullets without changing the
    // typed text.
    void setString(const char* text) override;
    const char* getString() override;

    void setTextDefinition(_ktFontDefinition* definition);
    // A new definition (delete) with the label's settings in points.
    _ktFontDefinition* getTextDefinition();

    void enableShadow(const KTSize& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const ktColor3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const ktColor3B& tintColor, bool mustUpdateTexture = true);

    KTTextAlignment getHorizontalAlignment() const { return hAlignment; }
    void setHorizontalAlignment(KTTextAlignment alignment);
    KTVerticalTextAlignment getVerticalAlignment() const { return vAlignment; }
    void setVerticalAlignment(KTVerticalTextAlignment alignment);
    // Returns a reference to the member: a caller who keeps it sees later changes, so copy the
    // size if the old value is needed.
    const KTSize& getDimensions() const { return dimensions; }
    void setDimensions(const KTSize& dim);
    float getFontSize() const { return fontSize; }
    void setFontSize(float size);
    // Null while there is no font name. Otherwise the pointer leads into the label's own string,
    // so it must not be kept across a change of name or the label's destruction.
    const char* getFontName() const { return fontName ? fontName->c_str() : nullptr; }
    void setFontName(const char* name);

    std::string description() const;

protected:
    bool updateTexture();
    // Stores a changed value and renders again when there is text.
    template <class T>
    void replaceProperty(T& property, const T& value);
    _ktFontDefinition _prepareTextDefinition(bool adjustForResolution);
    void _updateWithTextDefinition(_ktFontDefinition& definition, bool mustUpdateTexture);

    KTSize dimensions;
    KTTextAlignment hAlignment;
    KTVerticalTextAlignment vAlignment;
    // A pointer, so that having no name (null) can be told from an empty name; getFontName depends
    // on the difference.
    std::string* fontName;
    float fontSize;
    std::string string;
    bool shadowEnabled;
    KTSize shadowOffset;
    float shadowOpacity;
    float shadowBlur;
    bool strokeEnabled;
    ktColor3B strokeColor;
    float strokeSize;
    ktColor3B textFillColor;
};

} // namespace kite

#endif
