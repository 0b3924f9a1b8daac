// Character-map lists: the property list naming a character-map image and its item size, read by
// atlas labels. "chars.png" is there for lists to name.

#include "FuzzSupport.h"

#include "engine/text/KTLabelAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const std::string image = fuzzsupport::writeImage("chars.png");
    (void)image;
    std::string path = fuzzsupport::writeFile("input.plist", data, size);
    kite::KTLabelAtlas* label = kite::KTLabelAtlas::create("0123 :;", path.c_str());
    if (label) {
        label->setString("987");
    }
    fuzzsupport::drainPool();
    return 0;
}
