#ifndef KITE_BASE_KTDICTIONARY_H
#define KITE_BASE_KTDICTIONARY_H

#include <cstdint>
#include <string>

#include <uthash.h>

#include "engine/base/KTObject.h"

namespace kite {

class KTArray;
class KTString;

// One entry of a dictionary: a text or an integer key and the retained value.
class KTDictElement {
public:
    KTDictElement(const std::string& key, KTObject* object);
    KTDictElement(intptr_t key, KTObject* object);

    // Empty for integer keys.
    const char* getStrKey() const { return strKey.c_str(); }
    // 0 for text keys.
    intptr_t getIntKey() const { return intKey; }
    KTObject* getObject() const { return object; }
    // The entry after this one in insertion order, or null.
    KTDictElement* next() const { return static_cast<KTDictElement*>(hh.next); }

private:
    friend class KTDictionary;

    // Kept whole: long keys that share a tail must not collide.
    std::string strKey;
    intptr_t intKey;
    KTObject* object;

public:
    // Named by the table macros.
    UT_hash_handle hh;
};

// Objects under text or integer keys, kept in insertion order. The first setObject fixes the
// key kind for the dictionary's whole life; calls with the other kind are ignored.
class KTDictionary : public KTObject {
public:
    enum KeyKind { kKeyKindNone = 0, kKeyKindText = 1, kKeyKindInteger = 2 };

    KTDictionary();
    ~KTDictionary() override;

    static KTDictionary* create();
    static KTDictionary* createWithDictionary(KTDictionary* other);
    // A property-list dictionary from a file, autoreleased; null when the file holds none.
    static KTDictionary* createWithContentsOfFile(const char* fileName);
    // The same, not autoreleased: the caller owns the one reference (safe off the main thread).
    static KTDictionary* createWithContentsOfFileThreadSafe(const char* fileName);
    // A property list in memory, autoreleased; empty when the bytes hold no dictionary.
    static KTDictionary* createWithData(const char* data, unsigned int length);

    // Writes the dictionary as a property list; false when the file could not be written.
    bool writeToFile(const char* fullPath);

    unsigned int count() const;
    KeyKind getKeyKind() const { return keyKind; }

    KTObject* objectForKey(const std::string& key) const;
    KTObject* objectForKey(intptr_t key) const;
    // The value when it is a KTString, else a new empty one.
    const KTString* valueForKey(const std::string& key) const;
    const KTString* valueForKey(intptr_t key) const;

    void setObject(KTObject* object, const std::string& key);
    void setObject(KTObject* object, intptr_t key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectForElememt(KTDictElement* element);
    void removeObjectsForKeys(KTArray* keys);
    void removeAllObjects();

    KTArray* allKeys() const;
    KTArray* allKeysForObject(KTObject* object) const;
    KTObject* randomObject() const;

    // First entry in insertion order (null when empty); walk on with KTDictElement::next.
    KTDictElement* firstElement() const { return elements; }

    KTObject* copyWithZone(KTZone* zone) override;
    void acceptVisitor(KTDataVisitor& visitor) override;

private:
    KTDictElement* findElement(const std::string& key) const;
    KTDictElement* findElement(intptr_t key) const;
    void insertElement(KTDictElement* element);
    void replaceElement(KTDictElement* element, KTObject* object);
    const KTString* stringValue(KTObject* object) const;
    KTObject* keyObject(const KTDictElement* element) const;

    KTDictElement* elements;
    KeyKind keyKind;
};

} // namespace kite

#endif
