#ifndef QVUTIL_KTJSON_H
#define QVUTIL_KTJSON_H

namespace Json {
class Value;
}

namespace kite {
class KTObject;
}

namespace qvutil {

// JSON text into engine objects: strings, booleans and numbers become strings, arrays arrays and
// objects dictionaries (members in ascending name order). Nulls have no engine form and are left
// out of their container.
class KTJson
{
public:
    // The converted root; an empty plain object for text that is not JSON or is null.
    static kite::KTObject* parseJson(const char* text);
    static kite::KTObject* parseJson(const char* data, unsigned long length);
    // Autoreleased; null for a JSON null.
    static kite::KTObject* addRoot(const Json::Value& value);
};

} // namespace qvutil

#endif
