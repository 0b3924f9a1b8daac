/*
 * Pins down the dictionary's rules on order, ownership and key kind. Entries are walked in
 * insertion order, values are retained while stored, and the first key set decides whether the
 * dictionary takes text or integer keys from then on. The tests read ownership from retainCount()
 * and from the destroyed list, which records the names of RecordingObjects in the order they die.
 * Objects from make() carry a reference the test must release itself, while those from create()
 * are left to the pool.
 */
#include "engine/base/KTDictionary.h"

#include <gtest/gtest.h>

#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

class DictionaryTest : public PoolTest {
protected:
    // Text keys (or integer keys, as text) in iteration order: "j k".
    static std::string keysOf(KTDictionary* dictionary)
    {
        std::string keys;
        for (KTDictElement* e = dictionary->firstElement(); e != nullptr; e = e->next()) {
            // The key kind has to be checked first, because it decides which of the two getters
            // holds the key.
            const std::string key = dictionary->getKeyKind() == KTDictionary::kKeyKindText
                                        ? e->getStrKey()
                                        : std::to_string(e->getIntKey());
            // The space is added only once there is text before it, so no leading blank appears.
            keys += (keys.empty() ? "" : " ") + key;
        }
        return keys;
    }
};

TEST_F(DictionaryTest, ReplacingAValueMovesTheKeyToTheEnd)
{
    KTDictionary* dictionary = KTDictionary::create();
    RecordingObject* a = make("a");
    RecordingObject* b = make("b");
    RecordingObject* c = make("c");
    dictionary->setObject(a, "k");
    dictionary->setObject(b, "j");
    // One reference from make() and one from the dictionary.
    EXPECT_EQ(a->retainCount(), 2u);
    dictionary->setObject(c, "k");
    // The key k was set first but now comes last: replacing removes the old entry and appends a
    // new one.
    EXPECT_EQ(keysOf(dictionary), "j k");
    EXPECT_EQ(dictionary->objectForKey("k"), c);
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_EQ(a->retainCount(), 1u);

    dictionary->setObject(c, "k");
    // Setting the value already stored must not gain or lose a reference.
    EXPECT_EQ(c->retainCount(), 2u);
    EXPECT_EQ(keysOf(dictionary), "j k");

    a->release();
    b->release();
    c->release();
    KTPoolManager::sharedPoolManager()->pop();
    // a dies at its own release, as the dictionary had let it go. Popping the pool then frees the
    // dictionary, which releases b under j and c under k, in entry order.
    EXPECT_EQ(joined(destroyed), "a b c");
}

