/*
 * Prints, searches and builds dictionaries, and fetches one over HTTP. The dump functions call
 * each other to walk nested dictionaries and arrays, and the search recurses in a similar way. For
 * a download, an instance holds the address, the callback and the received bytes; it keeps itself
 * alive from requestData() until onResponse() has parsed the body and called back.
 */
#include "framework/extensions/KTDictionaryExtensions.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/base/ktRetained.h"
#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/extensions/KTJson.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace qvutil {

namespace {

std::string indent(int level)
{
    // Levels below zero count as zero; cast unchecked, they would become a huge length.
    return std::string(static_cast<size_t>(level > 0 ? level : 0), '\t');
}

std::string typeName(const kite::KTObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // The demangled name is allocated with malloc, so it must go back through free rather than
    // delete. The returned string is built before that happens.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

} // namespace

// Key and value lines share a level and contents go one deeper. A dictionary holding "a", itself a
// dictionary with "b" set to "1", prints "Key: a" and "Value: Dictionary", then "Key: b" and
// "Value: 1" behind one tab.
std::string dumpDictionary(kite::KTDictionary* dictionary, int level)
{
    std::string text;
    kite::KTArray* keys = dictionary->allKeys();
    for (unsigned i = 0; keys != nullptr && i < keys->count(); ++i) {
        auto* key = dynamic_cast<kite::KTString*>(keys->objectAtIndex(i));
        if (key == nullptr) {
            continue;
        }
        text += indent(level) + "Key: " + key->getCString() + "\n";
        text += dumpObject(dictionary->objectForKey(key->getCString()), level);
    }
    return text;
}

std::string dumpObject(kite::KTObject* object, int level)
{
    if (object == nullptr) {
        return indent(level) + "Value: (null)\n";
    }
    if (auto* dictionary = dynamic_cast<kite::KTDictionary*>(object)) {
        return indent(level) + "Value: Dictionary\n" + dumpDictionary(dictionary, level + 1);
    }
    if (auto* array = dynamic_cast<kite::KTArray*>(object)) {
        return indent(level) + "Value: Array\n" + dumpArray(array, level + 1);
    }
    if (auto* string = dynamic_cast<kite::KTString*>(object)) {
        return indent(level) + "Value: " + string->getCString() + "\n";
    }
    return indent(level) + "Value: " + typeName(*object) + "\n";
}

std::string dumpArray(kite::KTArray* array, int level)
{
    std::string text;
    for (unsigned i = 0; i < array->count(); ++i) {
        text += dumpObject(array->objectAtIndex(i), level);
    }
    return text;
}

KTDictionaryExtensions::KTDictionaryExtensions() : data(nullptr), dataSize(0), target(nullptr), selector(nullptr) {}

KTDictionaryExtensions::~KTDictionaryExtensions()
{
    delete[] data;
    if (target != nullptr) {
        // Gives up the reference taken in setSuccessCallback().
        target->release();
    }
}

kite::KTDictionary* KTDictionaryExtensions::dictionaryFromJSONString(const char* text)
{
    kite::KTDictionary* dictionary = kite::KTDictionary::create();
    // Putting the parsed value under "root" gives callers a dictionary even when the JSON text is
    // an array at the top.
    dictionary->setObject(KTJson::parseJson(text), "root");
    return dictionary;
}

std::string KTDictionaryExtensions::dictionaryToString(kite::KTDictionary* dictionary)
{
    return dumpDictionary(dictionary, 0);
}

// A key at this level wins over the same key deeper down. Otherwise each value is searched to its
// full depth before the next, in allKeys() order, and the first hit is returned. Dictionaries
// directly inside an array are searched, but arrays inside arrays are not. Null means no hit.
kite::KTObject* KTDictionaryExtensions::recursiveObjectForKey(kite::KTDictionary* dictionary, const char* key)
{
    if (kite::KTObject* own = dictionary->objectForKey(key)) {
        return own;
    }
    kite::KTArray* keys = dictionary->allKeys();
    for (unsigned i = 0; keys != nullptr && i < keys->count(); ++i) {
        auto* name = dynamic_cast<kite::KTString*>(keys->objectAtIndex(i));
        kite::KTObject* value = name != nullptr ? dictionary->objectForKey(name->getCString()) : nullptr;
        if (auto* nested = dynamic_cast<kite::KTDictionary*>(value)) {
            if (kite::KTObject* found = recursiveObjectForKey(nested, key)) {
                return found;
            }
        } else if (auto* array = dynamic_cast<kite::KTArray*>(value)) {
            for (unsigned k = 0; k < array->count(); ++k) {
                auto* element = dynamic_cast<kite::KTDictionary*>(array->objectAtIndex(k));
                kite::KTObject* found = element != nullptr ? recursiveObjectForKey(element, key) : nullptr;
                if (found != nullptr) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

KTDictionaryExtensions* KTDictionaryExtensions::dictionaryFromUrl(const char* url, kite::KTObject* target,
                                                                  kite::SEL_CallFuncO selector)
{
    auto* request = new KTDictionaryExtensions();
    request->autorelease();
    request->setUrl(url);
    // Address and callback must be in place before requestData(), which sends the request.
    request->setSuccessCallback(target, selector);
    request->requestData();
    return request;
}

void KTDictionaryExtensions::setUrl(const char* value)
{
    url = value != nullptr ? value : "";
}

void KTDictionaryExtensions::setSuccessCallback(kite::KTObject* newTarget, kite::SEL_CallFuncO newSelector)
{
    kite::ktSetRetained(target, newTarget);
    selector = newSelector;
}

void KTDictionaryExtensions::requestData()
{
    // The callback captures a bare this, and the creator's reference is only autoreleased. This
    // extra one keeps the object alive until onResponse() releases it, so the two must stay
    // paired.
    retain();
    Framework::httpGetRequest(url, [this](int status, KTData* body) { onResponse(status, body); });
}

void KTDictionaryExtensions::setData(const char* bytes, unsigned long size)
{
    // The old buffer goes first, so bytes must not point into it. Pointer and size are cleared at
    // once, which leaves a valid empty state if the allocation below throws.
    delete[] data;
    data = nullptr;
    dataSize = 0;
    if (bytes != nullptr && size > 0) {
        data = new char[size];
        std::memcpy(data, bytes, size);
        dataSize = size;
    }
}

void KTDictionaryExtensions::onResponse(int status, KTData* body)
{
    // The upper limit matters because the size is narrowed to unsigned for parsing; a larger body
    // would be cut short by the cast. Any failure clears the stored data.
    const bool ok = status == 200 && body != nullptr && body->getSize() > 0 && body->getSize() <= UINT32_MAX;
    setData(ok ? body->getData() : nullptr, ok ? body->getSize() : 0);
    kite::KTDictionary* dictionary =
        data != nullptr ? kite::KTDictionary::createWithData(data, static_cast<unsigned>(dataSize)) : nullptr;
    // The callback also runs after a failure, with a null dictionary, so receivers have to check
    // for it.
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(dictionary);
    }
    // Has to stay last: it may drop the final reference and destroy this object.
    release();
}

} // namespace qvutil
