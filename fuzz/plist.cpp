// XML property lists, read into property-list values and into dictionaries.

#include "FuzzSupport.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTPropertyList.h"

// Sends the same bytes through three independent readers: the value parser, the dictionary reader
// working from memory, and the array reader working from a file written first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kite::KTPropertyList list;
    if (kite::KTPropertyList::parse(reinterpret_cast<const char*>(data), size, list)) {
        // What was read must write out again.
        (void)list.serialize();
    }
    kite::KTDictionary* dictionary = kite::KTFileUtils::sharedFileUtils()->createKTDictionaryWithData(
        reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    // The caller owns this result, so it is released by hand; input that yields no dictionary
    // gives null and skips the release.
    if (dictionary) {
        dictionary->release();
    }
    std::string path = fuzzsupport::writeFile("input.plist", data, size);
    kite::KTArray* array = kite::KTFileUtils::sharedFileUtils()->createKTArrayWithContentsOfFile(path);
    if (array) {
        array->release();
    }
    fuzzsupport::drainPool();
    return 0;
}
