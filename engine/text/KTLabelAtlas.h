#ifndef KITE_TEXT_KTLABELATLAS_H
#define KITE_TEXT_KTLABELATLAS_H

#include "engine/render/KTAtlasNode.h"
#include "engine/text/KTLabelProtocol.h"

#include <string>

namespace kite {

// Shows a string with a character-map image: one quad per byte, cut from the cell of the byte
// minus the map's first character.
class KTLabelAtlas : public KTAtlasNode, public KTLabelProtocol {
public:
    KTLabelAtlas();
    ~KTLabelAtlas() override;

    static KTLabelAtlas* create(const char* string, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                                unsigned startCharMap);
    // From a character-map property list; null when it cannot be read or lacks a key.
    static KTLabelAtlas* create(const char* string, const char* fntFile);

    bool initWithString(const char* string, const char* charMapFile, unsigned itemWidth, unsigned itemHeight,
                        unsigned startCharMap);
    bool initWithString(const char* string, KTTexture2D* texture, unsigned itemWidth, unsigned itemHeight,
                        unsigned startCharMap);
    bool initWithString(const char* string, const char* fntFile);

    void updateAtlasValues() override;
    void setString(const char* label) override;
    const char* getString() override;

protected:
    std::string string;
    unsigned mapStartChar;
};

} // namespace kite

#endif
