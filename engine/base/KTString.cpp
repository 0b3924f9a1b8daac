/*
 * Wraps a std::string as a reference-counted engine object, with factories for raw bytes, files
 * and printf-style formats. The factories return autoreleased strings, while copyWithZone hands
 * its caller an owned reference. File loading goes through createWithData, and both format methods
 * go through initWithFormatAndValist, so the zero-byte and length limits there apply to them too.
 */
#include "engine/base/KTString.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTFileSeam.h"

namespace kite {

KTString::KTString() = default;

KTString::KTString(const char* value) : text(value != nullptr ? value : "")
{
}

KTString::KTString(const std::string& value) : text(value)
{
}

KTString::KTString(const KTString& other) : KTObject(), text(other.text)
{
}

KTString::~KTString() = default;

KTString& KTString::operator=(const KTString& other)
{
    // Only the text is assigned; the object keeps its own reference count.
    text = other.text;
    return *this;
}

KTString* KTString::create(const std::string& value)
{
    KTString* result = new KTString(value);
    result->autorelease();
    return result;
}

KTString* KTString::createWithData(const unsigned char* bytes, unsigned long length)
{
    if (bytes == nullptr) {
        return nullptr;
    }
    const char* start = reinterpret_cast<const char*>(bytes);
    // The text ends at the first zero byte, or at length if there is none. For the four bytes 'a',
    // 'b', 0, 'c' used is 2 and the result is "ab".
    const void* zero = memchr(start, 0, length);
    const size_t used = zero != nullptr ? static_cast<const char*>(zero) - start : length;
    return create(std::string(start, used));
}

KTString* KTString::createWithContentsOfFile(const char* fileName)
{
    unsigned long size = 0;
    unsigned char* data = KTFileSeam::shared()->getFileData(fileName, "rb", &size, false);
    // Null data gives a null result. Otherwise the bytes are copied into the string, so the buffer
    // can be freed right after.
    KTString* result = createWithData(data, size);
    delete[] data;
    return result;
}

KTString* KTString::createWithFormat(const char* format, ...)
{
    KTString* result = new KTString();
    result->autorelease();
    va_list arguments;
    va_start(arguments, format);
    result->initWithFormatAndValist(format, arguments);
    va_end(arguments);
    return result;
}

bool KTString::initWithFormat(const char* format, ...)
{
    text.clear();
    va_list arguments;
    va_start(arguments, format);
    const bool done = initWithFormatAndValist(format, arguments);
    va_end(arguments);
    return done;
}

bool KTString::initWithFormatAndValist(const char* format, va_list arguments)
{
    char* buffer = static_cast<char*>(malloc(kMaxFormattedLength + 1));
    if (buffer == nullptr) {
        return false;
    }
    // Output beyond kMaxFormattedLength characters is cut off; the extra byte holds the
    // terminator. The call consumes arguments, so a caller must not read from the list again
    // without restarting it.
    vsnprintf(buffer, kMaxFormattedLength + 1, format, arguments);
    text = buffer;
    free(buffer);
    return true;
}

const char* KTString::getCString() const
{
    return text.c_str();
}

unsigned int KTString::length() const
{
    return static_cast<unsigned int>(text.size());
}

int KTString::compare(const char* other) const
{
    return strcmp(text.c_str(), other);
}

int KTString::intValue() const
{
    // Parsing stops at the first character that doesn't fit: "12px" gives 12 and "abc" gives 0.
    return text.empty() ? 0 : atoi(text.c_str());
}

unsigned int KTString::uintValue() const
{
    // Negative text wraps around, so "-1" becomes the largest unsigned int.
    return static_cast<unsigned int>(intValue());
}

float KTString::floatValue() const
{
    return text.empty() ? 0.0f : static_cast<float>(atof(text.c_str()));
}

double KTString::doubleValue() const
{
    return text.empty() ? 0.0 : atof(text.c_str());
}

bool KTString::boolValue() const
{
    // The match is exact and case-sensitive: "False", "no" and "0.0" all count as true.
    return !(text.empty() || text == "0" || text == "false");
}

bool KTString::isEqual(const KTObject* object)
{
    // The cast yields null for a null argument or an object of another type, and both compare as
    // unequal.
    const KTString* other = dynamic_cast<const KTString*>(object);
    return other != nullptr && other->text == text;
}

KTObject* KTString::copyWithZone(KTZone*)
{
    return new KTString(text);
}

void KTString::acceptVisitor(KTDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace kite
