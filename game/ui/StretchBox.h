#ifndef OSTREVIA_STRETCHBOX_H
#define OSTREVIA_STRETCHBOX_H

#include "engine/base/KTNode.h"
#include "game/ui/DefaultRGBAProtocol.h"

namespace kite {
class KTSpriteFrame;
class KTTexture2D;
}

namespace ostrevia {

class Mesh;

constexpr int kStretchBoxVertexCount = 22;

// The strip's grid points as (column, row) on a 4 x 4 lattice, rows from the top: along the top
// band left to right, back along the middle band, along the bottom band; the repeated points make
// degenerate triangles at the turns.
constexpr int mTextureCoordinates[kStretchBoxVertexCount][2] = {
    {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {2, 1}, {2, 2},
    {1, 1}, {1, 2}, {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};

// A picture cut into a 3 x 3 grid whose corners keep their size while the edges and the middle
// stretch to the content size, drawn as one strip of 22 vertices. Sizes are in points for both
// the sprite-frame form and the file form.
class StretchBox : public kite::KTNode, public DefaultRGBAProtocol
{
public:
    StretchBox();
    ~StretchBox() override;

    // Null when the picture cannot be loaded or the frame is null.
    static StretchBox* createWithFile(const char* file, float width, float height);
    static StretchBox* createWithSpriteFrame(kite::KTSpriteFrame* frame, kite::KTSize size);
    bool initWithFile(const char* file, float width, float height);
    bool initWithSpriteFrame(kite::KTSpriteFrame* frame, kite::KTSize size);

    void setContentSize(const kite::KTSize& size) override;
    void draw() override;
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    void setIsOpacityModifyRGB(bool value) { opacityModifyRGB = value; }
    bool getIsOpacityModifyRGB() const { return opacityModifyRGB; }
    Mesh* getMesh() const { return mesh; }

private:
    void rebuildMesh();
    void fillFromFile(float columns[4], float rows[4], float u[4][4], float v[4][4]) const;
    void fillFromFrame(float columns[4], float rows[4], float u[4][4], float v[4][4]) const;

    kite::KTTexture2D* texture;
    kite::KTSpriteFrame* spriteFrame;
    Mesh* mesh;
    bool dirty;
    bool opacityModifyRGB;
};

} // namespace ostrevia

#endif
