#ifndef QVUTIL_KTDICTIONARYEXTENSIONS_H
#define QVUTIL_KTDICTIONARYEXTENSIONS_H

#include "engine/base/KTNotificationCenter.h"
#include "engine/base/KTObject.h"

#include <string>

namespace kite {
class KTArray;
class KTDictionary;
}

namespace qvutil {

class KTData;

// Text dumps of dictionary trees, dictionaries from JSON text, a nested key search, and a property
// list fetched from a URL and handed to a target as a dictionary.
class KTDictionaryExtensions : public kite::KTObject
{
public:
    KTDictionaryExtensions();
    ~KTDictionaryExtensions() override;

    // One entry "root" holding the converted JSON text.
    static kite::KTDictionary* dictionaryFromJSONString(const char* text);
    static std::string dictionaryToString(kite::KTDictionary* dictionary);
    // The dictionary's own object under the key, else the first found in nested dictionaries
    // (dictionary values and dictionaries inside array values) in key order; null when none.
    static kite::KTObject* recursiveObjectForKey(kite::KTDictionary* dictionary, const char* key);
    // The target's selector later receives the fetched dictionary, or null on any failure.
    static KTDictionaryExtensions* dictionaryFromUrl(const char* url, kite::KTObject* target,
                                                     kite::SEL_CallFuncO selector);

    void setUrl(const char* url);
    const std::string& getUrl() const { return url; }
    void setSuccessCallback(kite::KTObject* target, kite::SEL_CallFuncO selector);
    void requestData();
    // The HTTP answer of requestData, on the GL thread.
    void onResponse(int status, KTData* body);
    const char* getDataPointer() const { return data; }
    unsigned long getDataSize() const { return dataSize; }

private:
    void setData(const char* bytes, unsigned long size);

    std::string url;
    char* data;
    unsigned long dataSize;
    kite::KTObject* target;
    kite::SEL_CallFuncO selector;
};

std::string dumpDictionary(kite::KTDictionary* dictionary, int level);
std::string dumpObject(kite::KTObject* object, int level);
std::string dumpArray(kite::KTArray* array, int level);

} // namespace qvutil

#endif
