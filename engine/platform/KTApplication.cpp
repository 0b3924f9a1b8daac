/*
 * Registers the application object, starts the framework and the frame rhythm, and answers the
 * language and platform questions. Constructing a KTApplication makes it the shared one, so
 * sharedApplication returns null until the game has built its object. run only starts the rhythm
 * and returns; the frames themselves come from KTDirectorCaller::runLoop.
 */
#include "engine/platform/KTApplication.h"

#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTFrameworkHooks.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kite {

namespace {

KTApplication* s_sharedApplication = nullptr;

struct LanguageCode {
    const char* code;
    LanguageType language;
};

const LanguageCode kLanguageCodes[] = {
    {"zh", kLanguageChinese},  {"en", kLanguageEnglish},    {"fr", kLanguageFrench},
    {"it", kLanguageItalian},  {"de", kLanguageGerman},     {"es", kLanguageSpanish},
    {"nl", kLanguageDutch},    {"ru", kLanguageRussian},    {"ko", kLanguageKorean},
    {"ja", kLanguageJapanese}, {"hu", kLanguageHungarian},  {"pt", kLanguagePortuguese},
    {"ar", kLanguageArabic},
};

// The first preferred locale of the user, in the order the C library consults the variables;
// LANGUAGE may list several, separated by colons.
std::string preferredLocale()
{
    // A variable set to an empty string counts as unset. "de:fr" gives "de".
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') {
            std::string locale = value;
            return locale.substr(0, locale.find(':'));
        }
    }
    return std::string();
}

}  // namespace

KTApplication::KTApplication()
{
    s_sharedApplication = this;
}

KTApplication::~KTApplication()
{
    // A newer instance may have taken over as the shared one and must stay registered.
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

KTApplication* KTApplication::sharedApplication()
{
    return s_sharedApplication;
}

int KTApplication::run()
{
    qvutil_framework_startup();
    qvutil_run_testsuite();
    if (applicationDidFinishLaunching()) {
        KTDirectorCaller::sharedDirectorCaller()->startMainLoop();
    }
    return 0;
}

void KTApplication::setAnimationInterval(double interval)
{
    // The driver truncates to whole refreshes, at least one: 0.04 s is 2.4 refreshes and becomes
    // 2.
    KTDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType KTApplication::getCurrentLanguage()
{
    std::string locale = preferredLocale();
    // The code ends at the first separator: "pt_BR.UTF-8" gives "pt". "C" or an empty locale
    // matches no entry and falls through to English.
    std::string code = locale.substr(0, locale.find_first_of("_-.@"));
    for (const LanguageCode& entry : kLanguageCodes) {
        if (code == entry.code) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

TargetPlatform KTApplication::getTargetPlatform()
{
    return kTargetLinux;
}

}  // namespace kite
