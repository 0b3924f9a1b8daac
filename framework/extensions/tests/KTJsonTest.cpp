/*
 * Checks how JSON text turns into engine objects and how the dictionary helpers dump, search and
 * fetch them. Scalars come back as strings, objects and arrays as engine containers, and text that
 * does not parse as a bare KTObject, so the tests tell results apart by casting or by exact type.
 * The fetching test feeds made-up answers straight into a request object and looks at what the
 * callback receives.
 */
#include "framework/extensions/KTJson.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "framework/core/KTData.h"
#include "framework/extensions/KTDictionaryExtensions.h"

#include <gtest/gtest.h>

#include <string>

namespace qvutil {
namespace {

using kite::KTArray;
using kite::KTDictionary;
using kite::KTObject;
using kite::KTString;

class KTJsonTest : public ::testing::Test {
protected:
    // The tests do not release what the parser and the create calls hand them; popping the pool
    // lets go of it after each test.
    void TearDown() override { kite::KTPoolManager::sharedPoolManager()->pop(); }
};

// A value of another type gives a marker text, so a failed comparison shows what went wrong
// instead of crashing. Casting null gives null, so a missing entry ends in the same marker.
std::string textOf(KTObject* object)
{
    auto* string = dynamic_cast<KTString*>(object);
    return string != nullptr ? string->getCString() : "<not a string>";
}

TEST_F(KTJsonTest, ScalarsBecomeStrings)
{
    // Fractions are rounded to whole numbers: 3.7 gives 4, and -0.4 gives 0 but keeps its sign.
    // 3000000000 is above 2147483647, the largest signed 32-bit value, and must still come out
    // whole.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"42", "42"},   {"-7", "-7"},         {"3.7", "4"},          {"true", "true"},
        {"false", "false"}, {"\"x\"", "x"},   {"3000000000", "3000000000"}, {"-0.4", "-0"},
        {"/* note */ 5", "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, textOf(KTJson::parseJson(c.json))) << c.json;
    }
}

TEST_F(KTJsonTest, ContainersKeepOrderAndNestedValues)
{
    // The text names b before a, yet allKeys is expected to list a first, so key order does not
    // follow the text. The array does keep its order.
    auto* root = dynamic_cast<KTDictionary*>(KTJson::parseJson(R"({"b": 1, "a": [true, "x", null]})"));
    ASSERT_NE(nullptr, root);
    KTArray* keys = root->allKeys();
    ASSERT_EQ(2u, keys->count());
    EXPECT_EQ("a", textOf(keys->objectAtIndex(0)));
    EXPECT_EQ("b", textOf(keys->objectAtIndex(1)));
    auto* list = dynamic_cast<KTArray*>(root->objectForKey("a"));
    ASSERT_NE(nullptr, list);
    // The null has no engine form and is left out.
    ASSERT_EQ(2u, list->count());
    EXPECT_EQ("true", textOf(list->objectAtIndex(0)));
    EXPECT_EQ("x", textOf(list->objectAtIndex(1)));
    EXPECT_EQ("1", textOf(root->objectForKey("b")));

    // An empty container must still be a container and not the plain object that stands for
    // unreadable text.
    auto* emptyArray = dynamic_cast<KTArray*>(KTJson::parseJson("[]"));
    ASSERT_NE(nullptr, emptyArray);
    EXPECT_EQ(0u, emptyArray->count());
    auto* emptyObject = dynamic_cast<KTDictionary*>(KTJson::parseJson("{}"));
    ASSERT_NE(nullptr, emptyObject);
    EXPECT_EQ(0u, emptyObject->count());
}

TEST_F(KTJsonTest, TextThatIsNotJsonGivesAnEmptyPlainObject)
{
    // The brackets are not closed either, so this text is invalid at any depth; what counts is
    // that the parser comes back from 5000 levels with the usual answer.
    std::string deep(5000, '[');
    for (const std::string& text : {std::string("{"), std::string("nul"), std::string("null"), deep}) {
        KTObject* object = KTJson::parseJson(text.c_str(), text.size());
        ASSERT_NE(nullptr, object) << text;
        // typeid compares the exact type. A cast to KTObject would prove nothing, since strings
        // and containers derive from it too.
        EXPECT_EQ(typeid(KTObject), typeid(*object)) << text.substr(0, 10);
    }
    // The plain object is wrapped under the key root, so the caller gets a dictionary even for
    // text that is not JSON.
    KTDictionary* wrapped = KTDictionaryExtensions::dictionaryFromJSONString("oops");
    ASSERT_NE(nullptr, wrapped->objectForKey("root"));
    EXPECT_EQ(typeid(KTObject), typeid(*wrapped->objectForKey("root")));
}

TEST_F(KTJsonTest, DictionaryDump)
{
    KTDictionary* dictionary = KTDictionary::create();
    EXPECT_EQ("", KTDictionaryExtensions::dictionaryToString(dictionary));
    dictionary->setObject(KTString::create("1"), "a");
    KTArray* list = KTArray::create();
    list->addObject(KTString::create("x"));
    dictionary->setObject(list, "b");
    KTDictionary* inner = KTDictionary::create();
    inner->setObject(kite::KTInteger::create(5), "n");
    dictionary->setObject(inner, "c");
    // Entries of a nested container are indented by one tab, and array elements have no key line.
    // An object that is neither string nor container shows its class name, so the 5 in the
    // KTInteger does not appear.
    EXPECT_EQ("Key: a\nValue: 1\nKey: b\nValue: Array\n\tValue: x\nKey: c\nValue: Dictionary\n\tKey: n\n"
              "\tValue: kite::KTInteger\n",
              KTDictionaryExtensions::dictionaryToString(dictionary));
}

TEST_F(KTJsonTest, RecursiveSearchLooksThroughEveryBranch)
{
    // The value z sits in the second array element, so the search must go on after a branch
    // without a hit, and it must enter dictionaries inside arrays.
    auto* root = dynamic_cast<KTDictionary*>(
        KTJson::parseJson(R"({"a": {"x": "1"}, "b": [{"y": "2"}, {"z": "3"}], "top": "0"})"));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("0", textOf(KTDictionaryExtensions::recursiveObjectForKey(root, "top")));
    EXPECT_EQ("1", textOf(KTDictionaryExtensions::recursiveObjectForKey(root, "x")));
    EXPECT_EQ("2", textOf(KTDictionaryExtensions::recursiveObjectForKey(root, "y")));
    EXPECT_EQ("3", textOf(KTDictionaryExtensions::recursiveObjectForKey(root, "z")));
    EXPECT_EQ(nullptr, KTDictionaryExtensions::recursiveObjectForKey(root, "w"));
}

// Counts its calls and keeps the last argument if it is a dictionary; null or another type leaves
// received null. The pointer is not retained here, so it must be read while something else still
// holds the dictionary.
class Receiver : public KTObject
{
public:
    void onDictionary(KTObject* object)
    {
        ++calls;
        received = dynamic_cast<KTDictionary*>(object);
    }
    int calls = 0;
    KTDictionary* received = nullptr;
};

TEST_F(KTJsonTest, FetchedPropertyListReachesTheTarget)
{
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>interstitial</key><string>3</string></dict></plist>)";
    // The callback must come exactly once in each case, failures included, but it carries a
    // dictionary just for the first. The second case has a readable body, so there the status
    // alone decides.
    const struct {
        int status;
        std::string body;
        bool dictionary;
    } cases[] = {
        {200, plist, true},
        {404, plist, false},
        {200, "", false},
    };
    for (const auto& c : cases) {
        Receiver* receiver = new Receiver();
        auto* request = new KTDictionaryExtensions();
        request->setSuccessCallback(receiver, static_cast<kite::SEL_CallFuncO>(&Receiver::onDictionary));
        request->retain();  // what requestData holds until the answer
        KTData* body = KTData::create(c.body.size(), const_cast<char*>(c.body.data()), true);
        request->onResponse(c.status, body);
        EXPECT_EQ(1, receiver->calls);
        EXPECT_EQ(c.dictionary, receiver->received != nullptr) << c.status << " " << c.body;
        if (c.dictionary) {
            EXPECT_EQ("3", textOf(receiver->received->objectForKey("interstitial")));
            EXPECT_EQ(c.body.size(), request->getDataSize());
        } else {
            // After a failure the request holds no data, even when the answer had a full body as
            // with 404.
            EXPECT_EQ(nullptr, request->getDataPointer());
            EXPECT_EQ(0u, request->getDataSize());
        }
        // Gives back the reference from new. The one from retain stands for the running request
        // and ends with the answer.
        request->release();
        receiver->release();
    }
}

} // namespace
} // namespace qvutil
