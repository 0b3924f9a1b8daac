#ifndef KITE_PLATFORM_KTUSERDEFAULT_H
#define KITE_PLATFORM_KTUSERDEFAULT_H

#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace kite {

class KTPropertyList;

// Small persistent typed preferences. Values live in a store written as a property list in the
// writable folder; values still found in the old preference file "UserDefault.xml" in the caches
// folder move into the store the first time they are read.
class KTUserDefault {
public:
    ~KTUserDefault();

    static KTUserDefault* sharedUserDefault();
    // Writes pending values and forgets the instance; the next use reads the store again.
    static void purgeSharedUserDefault();

    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the store out now.
    void flush();

    static void initXMLFilePath();
    static bool isXMLFileExist();
    // The old file is only ever read and pruned, never created.
    static bool createXMLFile();
    static const std::string& getXMLFilePath();

private:
    KTUserDefault();

    // The key's value, moving it out of the old file first when it is still there; null when absent.
    const KTPropertyList* valueForKey(const char* key, KTPropertyList (*fromOldText)(const char* text));
    void setValueForKey(const char* key, const KTPropertyList& value);

    static tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument& document);
    static void deleteNode(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* node);
};

} // namespace kite

#endif
