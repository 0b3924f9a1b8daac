/*
 * Declares the calls between a game and its platform layer: the game implements the launch,
 * background, foreground and termination handlers, and the platform side answers for frame
 * interval, language and target.
 */
#pragma once

namespace kite {

// Values count up from 0, so an entry inserted in the middle renumbers those after it.
enum LanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese,
    kLanguageFrench,
    kLanguageItalian,
    kLanguageGerman,
    kLanguageSpanish,
    kLanguageDutch,
    kLanguageRussian,
    kLanguageKorean,
    kLanguageJapanese,
    kLanguageHungarian,
    kLanguagePortuguese,
    kLanguageArabic
};

enum TargetPlatform {
    kTargetWindows = 0,
    kTargetLinux,
    kTargetMacOS,
    kTargetAndroid,
    kTargetIphone,
    kTargetIpad,
    kTargetBlackBerry,
    kTargetNaCl,
    kTargetEmscripten,
    kTargetTizen,
    kTargetWinRT,
    kTargetWP8
};

enum ViewState {
    kViewStateActive = 0,
    kViewStateInactive
};

class KTApplicationProtocol {
public:
    virtual ~KTApplicationProtocol() = default;

    // The game's launch handler; true lets the main loop start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationWillTerminate() = 0;
    // The empty body makes this handler optional, unlike the pure virtual ones around it.
    virtual void applicationViewStateChanged(int, int, ViewState) {}
    // Seconds between frames.
    virtual void setAnimationInterval(double interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
};

}  // namespace kite
