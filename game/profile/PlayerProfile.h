#ifndef ASHVALE_PROFILE_PLAYERPROFILE_H
#define ASHVALE_PROFILE_PLAYERPROFILE_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "game/profile/MySocialgamingDelegate.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ashvale {

class DataInputStream;
class DataOutputStream;
class ICombatUnit;
class IProfileServices;

// The player's lasting state: statistics, unlocks, settings, one-time flags, the daily reward,
// play time, cloud-save bookkeeping and the online settings of the remote configuration. Kept
// in "user.sav" and "onlinecfg.sav" in the writable folder; used on the GL thread only.
class PlayerProfile : public kite::KTObject, public MySocialgamingDelegate
{
public:
    // The perfect-finish (medal) flag of a finished level.
    class LevelProfileData
    {
    public:
        LevelProfileData() : perfect(false) {}
        explicit LevelProfileData(bool perfect) : perfect(perfect) {}
        void load(DataInputStream* stream);
        void save(DataOutputStream* stream) const;
        bool perfect;
    };

    // Where the profile takes the time from; tests install a fake one.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        // Whole seconds since 1970-01-01 UTC.
        virtual int64_t calendarNow();
        virtual std::chrono::system_clock::time_point systemNow();
    };

    static constexpr int FILE_VERSION = 9;
    static const char* const USER_FILE;
    static const char* const ONLINE_CONFIG_FILE;

    static PlayerProfile* sharedInstance();
    static void purgeInstance();
    // Not owned; null restores the defaults. Installed before the first sharedInstance().
    static void setServices(IProfileServices* services);
    static void setClock(Clock* clock);

    // A profile at its defaults, bound to no file; the shared one is made with it.
    static PlayerProfile* create();

    PlayerProfile();
    ~PlayerProfile() override;
    bool init();

    // Sets the defaults, then reads both files of the writable folder. The player is told when
    // the profile came from its ".bak" copy or was reset to the defaults.
    void loadPresets();
    // Writes both files; false when either could not be written (the old one then stays). The
    // player is told of the first failure after a save that worked, and why when it is a full
    // or read-only disk.
    bool save();
    // Tells the player of the first failed save (of the profile or a match) after one that worked,
    // and why when the disk is full or read-only.
    static void noteSaveResult(bool written);
    // Writes "user.sav" to the stream when there is one, then always "onlinecfg.sav".
    bool save(DataOutputStream* stream);
    // Reads "user.sav" rows and closes the stream. A file cut short or holding an impossible
    // count changes nothing and answers false.
    bool loadFromStream(DataInputStream* stream);
    // The same for a save that replaces this one (a cloud save kept over this device's): the
    // unlocks and finished missions become the stream's instead of growing by them.
    bool replaceFromStream(DataInputStream* stream);
    // Reads "onlinecfg.sav" rows and closes the stream; false (nothing changed) when damaged.
    bool loadOnlineConfigFromStream(DataInputStream* stream);
    void saveOnlineConfig(DataOutputStream* stream) const;

    static std::string toString(int64_t value);
    static int64_t fromString(const std::string& text);

    int getAppstartCount() const { return appstartCount; }
    void increaseAppstartCount() { ++appstartCount; }
    int getRequestSocialInterval() const { return requestSocialInterval; }
    void setRequestSocialInterval(int value) { requestSocialInterval = value; }
    bool showSocialGamingLoginPopup() const { return socialGamingLoginPopup; }
    void disableSocialGamingLoginPopup() { socialGamingLoginPopup = false; }
    bool showControllerPopup() const { return controllerPopup; }
    void disableControllerPopup() { controllerPopup = false; }
    void enableControllerPopup() { controllerPopup = true; }
    void setAnalyticsTimeout(int seconds) { analyticsTimeout = seconds; }
    int getAnalyticsTimeout() const { return analyticsTimeout; }
    int64_t getAnalyticsAnswerTime() const { return analyticsAnswerTime; }
    bool isAnalyticsEnabled() const { return analyticsEnabled; }
    void setAnalyticsPopupState(bool accepted);
    // Nothing opens the consent panel and nothing sends analytics; the answer is only kept.
    bool showAnalyticsPopup() const { return false; }
    void enableAnalytics() {}
    int getLastPlayedFraction() const { return lastPlayedFraction; }
    void setLastPlayedFraction(int fraction) { lastPlayedFraction = fraction; }

    int getGold() const { return gold; }
    // A purse holds at most MatchLimits::kMaxPurse: what would pass it is not kept.
    void setGold(int value);
    void addGold(int amount);
    int getXp() const { return xp; }
    void setXp(int value) { xp = value; }
    void addXp(int amount);
    int getWonMaps() const { return wonMaps; }
    void setWonMaps(int value) { wonMaps = value; }
    int getTilesWalkedInfantry() const { return tilesWalkedInfantry; }
    void setTilesWalkedInfantry(int value) { tilesWalkedInfantry = value; }
    void incrementTilesWalkedInfantry() { ++tilesWalkedInfantry; }
    int getKilledInfantry() const { return killedInfantry; }
    int getKilledTanks() const { return killedTanks; }
    int getKilledAircraft() const { return killedAircraft; }
    int getKilledAntiAir() const { return killedAntiAir; }
    int getKilledArtillery() const { return killedArtillery; }
    int getKilledTrucks() const { return killedTrucks; }
    int getKilledImmovable() const { return killedImmovable; }
    // Counts one destroyed enemy unit under its category.
    void updateKilledUnits(ICombatUnit* unit);
    int getKilledWithTiger() const { return killedWithTiger; }
    void setKilledWithTiger(int value) { killedWithTiger = value; }
    int getKilledWithKatyusha() const { return killedWithKatyusha; }
    void setKilledWithKatyusha(int value) { killedWithKatyusha = value; }
    int getKilledWithInfantry() const { return killedWithInfantry; }
    void setKilledWithInfantry(int value) { killedWithInfantry = value; }
    int getLastSingleplayerCampaignId() const { return lastSingleplayerCampaignId; }
    void setLastSingleplayerCampaignId(int id) { lastSingleplayerCampaignId = id; }
    int getLastMultiplayerCampaignId() const { return lastMultiplayerCampaignId; }
    void setLastMultiplayerCampaignId(int id) { lastMultiplayerCampaignId = id; }
    int getLoadingHintCounter() const { return loadingHintCounter; }
    std::string getNextHintIndex();

    bool isFirstAppStart() const { return firstAppStart; }
    bool getFirstAppStart() const { return firstAppStart; }
    bool showTutorialHint() const { return tutorialHint; }
    void disableTutorialHint() { tutorialHint = false; }
    bool isVibraEnabled() const { return vibraEnabled; }
    void setVibraEnabled(bool enabled) { vibraEnabled = enabled; }
    float getMusicVolume() const { return musicVolume; }
    void setMusicVolume(float volume);
    float getSoundVolume() const { return soundVolume; }
    void setSoundVolume(float volume) { soundVolume = volume; }
    float getAnimationSpeed() const { return animationSpeed; }
    void setAnimationSpeed(float speed);
    float getVibraAmount() const { return vibraAmount; }
    void setVibraAmount(float amount) { vibraAmount = amount; }
    int getLastPlayedLevel() const { return lastPlayedLevel; }
    void setLastPlayedLevel(int level) { lastPlayedLevel = level; }
    bool hasReceivedSpecialReward() const { return receivedSpecialReward; }
    void setReceivedSpecialReward() { receivedSpecialReward = true; }
    bool hasReceivedFacebookLikeReward() const { return receivedFacebookLikeReward; }
    void setReceivedFacebookLikeReward() { receivedFacebookLikeReward = true; }
    int getInterstitialRefreshTime() const { return interstitialRefreshTime; }
    void setInterstitialRefreshTime(int seconds) { interstitialRefreshTime = seconds; }
    int getSupersonicTimer() const { return supersonicTimer; }
    void setSupersonicTimer(int value) { supersonicTimer = value; }
    float getGamepadStickSensitivity() const { return gamepadStickSensitivity; }
    void setGamepadStickSensitivity(float value) { gamepadStickSensitivity = value; }

    kite::KTSize getButtonBorder() const;
    float getButtonBorderLR() const;
    float getButtonBorderUD() const;
    // The platform's horizontal safe-area inset, asked at every call.
    float getNotchOffset() const;

    void addInterstitialWeight(const std::string& name, int weight) { interstitialWeights[name] = weight; }
    std::map<std::string, int> getInterstitialWeight() const { return interstitialWeights; }
    void addOfferwallWeight(const std::string& name, int weight) { offerwallWeights[name] = weight; }
    std::map<std::string, int> getOfferwallWeight() const { return offerwallWeights; }
    void addRateMeTimeout(const std::string& key, int value) { rateMeTimeouts[key] = value; }
    std::map<std::string, int> getRateMeTimeout() const { return rateMeTimeouts; }

    int getFacebookLikeTimeout() const { return facebookLikeTimeout; }
    void setFacebookLikeTimeout(int minutes) { facebookLikeTimeout = minutes; }
    bool showFacebookLikePopup() const;
    void updateLastFacebookLike();
    int64_t getLastFacebookLike() const { return lastFacebookLike; }
    bool hasAds() const { return hasAdsFlag; }
    void setHasAds(bool ads) { hasAdsFlag = ads; }

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    // Replaces the default name by the signed-in player's name; true when it did.
    bool syncSocialName();
    const std::string& getOnlineParticipantId() const { return onlineParticipantId; }

    bool hasUnlockedCampaign(int id) const;
    void addUnlockedCampaign(int id);
    bool hasUnlockedLevel(int id) const;
    void addUnlockedLevel(int id);
    const std::vector<int>& getUnlockedCampaigns() const { return unlockedCampaigns; }
    const std::vector<int>& getUnlockedLevels() const { return unlockedLevels; }
    bool hasFinishedLevel(int level) const;
    bool hasPerfectlyFinishedLevel(int level) const;
    void addFinishedLevel(int level, bool perfect);

    bool isLoggedInToGameServices() const { return loggedInToGameServices; }
    void setLoggedInToGameServices(bool loggedIn) { loggedInToGameServices = loggedIn; }
    bool getEnableDolbyDigital() const { return enableDolbyDigital; }
    void setEnableDolbyDigital(bool enabled) { enableDolbyDigital = enabled; }
    bool getDolbyDigitalAvailable() const { return dolbyDigitalAvailable; }
    void setDolbyDigitalAvailable(bool available) { dolbyDigitalAvailable = available; }
    bool getCloudSaveEnabled() const;
    void setCloudSaveEnabled(bool enabled) { cloudSaveEnabled = enabled; }
    bool getCloudSaveEnabledPopupShown() const { return cloudSaveEnabledPopupShown; }
    void setCloudSaveEnabledPopupShown(bool shown) { cloudSaveEnabledPopupShown = shown; }
    std::string getLastSaveTimestamp() const;
    void setLastSaveTimestamp(int64_t time) { lastSaveTimestamp = time; }
    int64_t getPlaytime() const { return playtime; }
    void setPlaytime(int64_t seconds) { playtime = seconds; }
    int getCloudsaveProgress() const { return cloudsaveProgress; }
    void incrementCloudsaveProgress();
    std::chrono::system_clock::time_point getCurrentSessionTime() const { return currentSessionTime; }
    void setCurrentSessionTime(std::chrono::system_clock::time_point time) { currentSessionTime = time; }
    std::string getSavegameID() const { return savegameId; }
    // A new random id, then a save.
    void updateSavegameID();
    int getCloudSaveVersionID() const { return cloudSaveVersionId; }
    void setCloudSaveVersionID(int id) { cloudSaveVersionId = id; }

    // The daily reward falls due on a new local calendar date after the last claim.
    bool getShowDailyRewardPopup() const;
    // True when now lies within 48 hours after local midnight of the last claim's day.
    bool getIsFollowingRewardDay() const;
    int64_t getLastDailyRewardTime() const { return lastDailyRewardTime; }
    void updateLastDailyRewardTime();
    int getLastDailyRewardDay() const { return lastDailyRewardDay; }
    void increaseLastDailyRewardDay();
    void resetLastDailyRewardDay() { lastDailyRewardDay = 0; }
    // 0 for a day that has no amount.
    int getDailyRewardAmount(int day) const;
    void setDailyRewardAmount(int day, int amount) { dailyRewardAmounts[day] = amount; }

    // Answers of the social gaming service, for which the shared profile is a delegate of the
    // default module. One local identity serves every local service, so the signed-in player's
    // id is the local participant's id in online matches.
    void onLogin(const std::string& moduleIdentifier, qvutil::SocialGamingPlayer* player) override;
    void onLoginFailed(const std::string& moduleIdentifier) override;
    void onLogout(const std::string& moduleIdentifier) override;

