// JSON text (web answers) converted into engine objects and dumped.
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "framework/extensions/KTDictionaryExtensions.h"
#include "framework/extensions/KTJson.h"

#include <cstdint>

// Parses the whole input as one JSON text, dumps the result and pops the pool so that autoreleased
// objects don't pile up between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kite::KTObject* root = qvutil::KTJson::parseJson(reinterpret_cast<const char*>(data), size);
    qvutil::dumpObject(root, 0);
    // The cast also gives null for a null root.
    if (auto* dictionary = dynamic_cast<kite::KTDictionary*>(root)) {
        qvutil::KTDictionaryExtensions::recursiveObjectForKey(dictionary, "root");
    }
    kite::KTPoolManager::sharedPoolManager()->pop();
    return 0;
}
