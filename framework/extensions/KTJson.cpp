/*
 * Converts JSON text into a tree of engine objects: the text is parsed into a temporary
 * Json::Value, which addRoot then walks, calling itself for array elements and object members.
 * Both parseJson overloads meet in the one that takes a length, and no state is kept between
 * calls.
 */
#include "framework/extensions/KTJson.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"

#include <json/json.h>

#include "framework/core/Log.h"

#include <cstdio>
#include <exception>
#include <string>

namespace qvutil {

kite::KTObject* KTJson::parseJson(const char* text)
{
    return parseJson(text, text != nullptr ? std::char_traits<char>::length(text) : 0);
}

kite::KTObject* KTJson::parseJson(const char* data, unsigned long length)
{
    Json::Value root;
    Json::Reader reader;
    kite::KTObject* converted = nullptr;
    bool parsed = false;
    try {
        parsed = data != nullptr && reader.parse(data, data + length, root, true);
    } catch (const std::exception& error) {
        // The reader throws past its nesting limit; such text is refused like any other bad JSON.
        logError(std::string("JSON text refused: ") + error.what());
    }
    if (parsed) {
        converted = addRoot(root);
    }
    // Reached by refused text and also by the valid text null, for which addRoot gives no object,
    // so callers get a non-null result either way.
    if (converted == nullptr) {
        converted = new kite::KTObject();
        converted->autorelease();
    }
    return converted;
}

kite::KTObject* KTJson::addRoot(const Json::Value& value)
{
    if (value.isString()) {
        return kite::KTString::create(value.asString());
    }
    if (value.isBool()) {
        return kite::KTString::create(value.asBool() ? "true" : "false");
    }
    if (value.isInt()) {
        return kite::KTString::create(std::to_string(value.asInt()));
    }
    // Takes integers outside the int range and fractions, printed as whole numbers: 3000000000
    // stays "3000000000" and 2.7 becomes "3".
    if (value.isNumeric()) {
        // The largest double prints as 309 digits, which with sign and terminator needs 311 bytes.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value.asDouble());
        return kite::KTString::create(text);
    }
    if (value.isArray()) {
        kite::KTArray* array = kite::KTArray::create();
        for (const Json::Value& element : value) {
            // A skipped null moves later elements up: [1,null,2] gives two entries, with "2" at
            // index 1.
            if (kite::KTObject* object = addRoot(element)) {
                array->addObject(object);
            }
        }
        return array;
    }
    if (value.isObject()) {
        kite::KTDictionary* dictionary = kite::KTDictionary::create();
        for (const std::string& name : value.getMemberNames()) {
            if (kite::KTObject* object = addRoot(value[name])) {
                dictionary->setObject(object, name);
            }
        }
        return dictionary;
    }
    return nullptr;
}

} // namespace qvutil
