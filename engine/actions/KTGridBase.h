#ifndef KITE_ACTIONS_KTGRIDBASE_H
#define KITE_ACTIONS_KTGRIDBASE_H

#include "engine/base/KTDirector.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTGLProgram;
class KTGrabber;
class KTNode;
class KTTexture2D;

// The off-screen picture of a node and the mesh it is drawn through. While active, the node's
// visit renders into the texture (beforeDraw) and then draws the texture as the mesh (afterDraw),
// whose vertices grid effects move. Vertex positions are in points, texture coordinates in
// texels, so the mesh fits the picture at any content scale.
class KTGridBase : public KTObject {
public:
    KTGridBase();
    ~KTGridBase() override;

    static KTGridBase* create(const KTSize& gridSize);
    static KTGridBase* create(const KTSize& gridSize, KTTexture2D* texture, bool flipped);

    // A texture of the whole window, the next powers of two in pixels.
    bool initWithSize(const KTSize& gridSize);
    bool initWithSize(const KTSize& gridSize, KTTexture2D* texture, bool flipped);

    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

    bool isActive() const { return active; }
    // Switching off gives the director its normal projection back.
    void setActive(bool active);
    int getReuseGrid() const { return reuseGrid; }
    void setReuseGrid(int reuseGrid) { this->reuseGrid = reuseGrid; }
    const KTSize& getGridSize() const { return gridSize; }
    void setGridSize(const KTSize& gridSize) { this->gridSize = gridSize; }
    const KTPoint& getStep() const { return step; }
    void setStep(const KTPoint& step) { this->step = step; }
    bool isTextureFlipped() const { return textureFlipped; }
    void setTextureFlipped(bool flipped);
    KTTexture2D* getTexture() const { return texture; }

    void set2DProjection();
    void beforeDraw();
    void afterDraw(KTNode* target);

protected:
    // Texels per point of the texture's content.
    float texelsPerPoint() const;

    bool active;
    int reuseGrid;
    KTSize gridSize;
    KTTexture2D* texture;
    KTPoint step;
    KTGrabber* grabber;
    bool textureFlipped;
    KTGLProgram* shaderProgram;
    ktDirectorProjection directorProjection;
};

// Creation shared by the grid kinds: init with the arguments, autoreleased, or null.
template <typename T, typename... Args>
T* ktCreateGrid(Args&&... args)
{
    T* grid = new T();
    if (!grid->initWithSize(args...)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

} // namespace kite

#endif