private:
    static Clock& activeClock();
    void setDefaults();
    // Copies every stored single value (not the lists and maps) from the other profile.
    void copyStoredValues(const PlayerProfile& other);
    bool readUserRows(DataInputStream* stream);
    void writeUserRows(DataOutputStream* stream);
    std::string languageString(const std::string& key) const;
    enum class LoadOutcome { kMissing, kRead, kRecovered, kReset };
    // Reads the file, else (missing or damaged) its ".bak" copy; a damaged file is moved aside.
    // kMissing when neither exists, kReset when nothing could be read and the defaults stand.
    static LoadOutcome loadSafely(const std::string& path, const std::function<bool(DataInputStream*)>& read);
    static void tellPlayer(const char* key);
    // A failed save was told; the next failures are not, until a save works again.
    static bool sSaveFailureTold;

    static PlayerProfile* sInstance;
    static IProfileServices* sServices;
    static Clock* sClock;

    int appstartCount;
    int requestSocialInterval;
    bool socialGamingLoginPopup;
    bool controllerPopup;
    int analyticsTimeout;
    int64_t analyticsAnswerTime;
    bool analyticsEnabled;
    int lastPlayedFraction;
    int gold;
    int xp;
    int wonMaps;
    int tilesWalkedInfantry;
    int killedInfantry;
    int killedTanks;
    int killedAircraft;
    int killedAntiAir;
    int killedArtillery;
    int killedTrucks;
    int killedImmovable;
    int killedWithTiger;
    int killedWithKatyusha;
    int killedWithInfantry;
    int lastSingleplayerCampaignId;
    int lastMultiplayerCampaignId;
    int loadingHintCounter;
    bool firstAppStart;

    bool tutorialHint;
    bool vibraEnabled;
    float musicVolume;
    float soundVolume;
    float animationSpeed;
    float vibraAmount;
    int lastPlayedLevel;
    bool receivedSpecialReward;
    bool receivedFacebookLikeReward;
    int interstitialRefreshTime;
    int supersonicTimer;
    float gamepadStickSensitivity;
    kite::KTSize buttonBorder;
    std::map<std::string, int> interstitialWeights;
    std::map<std::string, int> offerwallWeights;
    std::map<std::string, int> rateMeTimeouts;
    int facebookLikeTimeout;
    int64_t lastFacebookLike;
    bool hasAdsFlag;
    std::string name;
    std::string onlineParticipantId;
    std::vector<int> unlockedCampaigns;
    std::vector<int> unlockedLevels;
    std::map<int, LevelProfileData> finishedLevels;
    bool loggedInToGameServices;
    bool enableDolbyDigital;
    bool dolbyDigitalAvailable;
    bool cloudSaveEnabled;
    bool cloudSaveEnabledPopupShown;
    int64_t lastSaveTimestamp;
    int64_t playtime;
    int cloudsaveProgress;
    std::chrono::system_clock::time_point currentSessionTime;
    std::string savegameId;
    int cloudSaveVersionId;
    int64_t lastDailyRewardTime;
    int lastDailyRewardDay;
    std::map<int, int> dailyRewardAmounts;
};

} // namespace ashvale

#endif
