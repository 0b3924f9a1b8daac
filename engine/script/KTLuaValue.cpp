/*
 * Builds, copies and frees values that carry one of several kinds of data behind a type tag. The
 * static factories start from a default value, the integer 0, then set the tag and the matching
 * union member. Strings, dictionaries, arrays and type names are copied onto the heap, whereas an
 * object is shared by raising its reference count. Copying goes through copy and freeing through
 * clear, so these two must handle the same set of owning tags.
 */
#include "engine/script/KTLuaValue.h"

#include "engine/base/KTObject.h"

namespace kite {

KTLuaValue KTLuaValue::intValue(int value)
{
    // The default constructor already sets the integer tag, so the number is all that is left to
    // write.
    KTLuaValue result;
    result.field.intValue = value;
    return result;
}

KTLuaValue KTLuaValue::floatValue(float value)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeFloat;
    result.field.floatValue = value;
    return result;
}

KTLuaValue KTLuaValue::booleanValue(bool value)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeBoolean;
    result.field.booleanValue = value;
    return result;
}

KTLuaValue KTLuaValue::stringValue(const char* value)
{
    // std::string can't be built from a null pointer, so null becomes an empty string.
    return stringValue(std::string(value != nullptr ? value : ""));
}

KTLuaValue KTLuaValue::stringValue(const std::string& value)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeString;
    result.field.stringValue = new std::string(value);
    return result;
}

KTLuaValue KTLuaValue::dictValue(const KTLuaValueDict& value)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeDict;
    result.field.dictValue = new KTLuaValueDict(value);
    return result;
}

KTLuaValue KTLuaValue::arrayValue(const KTLuaValueArray& value)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeArray;
    result.field.arrayValue = new KTLuaValueArray(value);
    return result;
}

KTLuaValue KTLuaValue::ktobjectValue(KTObject* object, const char* typeName)
{
    return ktobjectValue(object, std::string(typeName != nullptr ? typeName : ""));
}

KTLuaValue KTLuaValue::ktobjectValue(KTObject* object, const std::string& typeName)
{
    KTLuaValue result;
    result.type = KTLuaValueTypeKTObject;
    result.field.ktobjectValue = object;
    if (object != nullptr) {
        object->retain();
    }
    result.ktobjectTypename = new std::string(typeName);
    return result;
}

KTLuaValue::KTLuaValue() : type(KTLuaValueTypeInt), ktobjectTypename(nullptr)
{
    field.intValue = 0;
}

KTLuaValue::KTLuaValue(const KTLuaValue& other) : type(KTLuaValueTypeInt), ktobjectTypename(nullptr)
{
    field.intValue = 0;
    copy(other);
}

KTLuaValue& KTLuaValue::operator=(const KTLuaValue& other)
{
    // Without this test, assigning a value to itself would delete the string or table that copy is
    // about to read.
    if (this != &other) {
        clear();
        copy(other);
    }
    return *this;
}

KTLuaValue::~KTLuaValue()
{
    clear();
}

void KTLuaValue::copy(const KTLuaValue& other)
{
    // Expects this value to own nothing, because the old pointers are overwritten without being
    // freed.
    type = other.type;
    switch (type) {
    case KTLuaValueTypeString:
        field.stringValue = new std::string(*other.field.stringValue);
        break;
    case KTLuaValueTypeDict:
        field.dictValue = new KTLuaValueDict(*other.field.dictValue);
        break;
    case KTLuaValueTypeArray:
        field.arrayValue = new KTLuaValueArray(*other.field.arrayValue);
        break;
    case KTLuaValueTypeKTObject:
        field.ktobjectValue = other.field.ktobjectValue;
        if (field.ktobjectValue != nullptr) {
            field.ktobjectValue->retain();
        }
        // The factory stores a type name even for a null object, so the name is read without a
        // null check.
        ktobjectTypename = new std::string(*other.ktobjectTypename);
        break;
    default:
        field = other.field;
        break;
    }
}

void KTLuaValue::clear()
{
    switch (type) {
    case KTLuaValueTypeString:
        delete field.stringValue;
        break;
    case KTLuaValueTypeDict:
        delete field.dictValue;
        break;
    case KTLuaValueTypeArray:
        delete field.arrayValue;
        break;
    case KTLuaValueTypeKTObject:
        if (field.ktobjectValue != nullptr) {
            field.ktobjectValue->release();
        }
        delete ktobjectTypename;
        ktobjectTypename = nullptr;
        break;
    default:
        break;
    }
    // Back to the integer 0, so that a later clear or copy finds no pointer to free.
    type = KTLuaValueTypeInt;
    field.intValue = 0;
}

} // namespace kite
