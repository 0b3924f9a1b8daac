/*
 * Splits locale texts by fixed byte positions, without checking letters or case, and compares and
 * prints the two parts.
 */
#include "framework/core/Locale.h"

#include "framework/core/Framework.h"

#include <utility>

namespace qvutil {

const Locale Locale::ENGLISH("en", "");
Locale Locale::defaultLocale("en", "EN");

Locale::Locale(std::string text)
{
    if (text.size() >= 5) {
        // Byte 2 is skipped whatever it is, so "de-AT" and "de_AT" give the same locale. A bare
        // "de" is too short here and gives en_US, unlike in parse().
        language = text.substr(0, 2);
        country = text.substr(3, 2);
    } else {
        language = "en";
        country = "US";
    }
}

Locale::Locale(std::string language, std::string country)
    : language(std::move(language)), country(std::move(country))
{
}

Locale Locale::parse(std::string text, Locale fallback)
{
    if (text.size() == 2) {
        return Locale(text, "");
    }
    if (text.size() == 5) {
        return Locale(text.substr(0, 2), text.substr(3, 2));
    }
    return fallback;
}

Locale Locale::getDefault()
{
    // Asks the framework anew at each call, so a changed device locale is picked up.
    defaultLocale = Framework::getCurrentLocale();
    return defaultLocale;
}

bool Locale::operator==(const Locale& other) const
{
    return language == other.language && country == other.country;
}

bool Locale::operator!=(const Locale& other) const
{
    return !(*this == other);
}

std::string Locale::toString() const
{
    return country.empty() ? language : language + "_" + country;
}

}  // namespace qvutil
