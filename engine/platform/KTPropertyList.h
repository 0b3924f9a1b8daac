#ifndef KITE_PLATFORM_KTPROPERTYLIST_H
#define KITE_PLATFORM_KTPROPERTYLIST_H

#include <cstddef>
#include <string>
#include <vector>

namespace kite {

// One value of an XML property list: a scalar, or an array or dictionary of further values.
// Dictionaries keep their keys in the order they were read or set.
class KTPropertyList {
public:
    enum class Type { kString, kInteger, kReal, kBoolean, kDate, kData, kArray, kDictionary };

    explicit KTPropertyList(Type type = Type::kDictionary);

    // A text value: a string, a date (its ISO 8601 text) or data (its base64 text).
    static KTPropertyList makeString(const std::string& text, Type type = Type::kString);
    static KTPropertyList makeInteger(long long value);
    static KTPropertyList makeReal(double value);
    static KTPropertyList makeBoolean(bool value);

    Type getType() const { return m_type; }
    bool isScalar() const { return m_type != Type::kArray && m_type != Type::kDictionary; }
    // Text of a string, date or data value (data as its base64 text).
    const std::string& getText() const { return m_text; }
    long long getInteger() const { return m_integer; }
    double getReal() const { return m_real; }
    bool getBoolean() const { return m_boolean; }
    // A scalar as the platform's number objects print it: integers in decimal, reals in the
    // shortest form that reads back exactly, booleans as 1 or 0; strings as they are.
    std::string describe() const;

    // Array values.
    const std::vector<KTPropertyList>& getItems() const { return m_items; }
    void addItem(const KTPropertyList& value);

    // Dictionary values; keys and values share their indexes.
    const std::vector<std::string>& getKeys() const { return m_keys; }
    const std::vector<KTPropertyList>& getValues() const { return m_items; }
    const KTPropertyList* objectForKey(const std::string& key) const;
    // A key already present keeps its place and takes the new value.
    void setObject(const std::string& key, const KTPropertyList& value);
    void removeObjectForKey(const std::string& key);

    // Reads an XML property list; false (with a logged error) when it is malformed.
    static bool parse(const char* data, size_t length, KTPropertyList& result);
    static bool readFromFile(const std::string& path, KTPropertyList& result);
    std::string serialize() const;
    // Writes through a temporary file renamed into place.
    bool writeToFile(const std::string& path) const;

private:
    Type m_type;
    std::string m_text;
    long long m_integer;
    double m_real;
    bool m_boolean;
    std::vector<std::string> m_keys;
    std::vector<KTPropertyList> m_items;
};

} // namespace kite

#endif
