// Bitmap-font descriptions (.fnt, text form) and labels drawn with them; the page image the
// description names may be "font.png", which is there.

#include "FuzzSupport.h"

#include "engine/text/KTBMFontConfiguration.h"
#include "engine/text/KTLabelBMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const std::string image = fuzzsupport::writeImage("font.png");
    (void)image;
    std::string path = fuzzsupport::writeFile("input.fnt", data, size);
    kite::KTBMFontConfiguration* configuration = kite::KTBMFontConfiguration::create(path.c_str());
    if (configuration) {
        configuration->fontDefinition('A');
        configuration->kerningAmount('A', 'V');
    }
    kite::KTLabelBMFont* label = kite::KTLabelBMFont::create("AV b\n9", path.c_str(), 40.0f);
    if (label) {
        label->setString("kerning AVA");
    }
    kite::KTLabelBMFont* empty = kite::KTLabelBMFont::create();
    if (empty) {
        empty->setFntFile(path.c_str());
    }
    fuzzsupport::drainPool();
    kite::FNTConfigRemoveCache();
    return 0;
}
