/*
 * Stores retained objects in a uthash table whose entries are also linked in insertion order, with
 * elements as both table head and first entry. The key kind fixed by the first accepted setObject
 * selects the lookup and insertion form, and removing entries does not reset it. Writes go through
 * insertElement, which takes the reference on the value, and removals through
 * removeObjectForElememt, which gives it back. File and memory loading is passed on to KTFileSeam.
 */
#include "engine/base/KTDictionary.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/base/KTFileSeam.h"

namespace kite {

// Does not retain the value; insertElement does that when the entry joins the table.
KTDictElement::KTDictElement(const std::string& key, KTObject* value)
    : strKey(key), intKey(0), object(value), hh()
{
}

KTDictElement::KTDictElement(intptr_t key, KTObject* value)
    : intKey(key), object(value), hh()
{
}

KTDictionary::KTDictionary() : elements(nullptr), keyKind(kKeyKindNone)
{
}

KTDictionary::~KTDictionary()
{
    removeAllObjects();
}

KTDictionary* KTDictionary::create()
{
    KTDictionary* dictionary = new KTDictionary();
    dictionary->autorelease();
    return dictionary;
}

// The other dictionary must not be null, as it is used without a check.
KTDictionary* KTDictionary::createWithDictionary(KTDictionary* other)
{
    KTObject* copied = other->copy();
    copied->autorelease();
    return static_cast<KTDictionary*>(copied);
}

KTDictionary* KTDictionary::createWithContentsOfFile(const char* fileName)
{
    KTDictionary* dictionary = createWithContentsOfFileThreadSafe(fileName);
    if (dictionary) {
        dictionary->autorelease();
    }
    return dictionary;
}

KTDictionary* KTDictionary::createWithContentsOfFileThreadSafe(const char* fileName)
{
    return KTFileSeam::shared()->createKTDictionaryWithContentsOfFile(fileName ? fileName : "");
}

KTDictionary* KTDictionary::createWithData(const char* data, unsigned int length)
{
    KTDictionary* dictionary = KTFileSeam::shared()->createKTDictionaryWithData(data, length);
    if (dictionary) {
        dictionary->autorelease();
    }
    return dictionary;
}

bool KTDictionary::writeToFile(const char* fullPath)
{
    return KTFileSeam::shared()->writeToFile(this, fullPath ? fullPath : "");
}

unsigned int KTDictionary::count() const
{
    return HASH_COUNT(elements);
}

// A dictionary of the other key kind, or one with no kind yet, gives null without searching,
// because the stored keys have a different form.
KTDictElement* KTDictionary::findElement(const std::string& key) const
{
    KTDictElement* element = nullptr;
    if (keyKind == kKeyKindText) {
        HASH_FIND(hh, elements, key.data(), static_cast<unsigned>(key.size()), element);
    }
    return element;
}

KTDictElement* KTDictionary::findElement(intptr_t key) const
{
    KTDictElement* element = nullptr;
    if (keyKind == kKeyKindInteger) {
        HASH_FIND(hh, elements, &key, static_cast<unsigned>(sizeof(key)), element);
    }
    return element;
}

// Returns the stored pointer without adding a reference; retain it if it must outlive its entry.
KTObject* KTDictionary::objectForKey(const std::string& key) const
{
    KTDictElement* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

KTObject* KTDictionary::objectForKey(intptr_t key) const
{
    KTDictElement* element = findElement(key);
    return element != nullptr ? element->object : nullptr;
}

const KTString* KTDictionary::stringValue(KTObject* object) const
{
    const KTString* text = dynamic_cast<const KTString*>(object);
    return text != nullptr ? text : KTString::create("");
}

const KTString* KTDictionary::valueForKey(const std::string& key) const
{
    return stringValue(objectForKey(key));
}

const KTString* KTDictionary::valueForKey(intptr_t key) const
{
    return stringValue(objectForKey(key));
}

void KTDictionary::insertElement(KTDictElement* element)
{
    element->object->retain();
    if (keyKind == kKeyKindText) {
        // The table keeps a pointer to the bytes of strKey, not a copy, so the key must not change
        // while the entry is in the table.
        HASH_ADD_KEYPTR(hh, elements, element->strKey.data(),
                        static_cast<unsigned>(element->strKey.size()), element);
    } else {
        HASH_ADD(hh, elements, intKey, static_cast<unsigned>(sizeof(element->intKey)), element);
    }
}

// The new value goes to the end of the order; the old one is kept alive until the swap is
// complete, since it may own the new value or the key.
void KTDictionary::replaceElement(KTDictElement* element, KTObject* object)
{
    KTObject* old = element->object;
    old->retain();
    // Built before the removal, which deletes the old entry and its key. With keys a, b, c, giving
    // a new value to a leaves the order b, c, a.
    KTDictElement* fresh = keyKind == kKeyKindText ? new KTDictElement(element->strKey, object)
                                                   : new KTDictElement(element->intKey, object);
    removeObjectForElememt(element);
    insertElement(fresh);
    old->release();
}

// A null object or empty key returns before the key kind is fixed, so such a call leaves a new
// dictionary open to either kind. Storing the object already held under the key changes neither
// its position nor its references.
void KTDictionary::setObject(KTObject* object, const std::string& key)
{
    if (object == nullptr || key.empty()) {
        return;
    }
    if (keyKind == kKeyKindNone) {
        keyKind = kKeyKindText;
    }
    if (keyKind != kKeyKindText) {
        return;
    }
    KTDictElement* element = findElement(key);
    if (element == nullptr) {
        insertElement(new KTDictElement(key, object));
    } else if (element->object != object) {
        replaceElement(element, object);
    }
}

void KTDictionary::setObject(KTObject* object, intptr_t key)
{
    if (object == nullptr) {
        return;
    }
    if (keyKind == kKeyKindNone) {
        keyKind = kKeyKindInteger;
    }
    if (keyKind != kKeyKindInteger) {
        return;
    }
    KTDictElement* element = findElement(key);
    if (element == nullptr) {
        insertElement(new KTDictElement(key, object));
    } else if (element->object != object) {
        replaceElement(element, object);
    }
}

void KTDictionary::removeObjectForKey(const std::string& key)
{
    removeObjectForElememt(findElement(key));
}

void KTDictionary::removeObjectForKey(intptr_t key)
{
    removeObjectForElememt(findElement(key));
}

// The entry is gone from the table before its value is released, so a destructor that
// reaches back into this dictionary finds it consistent.
void KTDictionary::removeObjectForElememt(KTDictElement* element)
{
    // Null is the normal result of a failed lookup, so removing an absent key does nothing.
    if (element == nullptr) {
        return;
    }
    HASH_DEL(elements, element);
    KTObject* object = element->object;
    delete element;
    object->release();
}

// Only string keys have an effect; other objects in the array are skipped, and the first null ends
// the loop.
void KTDictionary::removeObjectsForKeys(KTArray* keys)
{
    for (KTObject* key : *keys) {
        if (key == nullptr) {
            break;
        }
        if (const KTString* text = dynamic_cast<const KTString*>(key)) {
            removeObjectForKey(text->getCString());
        }
    }
}

void KTDictionary::removeAllObjects()
{
    // Reads the head again each time instead of following next, because releasing a value can run
    // a destructor that changes this table. Deleting the last entry sets the head to null, which
    // ends the loop.
    while (elements != nullptr) {
        removeObjectForElememt(elements);
    }
}

KTObject* KTDictionary::keyObject(const KTDictElement* element) const
{
    if (keyKind == kKeyKindText) {
        return KTString::create(element->strKey);
    }
    return KTInteger::create(static_cast<int>(element->intKey));
}

// An empty dictionary gives null rather than an empty array, so callers must check before
// iterating.
KTArray* KTDictionary::allKeys() const
{
    const unsigned int entries = count();
    if (entries == 0) {
        return nullptr;
    }
    KTArray* keys = KTArray::createWithCapacity(entries);
    for (KTDictElement* element = elements; element != nullptr; element = element->next()) {
        keys->addObject(keyObject(element));
    }
    return keys;
}

// Compares pointers, not contents. The result is null for an empty dictionary but an empty array
// when nothing matches.
KTArray* KTDictionary::allKeysForObject(KTObject* object) const
{
    if (count() == 0) {
        return nullptr;
    }
    KTArray* keys = KTArray::create();
    for (KTDictElement* element = elements; element != nullptr; element = element->next()) {
        if (element->object == object) {
            keys->addObject(keyObject(element));
        }
    }
    return keys;
}

// Builds an array of all keys, draws one and looks up its value, so the cost grows with the number
// of entries.
KTObject* KTDictionary::randomObject() const
{
    if (keyKind == kKeyKindNone || count() == 0) {
        return nullptr;
    }
    KTObject* key = allKeys()->randomObject();
    // The casts rely on keyObject, which makes a KTString for text keys and a KTInteger otherwise.
    if (keyKind == kKeyKindText) {
        return objectForKey(static_cast<KTString*>(key)->getCString());
    }
    return objectForKey(static_cast<intptr_t>(static_cast<KTInteger*>(key)->getValue()));
}

// Copies each value as well as the table, in the same order. The result is not autoreleased, so
// the caller owns it.
KTObject* KTDictionary::copyWithZone(KTZone*)
{
    KTDictionary* copied = new KTDictionary();
    // Copied explicitly so that the copy of an emptied dictionary still accepts only the same kind
    // of key.
    copied->keyKind = keyKind;
    for (KTDictElement* element = elements; element != nullptr; element = element->next()) {
        KTObject* value = element->object->copy();
        // A value that cannot be copied is left out rather than stored as null.
        if (value == nullptr) {
            continue;
        }
        if (keyKind == kKeyKindText) {
            copied->setObject(value, element->strKey);
        } else {
            copied->setObject(value, element->intKey);
        }
        // setObject took its own reference, so this gives up the one from copy and leaves the new
        // dictionary as the holder.
        value->release();
    }
    return copied;
}

void KTDictionary::acceptVisitor(KTDataVisitor& visitor)
{
    // The static type of this selects the dictionary overload of visit.
    visitor.visit(this);
}

} // namespace kite
