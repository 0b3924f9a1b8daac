// Feeds arbitrary bytes to the ".strings" reader and the escape conversion behind it.
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvutil::Language table;
    qvutil::LanguageParserOSXStrings parser;
    parser.parseData(reinterpret_cast<const char*>(data), size, &table, &qvutil::Language::parserCallback);
    return 0;
}
