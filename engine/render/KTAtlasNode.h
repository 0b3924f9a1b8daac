/*
 * Holds what a node needs to draw cells of one texture: the atlas with its quads, the cell size
 * and counts, the tint and the blend function. A subclass initialises through initWithTexture,
 * writes its quads in updateAtlasValues and can leave the drawing of quadsToDraw of them to draw.
 */
#ifndef KITE_RENDER_KTATLASNODE_H
#define KITE_RENDER_KTATLASNODE_H

#include "engine/base/KTNodeRGBA.h"
#include "engine/render/KTTextureProtocol.h"

namespace kite {

class KTTexture2D;
class KTTextureAtlas;

// Draws a texture cut into equal cells as a run of quads from its own texture atlas, tinted by
// one colour uniform. Subclasses write the quads in updateAtlasValues.
class KTAtlasNode : public KTNodeRGBA, public KTTextureProtocol {
public:
    KTAtlasNode();
    ~KTAtlasNode() override;

    static KTAtlasNode* create(const char* tileFile, unsigned tileWidth, unsigned tileHeight, unsigned itemsToRender);
    bool initWithTileFile(const char* tileFile, unsigned tileWidth, unsigned tileHeight, unsigned itemsToRender);
    bool initWithTexture(KTTexture2D* texture, unsigned tileWidth, unsigned tileHeight, unsigned itemsToRender);

    void draw() override;
    void setOpacity(uint8_t opacity) override;
    const ktColor3B& getColor() override;
    void setColor(const ktColor3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual KTTextureAtlas* getTextureAtlas() { return textureAtlas; }
    virtual void setTextureAtlas(KTTextureAtlas* atlas);
    ktBlendFunc getBlendFunc() override { return blendFunc; }
    void setBlendFunc(ktBlendFunc value) override { blendFunc = value; }
    virtual unsigned getQuadsToDraw() { return quadsToDraw; }
    virtual void setQuadsToDraw(unsigned quads) { quadsToDraw = quads; }
    virtual void updateAtlasValues() {}
    KTTexture2D* getTexture() override;
    void setTexture(KTTexture2D* texture) override;

    // Read by calculateMaxItems, so set it before init or recount afterwards.
    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor = ignore; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    // Whole cells across the texture, and below it whole cells down, both set by
    // calculateMaxItems.
    unsigned itemsPerRow;
    unsigned itemsPerColumn;
    unsigned itemWidth;
    unsigned itemHeight;
    // The colour last given to setColor, before any scaling by opacity.
    ktColor3B colorUnmodified;
    // A counted reference, taken in setTextureAtlas and released in the destructor.
    KTTextureAtlas* textureAtlas;
    bool opacityModifyRGB;
    ktBlendFunc blendFunc;
    unsigned quadsToDraw;
    // Location of u_color in the program chosen at init; locations belong to one program, so
    // another program needs a new lookup.
    int uniformColor;
    bool ignoreContentScaleFactor;
};

} // namespace kite

#endif
