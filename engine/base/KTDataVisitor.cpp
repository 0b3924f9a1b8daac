/*
 * Turns a tree of engine values into text through double dispatch: an object's acceptVisitor calls
 * the visit overload for its type. The base overloads all end in visitObject, and the printer
 * replaces them with its own formatting. Containers open a tagged block, print each member through
 * a nested printer at the current depth, then close the block. Text gathers in result until clear
 * is called, so reusing a printer appends to the earlier output.
 */
#include "engine/base/KTDataVisitor.h"

#include <cstdio>

#include "engine/base/KTArray.h"
#include "engine/base/KTBool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDouble.h"
#include "engine/base/KTFloat.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTString.h"

namespace kite {

// The defaults are defined here because converting to KTObject needs the full class definitions,
// which the header only forward-declares.
void KTDataVisitor::visit(const KTBool* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTInteger* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTFloat* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTDouble* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTString* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTArray* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTDictionary* value)
{
    visitObject(value);
}

void KTDataVisitor::visit(const KTSet* value)
{
    visitObject(value);
}

namespace {

// Measures first, then writes into a string of that size. The extra one in the second call covers
// the terminating null, without which the last character would be cut off. A failed measurement
// gives an empty string.
template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    const int size = snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    snprintf(&text[0], text.size() + 1, pattern, args...);
    return text;
}

} // namespace

KTPrettyPrinter::KTPrettyPrinter(int level) : indentLevel(0)
{
    setIndentLevel(level);
}

void KTPrettyPrinter::clear()
{
    result.clear();
}

std::string KTPrettyPrinter::getResult() const
{
    return result;
}

// A negative level is stored as given but indents by no tabs.
void KTPrettyPrinter::setIndentLevel(int level)
{
    indentLevel = level;
    indentText.assign(static_cast<size_t>(level > 0 ? level : 0), '\t');
}

// Fallback for types without their own overload: prints the address, so such output can differ
// between runs.
void KTPrettyPrinter::visitObject(const KTObject* object)
{
    result += format("%p", static_cast<const void*>(object));
}

void KTPrettyPrinter::visit(const KTBool* value)
{
    result += value->getValue() ? "true" : "false";
}

void KTPrettyPrinter::visit(const KTInteger* value)
{
    result += format("%d", value->getValue());
}

void KTPrettyPrinter::visit(const KTFloat* value)
{
    result += format("%f", static_cast<double>(value->getValue()));
}

void KTPrettyPrinter::visit(const KTDouble* value)
{
    result += format("%lf", value->getValue());
}

void KTPrettyPrinter::visit(const KTString* value)
{
    result += value->getString();
}

// The tag uses the old indent and the members the deeper one; closeBlock steps back before
// writing, so both tags line up.
void KTPrettyPrinter::openBlock(const char* tag)
{
    result += "\n" + indentText + "<" + tag + ">\n";
    setIndentLevel(indentLevel + 1);
}

void KTPrettyPrinter::closeBlock(const char* tag)
{
    setIndentLevel(indentLevel - 1);
    result += "\n" + indentText + "</" + tag + ">";
}

// The fresh printer starts at this depth, so a nested container indents its own tags correctly.
// The line break goes before every member but the first, since openBlock already ended its line.
void KTPrettyPrinter::appendMember(bool first, const std::string& label, KTObject* member)
{
    if (!first) {
        result += "\n";
    }
    KTPrettyPrinter memberPrinter(indentLevel);
    member->acceptVisitor(memberPrinter);
    result += label + memberPrinter.getResult();
}

void KTPrettyPrinter::visit(const KTArray* value)
{
    openBlock("array");
    unsigned int index = 0;
    for (KTObject* element : *value) {
        if (element == nullptr) {
            break;
        }
        // The label is padded to two digits: at depth one, index 3 gives a tab and "03: ".
        appendMember(index == 0, format("%s%02u: ", indentText.c_str(), index), element);
        ++index;
    }
    closeBlock("array");
}

void KTPrettyPrinter::visit(const KTDictionary* value)
{
    openBlock("dict");
    for (KTDictElement* element = value->firstElement(); element != nullptr;
         element = element->next()) {
        appendMember(element == value->firstElement(),
                     format("%s%s: ", indentText.c_str(), element->getStrKey()),
                     element->getObject());
    }
    closeBlock("dict");
}

void KTPrettyPrinter::visit(const KTSet* value)
{
    openBlock("set");
    for (KTSetIterator it = value->begin(); it != value->end(); ++it) {
        appendMember(it == value->begin(), indentText, *it);
    }
    closeBlock("set");
}

} // namespace kite