// The old value may hold the only other reference to the new one.
TEST_F(DictionaryTest, ReplacingWithAValueTheOldOneOwnsIsSafe)
{
    KTDictionary* dictionary = KTDictionary::create();
    KTDictionary* inner = new KTDictionary();
    RecordingObject* child = make("child");
    inner->setObject(child, "c");
    // From here inner alone keeps child alive, and after inner->release() below the dictionary
    // alone keeps inner alive.
    child->release();
    dictionary->setObject(inner, "k");
    inner->release();

    // Replacing inner destroys it, and inner releases child. The dictionary must therefore retain
    // the new value before releasing the old one, or it would store a dead object.
    dictionary->setObject(child, "k");
    EXPECT_EQ(dictionary->objectForKey("k"), child);
    EXPECT_EQ(child->retainCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(DictionaryTest, KeyKindIsFixedByTheFirstSetAndKeptWhenEmptied)
{
    KTDictionary* dictionary = KTDictionary::create();
    EXPECT_EQ(dictionary->getKeyKind(), KTDictionary::kKeyKindNone);
    // While no key kind is set, lookups by either kind answer null and removal does nothing.
    EXPECT_EQ(dictionary->objectForKey("x"), nullptr);
    EXPECT_EQ(dictionary->objectForKey(1), nullptr);
    dictionary->removeObjectForKey("x");
    EXPECT_EQ(dictionary->randomObject(), nullptr);

    RecordingObject* value = make("v");
    dictionary->setObject(value, 7);
    dictionary->setObject(value, 9);
    EXPECT_EQ(dictionary->getKeyKind(), KTDictionary::kKeyKindInteger);
    dictionary->removeObjectForKey(7);
    dictionary->removeAllObjects();
    // Emptying the dictionary drops the entries but not the key kind.
    EXPECT_EQ(dictionary->count(), 0u);
    EXPECT_EQ(dictionary->getKeyKind(), KTDictionary::kKeyKindInteger);

    // A text key on an integer-keyed dictionary is refused.
    dictionary->setObject(value, "x");
    EXPECT_EQ(dictionary->count(), 0u);
    // Only the reference from make() is left: both removals gave theirs back, and the refused set
    // took none.
    EXPECT_EQ(value->retainCount(), 1u);
    value->release();
}

TEST_F(DictionaryTest, IntegerKeys)
{
    KTDictionary* dictionary = KTDictionary::create();
    const intptr_t keys[] = {30, -4, 0, 12};
    for (intptr_t key : keys) {
        // Each value is twice its key, so a lookup shows it found the right entry: key -4 must
        // give -8.
        dictionary->setObject(KTInteger::create(static_cast<int>(key) * 2), key);
    }
    // Insertion order, not numeric order; negative numbers and zero are ordinary keys.
    EXPECT_EQ(keysOf(dictionary), "30 -4 0 12");
    EXPECT_EQ(static_cast<KTInteger*>(dictionary->objectForKey(-4))->getValue(), -8);
    EXPECT_EQ(dictionary->objectForKey(5), nullptr);
    KTArray* allKeys = dictionary->allKeys();
    ASSERT_EQ(allKeys->count(), 4u);
    // Integer keys are listed as KTInteger objects, in the same order as the walk.
    EXPECT_EQ(static_cast<KTInteger*>(allKeys->objectAtIndex(1))->getValue(), -4);
    dictionary->removeObjectForKey(0);
    EXPECT_EQ(keysOf(dictionary), "30 -4 12");
}

TEST_F(DictionaryTest, LongKeysWithTheSameTailStayApart)
{
    // The keys are 301 characters long and differ only in the first one, so cutting keys short or
    // comparing only their ends would mix them up.
    const std::string tail(300, 'z');
    const std::string first = "a" + tail;
    const std::string second = "b" + tail;
    KTDictionary* dictionary = KTDictionary::create();
    dictionary->setObject(KTString::create("one"), first);
    dictionary->setObject(KTString::create("two"), second);
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_STREQ(dictionary->valueForKey(first)->getCString(), "one");
    EXPECT_STREQ(dictionary->valueForKey(second)->getCString(), "two");
    // The shared tail alone is not a key, so a partial match must not count.
    EXPECT_EQ(dictionary->objectForKey(tail), nullptr);
    KTArray* keys = dictionary->allKeys();
    EXPECT_EQ(static_cast<KTString*>(keys->objectAtIndex(0))->getString(), first);
}

TEST_F(DictionaryTest, ValueForKeyGivesEmptyTextForAbsentOrOtherValues)
{
    KTDictionary* dictionary = KTDictionary::create();
    dictionary->setObject(KTInteger::create(3), "number");
    dictionary->setObject(KTString::create("12"), "text");
    EXPECT_EQ(dictionary->valueForKey("text")->intValue(), 12);
    // One key holds a value that is not text and the other is absent. Both give an empty string
    // object, not null, so callers can use the result without a null check.
    for (const char* key : {"number", "missing"}) {
        const KTString* value = dictionary->valueForKey(key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->length(), 0u);
        EXPECT_EQ(value->intValue(), 0);
        EXPECT_FALSE(value->boolValue());
    }
}

TEST_F(DictionaryTest, KeysListing)
{
    KTDictionary* dictionary = KTDictionary::create();
    // An empty dictionary answers null, not an empty array, so callers must check before using the
    // list.
    EXPECT_EQ(dictionary->allKeys(), nullptr);
    EXPECT_EQ(dictionary->allKeysForObject(dictionary), nullptr);
    KTString* shared = KTString::create("s");
    dictionary->setObject(shared, "b");
    dictionary->setObject(KTString::create("t"), "a");
    dictionary->setObject(shared, "c");

    KTArray* keys = dictionary->allKeys();
    // The array is sized for exactly the number of keys.
    EXPECT_EQ(keys->capacity(), 3u);
    ASSERT_EQ(keys->count(), 3u);
    EXPECT_STREQ(static_cast<KTString*>(keys->objectAtIndex(0))->getCString(), "b");
    EXPECT_STREQ(static_cast<KTString*>(keys->objectAtIndex(1))->getCString(), "a");

    KTArray* sharedKeys = dictionary->allKeysForObject(shared);
    // The shared value stands under b and c, listed in insertion order, so index 1 is c.
    ASSERT_EQ(sharedKeys->count(), 2u);
    EXPECT_STREQ(static_cast<KTString*>(sharedKeys->objectAtIndex(1))->getCString(), "c");
    // When the dictionary has entries but none holds the value, the answer is an empty array,
    // unlike the null for an empty dictionary.
    EXPECT_EQ(dictionary->allKeysForObject(keys)->count(), 0u);
}

TEST_F(DictionaryTest, RemovalsReleaseInInsertionOrder)
{
    // Created with new so that release() below destroys it at once, without waiting for the pool.
    KTDictionary* dictionary = new KTDictionary();
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        RecordingObject* object = make(name);
        dictionary->setObject(object, name);
        // Leaves the dictionary as sole owner, so removing an entry destroys its object and
        // records the name.
        object->release();
    }
    KTArray* keys = KTArray::create();
    keys->addObject(KTString::create("D"));
    // An integer among the keys of a text-keyed dictionary is skipped and does not stop the rest:
    // B after it is still removed.
    keys->addObject(KTInteger::create(1));
    keys->addObject(KTString::create("B"));
    dictionary->removeObjectsForKeys(keys);
    // Follows the order of the key list, not that of the dictionary, where B comes before D.
    EXPECT_EQ(joined(destroyed), "D B");
    EXPECT_EQ(keysOf(dictionary), "A C E");

    // A walk may remove the entry it stands on.
    for (KTDictElement* e = dictionary->firstElement(); e != nullptr;) {
        // Read before the removal, because e can no longer be used to move on once its entry is
        // gone.
        KTDictElement* next = e->next();
        if (std::string(e->getStrKey()) == "C") {
            dictionary->removeObjectForElememt(e);
        }
        e = next;
    }
    // Null is accepted and changes nothing.
    dictionary->removeObjectForElememt(nullptr);
    EXPECT_EQ(keysOf(dictionary), "A E");
    dictionary->release();
    EXPECT_EQ(joined(destroyed), "D B C A E");
}

TEST_F(DictionaryTest, CopyHoldsCopiesUnderTheSameKeysInOrder)
{
    KTDictionary* dictionary = KTDictionary::create();
    dictionary->setObject(KTString::create("1"), "z");
    dictionary->setObject(KTString::create("2"), "y");
    dictionary->setObject(new KTObject(), "plain");
    // Drops the reference from new, leaving the dictionary as the only owner.
    dictionary->objectForKey("plain")->release();

    KTDictionary* copied = KTDictionary::createWithDictionary(dictionary);
    // The value under plain cannot be copied, so its key is left out of the copy.
    EXPECT_EQ(keysOf(copied), "z y");
    EXPECT_NE(copied->objectForKey("z"), dictionary->objectForKey("z"));
    EXPECT_TRUE(copied->objectForKey("z")->isEqual(dictionary->objectForKey("z")));
    // The copied dictionary is the only holder; a count of 2 would mean the reference made by
    // copying was never given back.
    EXPECT_EQ(copied->objectForKey("z")->retainCount(), 1u);

    KTDictionary* emptyText = KTDictionary::create();
    emptyText->setObject(KTString::create("x"), "x");
    // Leaves a dictionary with no entries but with its text key kind set, which the copy must
    // carry over.
    emptyText->removeAllObjects();
    KTObject* emptyCopy = emptyText->copy();
    EXPECT_EQ(static_cast<KTDictionary*>(emptyCopy)->getKeyKind(), KTDictionary::kKeyKindText);
    // copy() hands its reference to the caller, so the test releases it.
    emptyCopy->release();
}

TEST_F(DictionaryTest, RandomObjectIsAValue)
{
    KTDictionary* dictionary = KTDictionary::create();
    KTString* only = KTString::create("only");
    dictionary->setObject(only, 5);
    // With a single entry the pick is certain, so it can be compared exactly.
    EXPECT_EQ(dictionary->randomObject(), only);
    dictionary->setObject(KTString::create("other"), 6);
    KTObject* picked = dictionary->randomObject();
    EXPECT_TRUE(picked == only || picked == dictionary->objectForKey(6));
}

} // namespace
} // namespace test
} // namespace kite
