/*
 * Parses delimited text into a sorted map and writes it back. Every reading method ends in the
 * overload taking raw bytes, which cuts the input into lines and gives each to `parseLine`.
 * Comments and malformed lines are dropped while reading, so writing a file back loses them.
 */
#include "game/util/Properties.h"

#include "framework/core/StrUtil.h"
#include "game/util/AtomicFile.h"
#include "game/util/FileUtils.h"

#include <cstdio>
#include <iterator>

namespace ostrevia {

// Initialised by a constant, so it has its value before any static constructor that might read
// properties.
const char Properties::DEFAULT_DELIMITER = '=';

bool Properties::readFromFile(const std::string& path, char delimiter)
{
    const DataBuffer buffer = FileUtils::loadFile(path);
    // A missing file and an empty one both give false, and the entries stay as they were.
    if (buffer.size() == 0) {
        return false;
    }
    return readFromBuffer(buffer, delimiter);
}

bool Properties::readFromBuffer(const DataBuffer& buffer, char delimiter)
{
    return readFromBuffer(buffer.cbegin(), buffer.size(), delimiter);
}

bool Properties::readFromBuffer(const std::string& text, char delimiter)
{
    return readFromBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size(), delimiter);
}

bool Properties::readFromBuffer(const unsigned char* bytes, unsigned long size, char delimiter)
{
    std::string line;
    for (unsigned long i = 0; i < size; ++i) {
        const char c = static_cast<char>(bytes[i]);
        // Either character ends a line, so all common line endings work. "a=1\r\nb=2" yields
        // "a=1", an empty line that `parseLine` skips, and "b=2".
        if (c == '\n' || c == '\r') {
            parseLine(line, delimiter);
            line.clear();
        } else {
            line += c;
        }
    }
    // Takes the last line when the text does not end in a line break; otherwise `line` is empty
    // here and nothing happens.
    parseLine(line, delimiter);
    return true;
}

// Reads from the current position to the end of the stream, which must not be null.
bool Properties::readFromStream(std::istream* stream, char delimiter)
{
    const std::string text((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    return readFromBuffer(text, delimiter);
}

void Properties::parseLine(const std::string& rawLine, char delimiter)
{
    const char* const blanks = " \t\v\f";
    const std::string::size_type first = rawLine.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return;
    }
    // `first` was found, so the line has a non-blank character and the search from the end cannot
    // fail.
    const std::string line = rawLine.substr(first, rawLine.find_last_not_of(blanks) - first + 1);
    if (line[0] == '#' || (line.size() >= 3 && line.compare(0, 2, "//") == 0)) {
        return;
    }
    // Splits at the first delimiter only, so the value may contain more of them: "link = a=b"
    // gives the key "link" and the value "a=b". A line without a delimiter is ignored.
    const std::string::size_type split = line.find(delimiter);
    if (split == std::string::npos) {
        return;
    }
    // A key that is already held, from this input or an earlier one, gets the later value.
    entries[qvutil::StrUtil::trim(line.substr(0, split))] = qvutil::StrUtil::trim(line.substr(split + 1));
}

bool Properties::writeToFile(const std::string& path, char delimiter) const
{
    AtomicFile file;
    if (!file.open(path)) {
        return false;
    }
    writeToStream(file.getStream(), delimiter);
    return file.commit();
}

bool Properties::writeToStream(std::ostream* stream, char delimiter) const
{
    for (const auto& entry : entries) {
        *stream << entry.first << ' ' << delimiter << ' ' << entry.second << '\n';
        // Flushing pushes the text out before the state is tested, so a write error held back by
        // buffering still shows in the result.
        stream->flush();
    }
    return stream->good();
}

std::set<std::string> Properties::getKeys() const
{
    // The set is a copy, so a caller may remove properties while walking through it.
    std::set<std::string> keys;
    for (const auto& entry : entries) {
        keys.insert(entry.first);
    }
    return keys;
}

bool Properties::hasProperty(const std::string& key) const
{
    return entries.count(key) != 0;
}

void Properties::removeProperty(const std::string& key)
{
    entries.erase(key);
}

void Properties::clear()
{
    entries.clear();
}

void Properties::debug(const std::string& prefix) const
{
    std::printf("%s : Properties::debug() [START]\n", prefix.c_str());
    for (const auto& entry : entries) {
        std::printf("%s : Properties::debug() : %s=%s\n", prefix.c_str(), entry.first.c_str(), entry.second.c_str());
    }
    std::fflush(stdout);
}

std::string& Properties::operator[](const std::string& key)
{
    return entries[key];
}

Properties::Map::iterator Properties::begin()
{
    return entries.begin();
}

Properties::Map::iterator Properties::end()
{
    return entries.end();
}

Properties::Map::const_iterator Properties::begin() const
{
    return entries.begin();
}

Properties::Map::const_iterator Properties::end() const
{
    return entries.end();
}

Properties::Map::const_iterator Properties::cbegin() const
{
    return entries.cbegin();
}

Properties::Map::const_iterator Properties::cend() const
{
    return entries.cend();
}

} // namespace ostrevia
