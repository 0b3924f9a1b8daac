#ifndef QVUTIL_LOCALE_H
#define QVUTIL_LOCALE_H

#include <string>

namespace qvutil {

// A language and a country, such as de and AT; the country may be empty.
class Locale {
public:
    // "de_AT": bytes 0-1 are the language, bytes 3-4 the country; shorter texts give en_US.
    explicit Locale(std::string text);
    Locale(std::string language, std::string country);

    // "de" or "de_AT"; any other length gives `fallback`.
    static Locale parse(std::string text, Locale fallback);
    // The device's current locale, also kept in `defaultLocale`.
    static Locale getDefault();

    bool operator==(const Locale& other) const;
    bool operator!=(const Locale& other) const;

    // Language, then "_" and the country when there is one.
    std::string toString() const;

    const std::string& getLanguage() const { return language; }
    const std::string& getCountry() const { return country; }

    // The fallback of the string tables: en without a country.
    static const Locale ENGLISH;
    static Locale defaultLocale;

private:
    std::string language;
    std::string country;
};

}  // namespace qvutil

#endif
