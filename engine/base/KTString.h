#ifndef KITE_BASE_KTSTRING_H
#define KITE_BASE_KTSTRING_H

#include <cstdarg>
#include <string>

#include "engine/base/KTObject.h"

namespace kite {

// Text object with number conversions and printf-style formatting.
class KTString : public KTObject {
public:
    // Formatted text longer than this is cut.
    static constexpr size_t kMaxFormattedLength = 100 * 1024 - 1;

    KTString();
    explicit KTString(const char* text);
    explicit KTString(const std::string& text);
    KTString(const KTString& other);
    ~KTString() override;

    KTString& operator=(const KTString& other);

    static KTString* create(const std::string& text);
    // The bytes up to the first zero byte; null for null bytes.
    static KTString* createWithData(const unsigned char* bytes, unsigned long length);
    static KTString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The whole file as text (up to its first zero byte); null when it cannot be read.
    static KTString* createWithContentsOfFile(const char* fileName);

    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool initWithFormatAndValist(const char* format, va_list arguments)
        __attribute__((format(printf, 2, 0)));

    const char* getCString() const;
    const std::string& getString() const { return text; }
    unsigned int length() const;
    int compare(const char* other) const;

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    bool isEqual(const KTObject* object) override;
    KTObject* copyWithZone(KTZone* zone) override;
    void acceptVisitor(KTDataVisitor& visitor) override;

private:
    std::string text;
};

} // namespace kite

#endif
