/*
 * Checks the text that KTPrettyPrinter builds when objects accept it as a visitor, and the
 * fallback behaviour of the KTDataVisitor base. An object passes itself to the visitor through
 * acceptVisitor(), and the printer gathers text until getResult() is read. Whole strings are
 * compared, so a change in tabs, newlines or entry order fails a test.
 */
#include "engine/base/KTDataVisitor.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTBool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTFloat.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTString.h"
#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

using DataVisitorTest = PoolTest;

// Uses a new printer for each call, so results do not run together; indentLevel is the depth at
// which printing starts.
std::string dump(KTObject* object, int indentLevel = 0)
{
    KTPrettyPrinter printer(indentLevel);
    object->acceptVisitor(printer);
    return printer.getResult();
}

TEST_F(DataVisitorTest, PrintsValues)
{
    EXPECT_EQ(dump(KTBool::create(true)), "true");
    EXPECT_EQ(dump(KTBool::create(false)), "false");
    EXPECT_EQ(dump(KTInteger::create(-12)), "-12");
    // Floats and doubles print with six decimals, as %f does.
    EXPECT_EQ(dump(KTFloat::create(1.5f)), "1.500000");
    EXPECT_EQ(dump(KTDouble::create(0.25)), "0.250000");
    EXPECT_EQ(dump(KTString::create("text")), "text");
    // Created with new and not autoreleased, so it is released by hand below. A plain object has
    // no value to show and prints its address.
    KTObject* plain = new KTObject();
    char address[32];
    snprintf(address, sizeof(address), "%p", static_cast<void*>(plain));
    EXPECT_EQ(dump(plain), address);
    plain->release();
}

TEST_F(DataVisitorTest, PrintsNestedContainersIndented)
{
    KTDictionary* inner = KTDictionary::create();
    inner->setObject(KTInteger::create(1), "one");
    inner->setObject(KTString::create("x"), "name");
    KTArray* array = KTArray::create();
    array->addObject(KTBool::create(true));
    array->addObject(inner);
    array->addObject(KTArray::create());
    KTDictionary* outer = KTDictionary::create();
    outer->setObject(array, "list");
    outer->setObject(KTDouble::create(2.0), "d");

    // A nested container begins on a new line, one tab deeper than its parent. Array entries carry
    // a two-digit index, dictionary entries their key in insertion order, and an empty array
    // leaves one blank line between its tags.
    EXPECT_EQ(dump(outer),
              "\n<dict>\n"
              "\tlist: \n"
              "\t<array>\n"
              "\t\t00: true\n"
              "\t\t01: \n"
              "\t\t<dict>\n"
              "\t\t\tone: 1\n"
              "\t\t\tname: x\n"
              "\t\t</dict>\n"
              "\t\t02: \n"
              "\t\t<array>\n"
              "\n"
              "\t\t</array>\n"
              "\t</array>\n"
              "\td: 2.000000\n"
              "</dict>");

    KTDictionary* integerKeys = KTDictionary::create();
    integerKeys->setObject(KTInteger::create(9), 3);
    // Starting at level 1 puts one tab before the tags and two before the entry. The integer key 3
    // is not shown: the text before the colon is empty.
    EXPECT_EQ(dump(integerKeys, 1), "\n\t<dict>\n\t\t: 9\n\t</dict>");
}

TEST_F(DataVisitorTest, PrintsSetMembersInAddressOrder)
{
    KTString* first = KTString::create("p");
    KTString* second = KTString::create("q");
    // Makes first the lower address, since allocation order is not guaranteed. std::less gives a
    // total order even for unrelated pointers, which a plain < does not promise.
    if (std::less<KTObject*>()(second, first)) {
        std::swap(first, second);
    }
    KTSet* set = KTSet::create();
    // Added in reverse, so printing in insertion order would fail.
    set->addObject(second);
    set->addObject(first);
    EXPECT_EQ(dump(set), "\n<set>\n\t" + first->getString() + "\n\t" + second->getString() + "\n</set>");
}

TEST_F(DataVisitorTest, PrinterClearsAndRestarts)
{
    KTPrettyPrinter printer;
    KTString::create("a")->acceptVisitor(printer);
    printer.clear();
    // Without the clear() above, the result would still hold the "a" from the first visit.
    KTString::create("b")->acceptVisitor(printer);
    EXPECT_EQ(printer.getResult(), "b");
}

// Every visit falls back on visitObject unless a visitor overrides it.
TEST_F(DataVisitorTest, DefaultVisitsReachVisitObject)
{
    struct Counter : KTDataVisitor {
        void visitObject(const KTObject*) override { ++visits; }
        int visits = 0;
    } counter;
    // One object of each kind; the containers are empty, so no members could add to the count of
    // 8.
    KTObject* objects[] = {KTBool::create(true), KTInteger::create(1), KTFloat::create(1),
                           KTDouble::create(1),  KTString::create(""), KTArray::create(),
                           KTDictionary::create(), KTSet::create()};
    for (KTObject* object : objects) {
        object->acceptVisitor(counter);
    }
    EXPECT_EQ(counter.visits, 8);
}

} // namespace
} // namespace test
} // namespace kite
