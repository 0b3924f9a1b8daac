// Key-map XML ("keymap.xml" in the bundle, or a downloaded key map) turned into key maps, and a
// device driven through each of them.
#include "engine/base/KTSAXParser.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/KeyMap.h"
#include "framework/services/input/KeyMapParser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<qvutil::KeyMap*> maps;
    qvinternal::KeyMapParser reader(maps);
    kite::KTSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&reader);
    parser.parse(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (qvutil::KeyMap* map : maps) {
        for (int32_t raw = 0; raw < 320; ++raw) {
            map->getKeyCode(raw);
            map->getAxisFromButton(raw);
            map->getAxis(raw);
            map->getKeyCodeFromAxis(raw);
        }
        map->release();
    }
    return 0;
}
