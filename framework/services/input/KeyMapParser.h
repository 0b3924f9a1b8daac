#pragma once

#include "engine/base/KTSAXParser.h"

#include <vector>

namespace qvutil {
class KeyMap;
}

namespace qvinternal {

// Reads key-map XML into a list of key maps: one keyMap element per controller model, its
// mappings as the elements that follow it. Only element starts and their attributes count.
class KeyMapParser : public kite::KTSAXDelegator {
public:
    // Maps are appended to `keyMaps`, which holds one reference to each.
    explicit KeyMapParser(std::vector<qvutil::KeyMap*>& keyMaps);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    // The C library's atoi reading, without its overflow: blanks, a sign, then digits up to the
    // first other character, clamped to the int range; no digits reads as 0.
    static int readInteger(const char* text);

private:
    std::vector<qvutil::KeyMap*>& keyMaps;
    qvutil::KeyMap* current = nullptr;
};

}  // namespace qvinternal
