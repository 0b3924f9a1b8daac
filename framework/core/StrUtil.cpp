/*
 * Trims, recases, matches, splits and replaces text byte by byte, without a locale. The trimming,
 * case and repeat functions return a new string, while split() appends to the caller's vector and
 * replace() edits the caller's string in place. The functions share nothing but the constant
 * whitespace set.
 */
#include "framework/core/StrUtil.h"

namespace qvutil {

namespace {

const char* const kWhitespace = " \t\n\v\f\r";

} // namespace

std::string StrUtil::trimLeft(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(kWhitespace);
    // Text of nothing but white space has no such position, and substr(npos) would throw, so it
    // becomes the empty string.
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string StrUtil::trimRight(const std::string& text)
{
    const std::string::size_type last = text.find_last_not_of(kWhitespace);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string StrUtil::trim(const std::string& text)
{
    return trimLeft(trimRight(text));
}

std::string StrUtil::toLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string StrUtil::toUpper(const std::string& text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string StrUtil::repeat(const std::string& text, int count)
{
    std::string result;
    if (count <= 0) {
        return result;
    }
    result.reserve(text.size() * static_cast<std::string::size_type>(count));
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

bool StrUtil::startsWith(const std::string& text, const std::string& prefix)
{
    // compare() clamps the length to the text, so a prefix longer than the text simply compares
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool StrUtil::endsWith(const std::string& text, const std::string& suffix)
{
    // The unsigned subtraction would wrap for a suffix longer than the text, so the sizes are
    // compared first.
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int StrUtil::split(const std::string& text, const std::string& delimiter, std::vector<std::string>& output,
                   bool keepEmpty)
{
    if (text.empty() || delimiter.empty()) {
        return 0;
    }
    std::string::size_type found = text.find(delimiter);
    if (found == std::string::npos) {
        return 0;
    }
    int appended = 0;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = found == std::string::npos ? text.size() : found;
        // "a,,b" split at "," gives a, an empty piece and b with keepEmpty, but a and b without
        // it; text ending in the delimiter has an empty last piece.
        if (keepEmpty || end > start) {
            output.push_back(text.substr(start, end - start));
            ++appended;
        }
        if (found == std::string::npos) {
            return appended;
        }
        start = found + delimiter.size();
        found = text.find(delimiter, start);
    }
}

void StrUtil::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return;
    }
    std::string::size_type pos = text.find(from);
    while (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes behind the inserted text, so replacing "a" with "aa" ends instead of
        // matching its own output.
        pos = text.find(from, pos + to.size());
    }
}

} // namespace qvutil
