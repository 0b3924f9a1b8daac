#ifndef QVUTIL_POLYGONBATCHNODE_H
#define QVUTIL_POLYGONBATCHNODE_H

#include "framework/extensions/PolygonBatchNodeT.h"

namespace qvutil {

// The batch in use: engine vertices with 16-bit indices, uploaded to two buffer objects after a
// change and drawn as triangles in one call.
class PolygonBatchNode : public PolygonBatchNodeT<kite::ktV3F_C4B_T2F, uint16_t>
{
public:
    static PolygonBatchNode* create(kite::KTTexture2D* texture);
    // A batch for the frame's texture holding the frame once, untransformed; null for no frame.
    static PolygonBatchNode* create(kite::KTSpriteFrame* frame);

    void draw() override;

    // The log line of a GL error left by the draw.
    static std::string glErrorMessage(unsigned error);

private:
    void drawDebugOutlines() const;
};

} // namespace qvutil

#endif
