#ifndef QVUTIL_CONVERT_H
#define QVUTIL_CONVERT_H

#include <sstream>
#include <string>

namespace qvutil {

// Converts through a string stream, all or nothing: succeeds only when the read consumed the
// whole text and left the stream at its end without error. On failure the output is reset to
// its empty value (empty string, 0, false).
template <typename From, typename To>
bool convert(const From& input, To& output)
{
    std::stringstream stream;
    stream << input;
    stream >> output;
    if (stream.rdstate() == std::ios_base::eofbit) {
        return true;
    }
    output = To();
    return false;
}

template <typename T>
std::string toString(const T& value)
{
    std::string text;
    convert(value, text);
    return text;
}

} // namespace qvutil

#endif
