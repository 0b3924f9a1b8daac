#ifndef QVUTIL_UTILITY_H
#define QVUTIL_UTILITY_H

#include <map>
#include <sstream>
#include <string>

namespace qvutil {

class Utility
{
public:
    // Typed lookup in a service backend's configuration data. Numbers take the value's leading
    // number (leading blanks skipped, trailing text ignored); the default stands in when the key
    // is missing or holds no such value.
    template <typename T>
    static T getProperty(const std::string& key, const std::map<std::string, std::string>& data,
                         const T& defaultValue)
    {
        const auto it = data.find(key);
        if (it == data.end()) {
            return defaultValue;
        }
        std::istringstream stream(it->second);
        T value;
        if (!(stream >> value)) {
            return defaultValue;
        }
        return value;
    }
};

template <>
inline std::string Utility::getProperty<std::string>(const std::string& key,
                                                     const std::map<std::string, std::string>& data,
                                                     const std::string& defaultValue)
{
    const auto it = data.find(key);
    return it == data.end() ? defaultValue : it->second;
}

template <>
inline bool Utility::getProperty<bool>(const std::string& key, const std::map<std::string, std::string>& data,
                                       const bool& defaultValue)
{
    const auto it = data.find(key);
    if (it == data.end()) {
        return defaultValue;
    }
    if (it->second == "true") {
        return true;
    }
    if (it->second == "false") {
        return false;
    }
    return defaultValue;
}

} // namespace qvutil

#endif
