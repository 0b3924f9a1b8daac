#ifndef QVUTIL_POLYGONBATCHINDEXNODE_H
#define QVUTIL_POLYGONBATCHINDEXNODE_H

#include "engine/base/KTNodeRGBA.h"
#include "engine/render/KTSpriteProtocol.h"
#include "framework/extensions/PolygonBatchNodeBase.h"

#include <string>
#include <utility>

namespace kite {
class KTAnimation;
}

namespace qvutil {

// A scene-graph node that owns one slot range of a batch and rewrites its frame there whenever its
// frame, visibility, colour, opacity or own transform changes. It draws nothing itself.
class PolygonBatchIndexNode : public kite::KTNodeRGBA, public kite::KTSpriteProtocol
{
public:
    // Vertex count and index count.
    using Space = std::pair<unsigned long, unsigned long>;

    PolygonBatchIndexNode();
    ~PolygonBatchIndexNode() override;

    // Null when the shared frame cache has no frame of that name.
    static PolygonBatchIndexNode* create(PolygonBatchNodeBase* batch, const std::string& frameName);
    static PolygonBatchIndexNode* create(PolygonBatchNodeBase* batch, kite::KTSpriteFrame* frame);
    static PolygonBatchIndexNode* create(PolygonBatchNodeBase* batch, kite::KTAnimation* animation);
    static PolygonBatchIndexNode* create(PolygonBatchNodeBase* batch, unsigned long vertexCount,
                                         unsigned long indexCount);

    static Space computeSpaceFor(kite::KTSpriteFrame* frame);
    // The largest vertex count and, separately, the largest index count over the frames.
    static Space computeSpaceFor(kite::KTAnimation* animation);

    virtual bool init(PolygonBatchNodeBase* batch, kite::KTSpriteFrame* frame);
    virtual bool init(PolygonBatchNodeBase* batch, kite::KTAnimation* animation);
    virtual bool init(PolygonBatchNodeBase* batch, const Space& space);
    void setDisplayFrame(kite::KTSpriteFrame* frame) override;
    bool isFrameDisplayed(kite::KTSpriteFrame* frame) override;
    kite::KTSpriteFrame* displayFrame() override;

    void setVisible(bool visible) override;
    void onEnter() override;
    void visit() override;
    kite::KTAffineTransform nodeToParentTransform() override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const kite::ktColor3B& color) override;
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    PolygonBatchNodeBase* getPolygonBatchNode() const { return batch; }
    const PolygonBatchNodeBase::SpriteEntry& getSpriteEntry() const { return entry; }

private:
    using KTNodeRGBA::init;

    void updateBatchNode();
    void updateColor();

    PolygonBatchNodeBase* batch;
    PolygonBatchNodeBase::SpriteEntry entry;
    kite::KTSpriteFrame* frame;
    bool transformChanged;
    bool opacityModifyRGB;
};

} // namespace qvutil

#endif
