/*
 * Declares a value that holds one of several kinds of data, with a type tag telling which union
 * member is current. A caller makes one through a static factory, asks getType, and then calls the
 * getter of the same kind. The getters don't check the tag, so that order is what keeps a read
 * valid. Factories and getters share names and differ by their parameters.
 */
#ifndef KITE_SCRIPT_KTLUAVALUE_H
#define KITE_SCRIPT_KTLUAVALUE_H

#include <list>
#include <map>
#include <string>

namespace kite {

class KTObject;
class KTLuaValue;

// Dictionaries and arrays hold further values, so a table can contain other tables.
typedef std::map<std::string, KTLuaValue> KTLuaValueDict;
typedef std::list<KTLuaValue> KTLuaValueArray;

enum KTLuaValueType {
    KTLuaValueTypeInt = 0,
    KTLuaValueTypeFloat = 1,
    KTLuaValueTypeBoolean = 2,
    KTLuaValueTypeString = 3,
    KTLuaValueTypeDict = 4,
    KTLuaValueTypeArray = 5,
    KTLuaValueTypeKTObject = 6,
};

// A tagged value handed to scripts; strings, tables and the object's type name are owned,
// the object is retained.
class KTLuaValue {
public:
    static KTLuaValue intValue(int value);
    static KTLuaValue floatValue(float value);
    static KTLuaValue booleanValue(bool value);
    static KTLuaValue stringValue(const char* value);
    static KTLuaValue stringValue(const std::string& value);
    static KTLuaValue dictValue(const KTLuaValueDict& value);
    static KTLuaValue arrayValue(const KTLuaValueArray& value);
    static KTLuaValue ktobjectValue(KTObject* object, const char* typeName);
    static KTLuaValue ktobjectValue(KTObject* object, const std::string& typeName);

    KTLuaValue();
    KTLuaValue(const KTLuaValue& other);
    KTLuaValue& operator=(const KTLuaValue& other);
    ~KTLuaValue();

    KTLuaValueType getType() const { return type; }
    // Needs the KTObject tag; with other tags the pointer is null.
    const std::string& getKTObjectTypename() const { return *ktobjectTypename; }

    int intValue() const { return field.intValue; }
    float floatValue() const { return field.floatValue; }
    bool booleanValue() const { return field.booleanValue; }
    const std::string& stringValue() const { return *field.stringValue; }
    const KTLuaValueDict& dictValue() const { return *field.dictValue; }
    const KTLuaValueArray& arrayValue() const { return *field.arrayValue; }
    KTObject* ktobjectValue() const { return field.ktobjectValue; }

private:
    void copy(const KTLuaValue& other);
    void clear();

    KTLuaValueType type;
    // The union holds plain members and pointers and frees nothing by itself, which is why clear
    // has to go by the tag.
    union {
        int intValue;
        float floatValue;
        bool booleanValue;
        std::string* stringValue;
        KTLuaValueDict* dictValue;
        KTLuaValueArray* arrayValue;
        KTObject* ktobjectValue;
    } field;
    std::string* ktobjectTypename;
};

} // namespace kite

#endif
