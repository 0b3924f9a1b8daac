// The XML event reader every XML format goes through.

#include "engine/base/KTSAXParser.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Reads every name, attribute and text it is sent, so that a bad pointer or length is caught.
class Reader : public kite::KTSAXDelegator {
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        sum += std::strlen(name);
        for (int i = 0; atts && atts[i]; ++i) {
            sum += std::strlen(atts[i]);
        }
    }
    void endElement(void*, const char* name) override { sum += std::strlen(name); }
    void textHandler(void*, const char* text, int length) override
    {
        for (int i = 0; i < length; ++i) {
            sum += static_cast<unsigned char>(text[i]);
        }
    }
    size_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader;
    kite::KTSAXParser parser;
    if (!parser.init("UTF-8")) {
        return 0;
    }
    parser.setDelegator(&reader);
    parser.parse(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    parser.parseString(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
