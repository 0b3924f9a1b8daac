/*
 * Declares a map of text properties that can be filled from a file, buffer or stream and saved
 * again. Several sources can be read one after another into the same object, the later ones
 * overriding equal keys; call `clear` first to start afresh.
 */
#ifndef OSTREVIA_PROPERTIES_H
#define OSTREVIA_PROPERTIES_H

#include "game/util/DataBuffer.h"

#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace ostrevia {

// A text file of "key = value" lines; "#" and "//" lines are comments. Reading merges into the
// entries already held.
class Properties
{
public:
    using Map = std::map<std::string, std::string>;

    static const char DEFAULT_DELIMITER;

    Properties() = default;
    Properties(const Properties&) = default;
    Properties(Properties&&) = default;
    Properties& operator=(const Properties&) = default;
    Properties& operator=(Properties&&) = default;
    // Virtual, so that a derived class can be deleted through a pointer to this one.
    virtual ~Properties() = default;

    bool readFromFile(const std::string& path, char delimiter = DEFAULT_DELIMITER);
    bool readFromBuffer(const DataBuffer& buffer, char delimiter = DEFAULT_DELIMITER);
    bool readFromBuffer(const std::string& text, char delimiter = DEFAULT_DELIMITER);
    // Gives true even if no line held a property; only `readFromFile` can report failure.
    bool readFromBuffer(const unsigned char* bytes, unsigned long size, char delimiter = DEFAULT_DELIMITER);
    bool readFromStream(std::istream* stream, char delimiter = DEFAULT_DELIMITER);

    // Written through a temporary file; false when the file could not be written.
    bool writeToFile(const std::string& path, char delimiter = DEFAULT_DELIMITER) const;
    bool writeToStream(std::ostream* stream, char delimiter = DEFAULT_DELIMITER) const;

    std::set<std::string> getKeys() const;
    bool hasProperty(const std::string& key) const;
    void removeProperty(const std::string& key);
    void clear();
    void debug(const std::string& prefix) const;

    // Inserts an empty value for an unknown key, after which `hasProperty` is true for it. Ask
    // `hasProperty` first when only looking.
    std::string& operator[](const std::string& key);

    // Walks the entries in key order, not in the order of the file.
    Map::iterator begin();
    Map::iterator end();
    Map::const_iterator begin() const;
    Map::const_iterator end() const;
    Map::const_iterator cbegin() const;
    Map::const_iterator cend() const;

private:
    void parseLine(const std::string& line, char delimiter);

    Map entries;
};

} // namespace ostrevia

#endif
