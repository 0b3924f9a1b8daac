/*
 * Declares a visitor interface for the engine's value and container types, and a printer built on
 * it. A visitor must supply visitObject and can override just the typed overloads it cares about.
 * The printer overrides them all and carries its indentation and collected text between calls.
 */
#ifndef KITE_BASE_KTDATAVISITOR_H
#define KITE_BASE_KTDATAVISITOR_H

#include <string>

namespace kite {

class KTObject;
class KTBool;
class KTInteger;
class KTFloat;
class KTDouble;
class KTString;
class KTArray;
class KTDictionary;
class KTSet;

// Double dispatch over the value and container classes; every visit defaults to visitObject.
class KTDataVisitor {
public:
    virtual ~KTDataVisitor() = default;

    virtual void visitObject(const KTObject* object) = 0;
    // Overriding some of these overloads hides the rest for calls made through the subclass type;
    // calls through a KTDataVisitor reference still reach them all.
    virtual void visit(const KTBool* value);
    virtual void visit(const KTInteger* value);
    virtual void visit(const KTFloat* value);
    virtual void visit(const KTDouble* value);
    virtual void visit(const KTString* value);
    virtual void visit(const KTArray* value);
    virtual void visit(const KTDictionary* value);
    virtual void visit(const KTSet* value);
};

// Dumps values and nested containers as indented text.
class KTPrettyPrinter : public KTDataVisitor {
public:
    explicit KTPrettyPrinter(int indentLevel = 0);

    // Empties the collected text but keeps the indent level.
    void clear();
    std::string getResult() const;
    void setIndentLevel(int indentLevel);

    void visitObject(const KTObject* object) override;
    void visit(const KTBool* value) override;
    void visit(const KTInteger* value) override;
    void visit(const KTFloat* value) override;
    void visit(const KTDouble* value) override;
    void visit(const KTString* value) override;
    void visit(const KTArray* value) override;
    void visit(const KTDictionary* value) override;
    void visit(const KTSet* value) override;

private:
    void openBlock(const char* tag);
    void closeBlock(const char* tag);
    void appendMember(bool first, const std::string& label, KTObject* member);

    int indentLevel;
    // Holds indentLevel tabs; setIndentLevel updates both together.
    std::string indentText;
    std::string result;
};

} // namespace kite

#endif
