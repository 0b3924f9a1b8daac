#ifndef KITE_RENDER_KTTEXTUREPROTOCOL_H
#define KITE_RENDER_KTTEXTUREPROTOCOL_H

#include "engine/base/KTBlendProtocol.h"

namespace kite {

class KTTexture2D;

// Something drawn from a texture with a blend function of its own.
class KTTextureProtocol : public KTBlendProtocol {
public:
    virtual KTTexture2D* getTexture() = 0;
    virtual void setTexture(KTTexture2D* texture) = 0;
};

} // namespace kite

#endif
