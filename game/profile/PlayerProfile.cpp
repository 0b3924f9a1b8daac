/*
 * Keeps the player's progress, settings and reward times in memory and moves them to and from two
 * files in the writable folder. sharedInstance() makes the one profile, loads it and registers it
 * with the social gaming manager; purgeInstance() saves and releases it. Loading fills a staged
 * copy first and commits it when the whole file was readable, with a backup file as second source.
 * Saving writes rows by position, so the writer, the reader and copyStoredValues() have to change
 * together. Time comes from a replaceable clock, and texts and notices go through the installed
 * services.
 */
#include "game/profile/PlayerProfile.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "framework/core/Convert.h"
#include "framework/core/Log.h"
#include "framework/core/Platform.h"
#include "framework/core/Rand.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/model/ICombatUnit.h"
#include "game/core/IPlayerProfile.h"
#include "game/model/UnitCategory.h"
#include "game/model/MatchLimits.h"
#include "game/profile/Achievements.h"
#include "game/profile/IProfileServices.h"
#include "game/profile/IOSUtils.h"
#include "game/sound/SoundSystem.h"
#include "game/util/FileSetReplacement.h"
#include "game/util/FileUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ashvale {

namespace {

const char* const kDefaultNameKey = "T_PLAYERNAME_DEFAULT";
const char* const kHintPrefix = "T_LOADING_HINT_";
const char* const kRateMeTimeoutPrefix = "RateMe.rateme.timeout.";

std::string writablePath(const char* fileName)
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + fileName;
}

// A count read from a file is possible only when its entries fit into the bytes left.
bool countFits(DataInputStream* stream, int count, int bytesEach, const char* what)
{
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing. With 20 bytes left and 8 per entry, 20 / 8 gives 2, so a count of 3 is refused,
    // and a negative one is refused too.
    if (count >= 0 && count <= stream->remaining() / bytesEach) {
        return true;
    }
    qvutil::logError(std::string("PlayerProfile: impossible ") + what + " count " + std::to_string(count));
    return false;
}

bool readFlag16(DataInputStream* stream)
{
    // Exactly 1 means true; any other stored number reads as false.
    return stream->readInt16() == 1;
}

std::tm localDate(int64_t time)
{
    // Gives the calendar date in the device's time zone, because the daily reward changes at local
    // midnight. localtime_r fills the caller's own structure instead of a buffer shared by the
    // whole process.
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm date{};
    localtime_r(&value, &date);
    return date;
}

const char* const kProfileRecoveredKey = "T_PROFILE_RECOVERED";
const char* const kProfileResetKey = "T_PROFILE_RESET";
// Temporaries younger than this may be another copy's write in progress.
const int64_t kStaleTemporaryAge = 60;

// The notice for a save that failed in `folder`: a read-only or full disk is named.
const char* saveFailureKey(const std::string& folder)
{
    struct statvfs disk;
    // When statvfs fails, the structure stays unfilled; the tests of known in front of each use
    // keep it from being read.
    const bool known = statvfs(folder.c_str(), &disk) == 0;
    if ((known && (disk.f_flag & ST_RDONLY) != 0) || access(folder.c_str(), W_OK) != 0) {
        return "T_SAVE_READ_ONLY";
    }
    // Free blocks times block size, compared with 1,048,576 bytes. With blocks of 4,096 bytes, 255
    // free blocks give 1,044,480 and name a full disk, while 256 reach the limit and do not. The
    // product is formed in 64 bits so that large disks do not overflow it.
    if (known && static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < (1u << 20)) {
        return "T_SAVE_DISK_FULL";
    }
    return "T_SAVE_FAILED";
}

// Keeps a damaged file for inspection under a name no save will reuse.
std::string moveAside(const std::string& path)
{
    std::string aside = path + ".damaged";
    // Tries ".damaged", then ".damaged.1" and so on, with ".damaged.99" as the last name, so that
    // earlier damaged copies are kept beside the new one.
    for (int n = 1; access(aside.c_str(), F_OK) == 0 && n < 100; ++n) {
        aside = path + ".damaged." + std::to_string(n);
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        qvutil::logError("PlayerProfile: cannot move " + path + " aside");
        // An empty result tells loadSafely that the file is still in its old place, and its log
        // message then names no copy.
        return "";
    }
    return aside;
}

// The sound system reads the music volume of the profile, made on first use, before it plays music.
struct MusicVolumeSource {
    MusicVolumeSource()
    {
        // Static initialization registers just the function; the profile is not built before the
        // function is first called, when the statics of other source files exist.
        SoundSystem::setMusicVolumeSource([] { return PlayerProfile::sharedInstance()->getMusicVolume(); });
    }
    ~MusicVolumeSource() { SoundSystem::setMusicVolumeSource(nullptr); }
} musicVolumeSource;

// The match and the scripts read and pay the profile through the core's profile; each call makes
// the profile on first use.
class ProfileForMatch : public IPlayerProfile {
public:
    std::string getName() const override { return profile()->getName(); }
    int getXp() const override { return profile()->getXp(); }
    void setXp(int value) override { profile()->setXp(value); }
    int getGold() const override { return profile()->getGold(); }
    void setGold(int value) override { profile()->setGold(value); }
    void addGold(int amount) override { profile()->addGold(amount); }
    bool save() override { return profile()->save(); }
    // Goes to a static function, so reporting a save result does not create a profile, unlike the
    // calls through profile().
    void noteSaveResult(bool written) override { PlayerProfile::noteSaveResult(written); }
    // Experience reports go to the achievements and leave the stored value alone; setXp is the
    // call that changes the profile.
    void onIncreaseXP(int xp) override { Achievements::onIncreaseXP(xp); }
    float getAnimationSpeed() const override { return profile()->getAnimationSpeed(); }
    float getGamepadStickSensitivity() const override { return profile()->getGamepadStickSensitivity(); }
    void disableControllerPopup() override { profile()->disableControllerPopup(); }
    float getButtonBorderUD() const override { return profile()->getButtonBorderUD(); }
    bool hasAds() const override { return profile()->hasAds(); }
    std::string getOnlineParticipantId() const override { return profile()->getOnlineParticipantId(); }

private:
    static PlayerProfile* profile() { return PlayerProfile::sharedInstance(); }
};

struct ProfileForMatchInstaller {
    ProfileForMatchInstaller()
    {
        // The adapter holds no data of its own, so one static object can serve all callers. The
        // getter is withdrawn again when the installer is destroyed at exit.
        IPlayerProfile::setGetter([]() -> IPlayerProfile* {
            static ProfileForMatch answer;
            return &answer;
        });
    }
    ~ProfileForMatchInstaller() { IPlayerProfile::setGetter(nullptr); }
} profileForMatchInstaller;

} // namespace

const char* const PlayerProfile::USER_FILE = "user.sav";
const char* const PlayerProfile::ONLINE_CONFIG_FILE = "onlinecfg.sav";

PlayerProfile* PlayerProfile::sInstance = nullptr;
bool PlayerProfile::sSaveFailureTold = false;
IProfileServices* PlayerProfile::sServices = nullptr;
PlayerProfile::Clock* PlayerProfile::sClock = nullptr;

// Whole seconds, used for the stored dates and the waiting times. systemNow() is the finer clock
// that measures the playtime between two saves.
int64_t PlayerProfile::Clock::calendarNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::chrono::system_clock::time_point PlayerProfile::Clock::systemNow()
{
    return std::chrono::system_clock::now();
}

PlayerProfile::Clock& PlayerProfile::activeClock()
{
    // The fallback lives inside the function, so it exists even when a profile is built during
    // static initialization.
    static Clock systemClock;
    return sClock != nullptr ? *sClock : systemClock;
}

void PlayerProfile::LevelProfileData::load(DataInputStream* stream)
{
    // One 32-bit number per level. Together with the level id in front of it an entry takes 8
    // bytes, the size readUserRows checks the count against.
    perfect = stream->readInt32() == 1;
}

void PlayerProfile::LevelProfileData::save(DataOutputStream* stream) const
{
    stream->writeInt32(perfect ? 1 : 0);
}

PlayerProfile* PlayerProfile::sharedInstance()
{
    if (sInstance == nullptr) {
        // At start, before the profile is read, what a killed run left half-done is finished or
        // undone: a replacement of the saves by the cloud's, and writes that never got renamed.
        ostrevia::FileSetReplacement::recover(writablePath(""));
        ostrevia::FileUtils::removeStaleTemporaries(writablePath(""), kStaleTemporaryAge);
        // The pointer is set before loadPresets runs, so a call of sharedInstance() from within
        // the loading, for example by the services that show a notice, gets this object and does
        // not start a second load.
        sInstance = create();
        sInstance->loadPresets();
        // create() returns an autoreleased object; without this reference it would be gone after
        // the pool is drained. purgeInstance() gives the reference back.
        sInstance->retain();
        qvutil::SocialGamingManager::sharedInstance()->addDelegate(sInstance, "");
    }
    return sInstance;
}

void PlayerProfile::purgeInstance()
{
    if (sInstance != nullptr) {
        PlayerProfile* profile = sInstance;
        sInstance = nullptr;
        // The manager has to forget the profile before the release below, or it would later call a
        // destroyed delegate.
        qvutil::SocialGamingManager::sharedInstance()->removeDelegate(profile, "");
        // Taken over before the save, so that a platform name replacing the default one still
        // reaches the file.
        profile->syncSocialName();
        profile->save();
        profile->release();
    }
}

void PlayerProfile::setServices(IProfileServices* services)
{
    sServices = services;
    // Nothing has been told to these services yet.
    sSaveFailureTold = false;
}

void PlayerProfile::setClock(Clock* value)
{
    sClock = value;
}

PlayerProfile* PlayerProfile::create()
{
    PlayerProfile* profile = new PlayerProfile();
    if (!profile->init()) {
        delete profile;
        return nullptr;
    }
    profile->autorelease();
    return profile;
}

PlayerProfile::PlayerProfile()
{
    // A staged profile made by the loaders passes through here as well, which is what makes its
    // lists start empty.
    setDefaults();
}

PlayerProfile::~PlayerProfile() = default;

bool PlayerProfile::init()
{
    return true;
}

void PlayerProfile::setDefaults()
{
    Clock& now = activeClock();
    const int64_t calendarNow = now.calendarNow();
    appstartCount = 0;
    requestSocialInterval = 4;
    socialGamingLoginPopup = true;
    controllerPopup = true;
    analyticsTimeout = 432000;
    analyticsAnswerTime = 0;
    analyticsEnabled = false;
    lastPlayedFraction = 0;
    gold = 0;
    xp = 0;
    wonMaps = 0;
    tilesWalkedInfantry = 0;
    killedInfantry = 0;
    killedTanks = 0;
    killedAircraft = 0;
    killedAntiAir = 0;
    killedArtillery = 0;
    killedTrucks = 0;
    killedImmovable = 0;
    killedWithTiger = 0;
    killedWithKatyusha = 0;
    killedWithInfantry = 0;
    lastSingleplayerCampaignId = -1;
    lastMultiplayerCampaignId = -1;
    loadingHintCounter = 0;
    firstAppStart = true;
    tutorialHint = true;
    vibraEnabled = qvinternal::Platform::isVibraSupported();
    musicVolume = 0.5f;
    soundVolume = 0.75f;
    animationSpeed = 0.0f;
    vibraAmount = 0.5f;
    lastPlayedLevel = -1;
    receivedSpecialReward = false;
    receivedFacebookLikeReward = false;
    interstitialRefreshTime = 600;
    supersonicTimer = 0;
    gamepadStickSensitivity = 0.1f;
    buttonBorder = kite::KTSize(0.0f, 0.0f);
    interstitialWeights.clear();
    offerwallWeights.clear();
    // The keys have to be spelled as loadOnlineConfigFromStream rebuilds them; then a loaded
    // timeout replaces the default instead of standing beside it.
    rateMeTimeouts = {{std::string(kRateMeTimeoutPrefix) + "0", 30}, {std::string(kRateMeTimeoutPrefix) + "1", 120}};
    // Counted in minutes by showFacebookLikePopup: 300 means 18,000 seconds, or five hours.
    facebookLikeTimeout = 300;
    lastFacebookLike = calendarNow;
    hasAdsFlag = true;
    // Stored as text in the current language, not as a key. syncSocialName later compares with
    // this text to see whether the player still has the default name.
    name = languageString(kDefaultNameKey);
    onlineParticipantId.clear();
    unlockedCampaigns.clear();
    unlockedLevels.clear();
    finishedLevels.clear();
    loggedInToGameServices = false;
    enableDolbyDigital = true;
    // No surround-audio device feature on this platform: the settings panel keeps four rows.
    dolbyDigitalAvailable = false;
    cloudSaveEnabled = false;
    cloudSaveEnabledPopupShown = false;
    lastSaveTimestamp = calendarNow;
    playtime = 0;
    cloudsaveProgress = 0;
    currentSessionTime = now.systemNow();
    // A fresh id for each set of defaults; a file of version 6 or later replaces it with the
    // stored one.
    savegameId = qvinternal::Platform::getRandomUUID();
    cloudSaveVersionId = 0;
    // Starting from the present moment, a new profile is offered its first daily reward on the
    // next local day and not at once.
    lastDailyRewardTime = calendarNow;
    lastDailyRewardDay = 0;
    dailyRewardAmounts = {{1, 50}, {2, 100}, {3, 150}, {4, 200}, {5, 250}, {6, 300}, {7, 350}};
}

std::string PlayerProfile::languageString(const std::string& key) const
{
    // Without services the key itself comes back. getNextHintIndex relies on this, as a result
    // equal to the key means that there is no text.
    return sServices != nullptr ? sServices->getLanguageString(key) : key;
}

PlayerProfile::LoadOutcome PlayerProfile::loadSafely(const std::string& path,
                                                     const std::function<bool(DataInputStream*)>& read)
{
    // Tries the file, then its ".bak" copy. The read function must leave the profile unchanged
    // when it fails, because the second attempt and the defaults build on the same object; both
    // loaders do so by staging. A good first file returns at once and the backup is not opened.
    DataInputStream* stream = DataInputStream::createWithFileName(path);
    std::string aside;
    if (stream != nullptr) {
        stream->setLogsFailures(false);
        if (read(stream)) {
            return LoadOutcome::kRead;
        }
        // A save keeps the previous file as the backup. Were the damaged file left here, the next
        // save would put it in the place of the copy that is about to be read.
        aside = moveAside(path);
    }
    // A missing file with a ".bak" beside it was moved aside by a run killed before its next save:
    // the copy is the profile, and the next save would replace it.
    const std::string backupPath = path + ".bak";
    DataInputStream* backup = DataInputStream::createWithFileName(backupPath);
    // Neither file exists, which loadPresets takes as a first start for the user file. A damaged
    // file without a backup goes on instead and ends as kReset.
    if (stream == nullptr && backup == nullptr) {
        return LoadOutcome::kMissing;
    }
    if (backup != nullptr) {
        backup->setLogsFailures(false);
    }
    const bool restored = backup != nullptr && read(backup);
    const std::string what = stream == nullptr ? " is missing" : " is damaged" + (aside.empty() ? "" : ", kept as " + aside);
    if (!restored && backup != nullptr) {
        // The second save from now would make the new file the backup: the damaged one goes
        // aside first, like the file itself, so that nothing a player might recover is lost.
        const std::string backupAside = moveAside(backupPath);
        qvutil::logError("PlayerProfile: " + path + what + " and " + backupPath + " is damaged" +
                         (backupAside.empty() ? "" : ", kept as " + backupAside) + "; the defaults stand");
        return LoadOutcome::kReset;
    }
    qvutil::logError("PlayerProfile: " + path + what + (restored ? "; read " + backupPath : "; the defaults stand"));
    return restored ? LoadOutcome::kRecovered : LoadOutcome::kReset;
}

void PlayerProfile::tellPlayer(const char* key)
{
    if (sServices != nullptr) {
        sServices->tellPlayer(sServices->getLanguageString(key));
    }
}

void PlayerProfile::noteSaveResult(bool written)
{
    // One notice per series of failures: three failed saves in a row tell the player once, and a
    // successful save arms the notice again.
    if (written) {
        sSaveFailureTold = false;
    } else if (!sSaveFailureTold) {
        sSaveFailureTold = true;
        tellPlayer(saveFailureKey(kite::KTFileUtils::sharedFileUtils()->getWritablePath()));
    }
}

void PlayerProfile::loadPresets()
{
    // Defaults come first, so that a missing file, or a row that an older file lacks, leaves a
    // usable value behind.
    setDefaults();
    const LoadOutcome user =
        loadSafely(writablePath(USER_FILE), [this](DataInputStream* stream) { return loadFromStream(stream); });
    // A recovered or reset profile does not count as a first start, since a file or its backup had
    // been there.
    firstAppStart = user == LoadOutcome::kMissing;
    kite::KTLog("%s - first app start: %s", "loadPresets", firstAppStart ? "true" : "false");
    if (user == LoadOutcome::kRecovered) {
        tellPlayer(kProfileRecoveredKey);
    } else if (user == LoadOutcome::kReset) {
        tellPlayer(kProfileResetKey);
    }
    // The outcome is not used: the player hears nothing about this file, and when neither it nor
    // its backup can be read the defaults stay.
    loadSafely(writablePath(ONLINE_CONFIG_FILE),
               [this](DataInputStream* stream) { return loadOnlineConfigFromStream(stream); });
    // Happens when the file held an empty name. The signed-in player's name is preferred, and the
    // default text is used when there is none.
    if (name.empty()) {
        std::string playerName;
        const bool active = sServices != nullptr && sServices->getActivePlayerName(playerName) && !playerName.empty();
        name = active ? playerName : languageString(kDefaultNameKey);
    }
}

bool PlayerProfile::save()
{
    DataOutputStream* stream = DataOutputStream::createWithFileName(writablePath(USER_FILE));
    if (stream != nullptr) {
        stream->setKeepsBackup(true);
    }
    // save(stream) has to stand first: with a null stream it still writes the online
    // configuration, and the second test then turns the result into a failure.
    const bool written = save(stream) && stream != nullptr;
    noteSaveResult(written);
    return written;
}

bool PlayerProfile::save(DataOutputStream* stream)
{
    kite::KTLog("%s", "save");
    bool written = true;
    if (stream != nullptr) {
        // Cleared before the rows are written, so the profile no longer counts as a first start
        // even if closing the file fails.
        firstAppStart = false;
        writeUserRows(stream);
        written = stream->close();
    }
    // Runs even when the user file could not be written, so one failure does not hold back the
    // other file. The result is true when both were closed successfully, or just this one when no
    // user stream was given.
    DataOutputStream* online = DataOutputStream::createWithFileName(writablePath(ONLINE_CONFIG_FILE));
    if (online == nullptr) {
        return false;
    }
    online->setKeepsBackup(true);
    saveOnlineConfig(online);
    return online->close() && written;
}

void PlayerProfile::writeUserRows(DataOutputStream* stream)
{
    Clock& now = activeClock();
    // Rows carry no names, so their order is the format and has to match readUserRows. A new row
    // needs a higher FILE_VERSION and a version test in the reader. Writing also changes the
    // profile: it updates the playtime, the session start and the time of the last save.
    stream->writeInt32(FILE_VERSION);
    stream->writeSizedString(name);
    for (int value : {gold, xp, appstartCount, wonMaps, tilesWalkedInfantry, killedInfantry, killedTanks,
                      killedAircraft, killedAntiAir, killedArtillery, killedTrucks, killedImmovable, killedWithTiger,
                      killedWithKatyusha, killedWithInfantry}) {
        stream->writeInt32(value);
    }
    stream->writeFloat32(musicVolume);
    stream->writeFloat32(soundVolume);
    stream->writeFloat32(vibraAmount);
    stream->writeInt16(tutorialHint ? 1 : 0);
    stream->writeInt16(vibraEnabled ? 1 : 0);
    for (const std::vector<int>* ids : {&unlockedCampaigns, &unlockedLevels}) {
        // Each list is preceded by its length, which the reader checks against the bytes left
        // before it takes an entry.
        stream->writeInt32(static_cast<int>(ids->size()));
        for (int id : *ids) {
            stream->writeInt32(id);
        }
    }
    stream->writeInt32(static_cast<int>(finishedLevels.size()));
    for (const auto& entry : finishedLevels) {
        stream->writeInt32(entry.first);
        entry.second.save(stream);
    }
    stream->writeInt32(lastSingleplayerCampaignId);
    stream->writeInt32(lastMultiplayerCampaignId);
    stream->writeFloat32(animationSpeed);
    stream->writeInt32(loadingHintCounter);
    stream->writeInt16(hasAdsFlag ? 1 : 0);
    stream->writeInt16(requestSocialInterval);
    stream->writeInt16(receivedSpecialReward ? 1 : 0);
    stream->writeInt16(receivedFacebookLikeReward ? 1 : 0);
    stream->writeInt32(analyticsTimeout);
    stream->writeInt64(static_cast<uint64_t>(analyticsAnswerTime));
    stream->writeInt16(analyticsEnabled ? 1 : 0);
    stream->writeInt16(enableDolbyDigital ? 1 : 0);

    const std::chrono::system_clock::time_point sessionNow = now.systemNow();
    // Adds the whole seconds since the load or the last save: 90.7 seconds are 90,700,000
    // microseconds and add 90. Moving the session start to the same moment keeps the next save
    // from counting them again.
    playtime += std::chrono::duration_cast<std::chrono::microseconds>(sessionNow - currentSessionTime).count() /
                1000000;
    currentSessionTime = sessionNow;
    stream->writeInt64(static_cast<uint64_t>(playtime));

    stream->writeInt8(cloudSaveEnabled ? 1 : 0);
    stream->writeInt8(cloudSaveEnabledPopupShown ? 1 : 0);
    stream->writeSizedString(savegameId);
    // Widened with its sign to 64 bits; the reader takes the lower 32 bits back, so that -1 comes
    // back as -1.
    stream->writeInt64(static_cast<uint64_t>(static_cast<int64_t>(cloudsaveProgress)));
    // Set before the row is written, so the file contains the time of its own save and not of the
    // one before.
    lastSaveTimestamp = now.calendarNow();
    stream->writeSizedString(qvutil::toString(lastSaveTimestamp));
    stream->writeSizedString(toString(lastDailyRewardTime));
    stream->writeInt8(lastDailyRewardDay);
    stream->writeInt32(lastPlayedLevel);
    stream->writeInt32(cloudSaveVersionId);
    stream->writeSizedString(toString(lastFacebookLike));
}

void PlayerProfile::copyStoredValues(const PlayerProfile& other)
{
    // Covers the single values of the user file. The unlock lists and finished levels are left out
    // because loadFromStream merges them and replaceFromStream replaces them. A value added to the
    // file has to be added here too, or a load would read it into the staged copy and then lose
    // it.
    name = other.name;
    gold = other.gold;
    xp = other.xp;
    appstartCount = other.appstartCount;
    wonMaps = other.wonMaps;
    tilesWalkedInfantry = other.tilesWalkedInfantry;
    killedInfantry = other.killedInfantry;
    killedTanks = other.killedTanks;
    killedAircraft = other.killedAircraft;
    killedAntiAir = other.killedAntiAir;
    killedArtillery = other.killedArtillery;
    killedTrucks = other.killedTrucks;
    killedImmovable = other.killedImmovable;
    killedWithTiger = other.killedWithTiger;
    killedWithKatyusha = other.killedWithKatyusha;
    killedWithInfantry = other.killedWithInfantry;
    musicVolume = other.musicVolume;
    soundVolume = other.soundVolume;
    vibraAmount = other.vibraAmount;
    tutorialHint = other.tutorialHint;
    vibraEnabled = other.vibraEnabled;
    lastSingleplayerCampaignId = other.lastSingleplayerCampaignId;
    lastMultiplayerCampaignId = other.lastMultiplayerCampaignId;
    animationSpeed = other.animationSpeed;
    loadingHintCounter = other.loadingHintCounter;
    hasAdsFlag = other.hasAdsFlag;
    requestSocialInterval = other.requestSocialInterval;
    receivedSpecialReward = other.receivedSpecialReward;
    receivedFacebookLikeReward = other.receivedFacebookLikeReward;
    analyticsTimeout = other.analyticsTimeout;
    analyticsAnswerTime = other.analyticsAnswerTime;
    analyticsEnabled = other.analyticsEnabled;
    enableDolbyDigital = other.enableDolbyDigital;
    playtime = other.playtime;
    cloudSaveEnabled = other.cloudSaveEnabled;
    cloudSaveEnabledPopupShown = other.cloudSaveEnabledPopupShown;
    savegameId = other.savegameId;
    cloudsaveProgress = other.cloudsaveProgress;
    lastSaveTimestamp = other.lastSaveTimestamp;
    lastDailyRewardTime = other.lastDailyRewardTime;
    lastDailyRewardDay = other.lastDailyRewardDay;
    lastPlayedLevel = other.lastPlayedLevel;
    cloudSaveVersionId = other.cloudSaveVersionId;
    lastFacebookLike = other.lastFacebookLike;
}

void PlayerProfile::setGold(int value)
{
    // Starting from zero sends the new value through the upper limit in addGold.
    gold = 0;
    addGold(value);
}

void PlayerProfile::addGold(int amount)
{
    // Added in 64 bits, since two large int values could overflow before the limit is applied. The
    // limit works upwards only: 100 gold and an amount of -150 leave -50, and the lower bound is
    // the smallest int.
    const int64_t sum = static_cast<int64_t>(gold) + amount;
    if (sum > MatchLimits::kMaxPurse) {
        kite::KTLog("Error: PlayerProfile: the purse holds at most %d gold; %lld are not kept", MatchLimits::kMaxPurse,
                    static_cast<long long>(sum - MatchLimits::kMaxPurse));
    }
    gold = static_cast<int>(std::min<int64_t>(std::max<int64_t>(sum, INT_MIN), MatchLimits::kMaxPurse));
}

bool PlayerProfile::readUserRows(DataInputStream* stream)
{
    // The version is forced into the known range: 0 is read as 1, and a number above FILE_VERSION
    // is read with the newest known layout.
    const int version = std::max(1, std::min(FILE_VERSION, stream->readInt32()));
    name = stream->readSizedString();
    gold = stream->readInt32();
    if (gold > MatchLimits::kMaxPurse) {
        kite::KTLog("Error: PlayerProfile: a purse of %d gold is past the %d a purse holds; kept at that", gold,
                    MatchLimits::kMaxPurse);
        gold = MatchLimits::kMaxPurse;
    }
    xp = stream->readInt32();
    // Rows that came with later versions also sit in the middle of the file. In a version 1 file
    // the number after the experience is already wonMaps, so reading without this test would shift
    // all rows behind it.
    if (version >= 2) {
        appstartCount = stream->readInt32();
    }
    // The same order as in writeUserRows; two exchanged names here would swap counters without any
    // read error.
    for (int* value : {&wonMaps, &tilesWalkedInfantry, &killedInfantry, &killedTanks, &killedAircraft,
                       &killedAntiAir, &killedArtillery, &killedTrucks, &killedImmovable, &killedWithTiger,
                       &killedWithKatyusha, &killedWithInfantry}) {
        *value = stream->readInt32();
    }
    musicVolume = stream->readFloat32();
    soundVolume = stream->readFloat32();
    if (version >= 2) {
        vibraAmount = stream->readFloat32();
    }
    tutorialHint = readFlag16(stream);
    vibraEnabled = readFlag16(stream);
    for (std::vector<int>* ids : {&unlockedCampaigns, &unlockedLevels}) {
        const int count = stream->readInt32();
        // Stops before the loop, so a damaged length cannot make the list grow without bound.
        if (!countFits(stream, count, 4, "unlock")) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            // Appends without looking for duplicates, so the lists must be empty on entry, as they
            // are in a freshly made staged profile.
            ids->push_back(stream->readInt32());
        }
    }
    const int finishedCount = stream->readInt32();
    if (!countFits(stream, finishedCount, 8, "finished level")) {
        return false;
    }
    for (int i = 0; i < finishedCount; ++i) {
        const int level = stream->readInt32();
        finishedLevels[level].load(stream);
    }
    lastSingleplayerCampaignId = stream->readInt32();
    lastMultiplayerCampaignId = stream->readInt32();
    animationSpeed = stream->readFloat32();
    loadingHintCounter = stream->readInt32();
    hasAdsFlag = readFlag16(stream);
    if (version >= 2) {
        requestSocialInterval = stream->readInt16();
    }
    if (version >= 3) {
        receivedSpecialReward = readFlag16(stream);
    }
    receivedFacebookLikeReward = readFlag16(stream);
    if (version >= 4) {
        analyticsTimeout = stream->readInt32();
        analyticsAnswerTime = stream->readInt64();
        analyticsEnabled = readFlag16(stream);
    }
    if (version >= 5) {
        enableDolbyDigital = readFlag16(stream);
    }
    if (version >= 6) {
        playtime = stream->readInt64();
        kite::KTLog("Load Playtime: %i", static_cast<int>(playtime));
        cloudSaveEnabled = stream->readInt8() == 1;
        cloudSaveEnabledPopupShown = stream->readInt8() == 1;
        savegameId = stream->readSizedString();
        // Reverses the widening in writeUserRows: the lower 32 bits are the original number.
        cloudsaveProgress = static_cast<int>(static_cast<uint32_t>(stream->readInt64()));
        lastSaveTimestamp = fromString(stream->readSizedString());
    }
    if (version >= 7) {
        lastDailyRewardTime = fromString(stream->readSizedString());
        lastDailyRewardDay = stream->readInt8();
        lastPlayedLevel = stream->readInt32();
    }
    if (version >= 8) {
        cloudSaveVersionId = stream->readInt32();
    }
    if (version >= 9) {
        lastFacebookLike = fromString(stream->readSizedString());
    }
    // Single reads are not checked. This one test after the last row decides about the whole file,
    // and on false the caller throws the staged values away.
    if (stream->hasFailed()) {
        qvutil::logError("PlayerProfile: " + std::string(USER_FILE) + " ends early: " + stream->getFailureReason());
        return false;
    }
    return true;
}

bool PlayerProfile::loadFromStream(DataInputStream* stream)
{
    if (stream == nullptr) {
        return false;
    }
    // Read into a copy so that a damaged file leaves this profile as it was.
    PlayerProfile* staged = new PlayerProfile();
    // The staged copy starts with the present values, so rows that an older file does not have
    // keep them when everything is copied back.
    staged->copyStoredValues(*this);
    const bool whole = staged->readUserRows(stream);
    stream->close();
    if (whole) {
        copyStoredValues(*staged);
        // Lists are merged, not replaced: with campaigns 1 and 2 present and 2 and 3 in the file,
        // the result is 1, 2 and 3. For a finished level that both know, the file's entry wins.
        for (int id : staged->unlockedCampaigns) {
            addUnlockedCampaign(id);
        }
        for (int id : staged->unlockedLevels) {
            addUnlockedLevel(id);
        }
        for (const auto& entry : staged->finishedLevels) {
            finishedLevels[entry.first] = entry.second;
        }
    }
    // Made with new and not autoreleased, so this release gives up the reference from its
    // creation.
    staged->release();
    return whole;
}

bool PlayerProfile::replaceFromStream(DataInputStream* stream)
{
    if (stream == nullptr) {
        return false;
    }
    // Rows an older file lacks keep the present values, as in loadFromStream; the lists start empty.
    PlayerProfile* staged = new PlayerProfile();
    staged->copyStoredValues(*this);
    const bool whole = staged->readUserRows(stream);
    stream->close();
    if (whole) {
        copyStoredValues(*staged);
        // Here the file's lists take over completely: with campaigns 1 and 2 present and 2 and 3
        // in the file, the result is 2 and 3.
        unlockedCampaigns = staged->unlockedCampaigns;
        unlockedLevels = staged->unlockedLevels;
        finishedLevels = staged->finishedLevels;
    }
    staged->release();
    return whole;
}

bool PlayerProfile::loadOnlineConfigFromStream(DataInputStream* stream)
{
    if (stream == nullptr) {
        return false;
    }
    // Working copies of the present entries: the file's entries overwrite or extend them, and
    // entries the file does not mention stay. The members are assigned at the end, when the whole
    // file has proved readable.
    std::map<std::string, int> interstitials = interstitialWeights;
    std::map<std::string, int> offerwalls = offerwallWeights;
    std::map<std::string, int> rateMe = rateMeTimeouts;
    bool whole = true;
    // Each entry holds at least a string length and a number.
    for (std::map<std::string, int>* weights : {&interstitials, &offerwalls}) {
        const int count = stream->readInt32();
        whole = whole && countFits(stream, count, 8, "weight");
        for (int i = 0; whole && i < count; ++i) {
            const std::string network = stream->readSizedString();
            (*weights)[network] = stream->readInt32();
        }
    }
    // Read even after an impossible count; the two numbers are then meaningless, but the function
    // returns before they are stored.
    const int refreshTime = stream->readInt32();
    const int timer = stream->readInt32();
    const int rateMeCount = whole ? stream->readInt32() : 0;
    whole = whole && countFits(stream, rateMeCount, 8, "rate-me");
    for (int i = 0; whole && i < rateMeCount; ++i) {
        std::string key = stream->readSizedString();
        // A key with "timeout" in it is renamed by its place in the list, whatever its exact
        // spelling: as the second entry it becomes "RateMe.rateme.timeout.1". Other keys stay as
        // they are.
        if (key.find("timeout") != std::string::npos) {
            key = kRateMeTimeoutPrefix + std::to_string(i);
        }
        rateMe[key] = stream->readInt32();
    }
    if (stream->hasFailed()) {
        qvutil::logError("PlayerProfile: " + std::string(ONLINE_CONFIG_FILE) +
                         " ends early: " + stream->getFailureReason());
        whole = false;
    }
    stream->close();
    if (!whole) {
        return false;
    }
    interstitialWeights = interstitials;
    offerwallWeights = offerwalls;
    rateMeTimeouts = rateMe;
    interstitialRefreshTime = refreshTime;
    supersonicTimer = timer;
    return true;
}

void PlayerProfile::saveOnlineConfig(DataOutputStream* stream) const
{
    // Unlike the user file, this one has no version number in front, so the reader cannot tell one
    // layout from another and both sides have to keep the same order.
    for (const std::map<std::string, int>* entries : {&interstitialWeights, &offerwallWeights}) {
        stream->writeInt32(static_cast<int>(entries->size()));
        for (const auto& entry : *entries) {
            stream->writeSizedString(entry.first);
            stream->writeInt32(entry.second);
        }
    }
    stream->writeInt32(interstitialRefreshTime);
    stream->writeInt32(supersonicTimer);
    stream->writeInt32(static_cast<int>(rateMeTimeouts.size()));
    for (const auto& entry : rateMeTimeouts) {
        stream->writeSizedString(entry.first);
        stream->writeInt32(entry.second);
    }
}

std::string PlayerProfile::toString(int64_t value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

int64_t PlayerProfile::fromString(const std::string& text)
{
    std::istringstream input(text);
    int64_t value = 0;
    // Text without a leading number, or with one too large for 64 bits, gives 0. Reading stops at
    // the first other character, so "12x" gives 12.
    if (!(input >> value)) {
        return 0;
    }
    return value;
}

void PlayerProfile::setAnalyticsPopupState(bool accepted)
{
    analyticsEnabled = accepted;
    // The time is noted for a refusal as well as for a consent.
    analyticsAnswerTime = activeClock().calendarNow();
}

void PlayerProfile::addXp(int amount)
{
    // Zero and negative amounts are ignored, so experience cannot be lowered this way; setXp has
    // no such test.
    if (amount >= 1) {
        xp += amount;
    }
}

void PlayerProfile::updateKilledUnits(ICombatUnit* unit)
{
    // Each unit raises one counter at most, and a category without a case counts nowhere. The
    // killedWith counters are not touched here.
    switch (unit->getCategory()) {
    case UNIT_CATEGORY_BUILDING: ++killedImmovable; break;
    case UNIT_CATEGORY_AIRPLANES: ++killedAircraft; break;
    case UNIT_CATEGORY_ANTI_AIRPLANES: ++killedAntiAir; break;
    case UNIT_CATEGORY_ARTILLERY: ++killedArtillery; break;
    case UNIT_CATEGORY_TRUCK: ++killedTrucks; break;
    case UNIT_CATEGORY_TANK: ++killedTanks; break;
    case UNIT_CATEGORY_INFANTRY: ++killedInfantry; break;
    default: break;
    }
}

std::string PlayerProfile::getNextHintIndex()
{
    const int counter = loadingHintCounter;
    // Hint numbers start at 1 and have two digits: a counter of 0 gives "01", 8 gives "09" and 9
    // gives "10".
    const std::string key = kHintPrefix + std::string(counter < 9 ? "0" : "") + std::to_string(counter + 1);
    if (languageString(key) != key) {
        // Each hint with a text is shown once, in order. When the next number has none, the
        // counter stays and equals the number of hints to draw from below.
        ++loadingHintCounter;
        return key;
    }
    const int ads = hasAdsFlag ? 1 : 0;
    if (counter + ads == 0) {
        // No hint has a text at all: the first key stands in.
        return key;
    }
    // With 12 hints and ads switched on the range is 1 to 13: a draw of 5 gives hint "05", and 13
    // gives the hint about removing ads. Without ads the range ends at 12.
    const int drawn = qvutil::Rand::instance.inRange(1, counter + ads);
    if (drawn <= counter) {
        return kHintPrefix + std::string(drawn < 10 ? "0" : "") + std::to_string(drawn);
    }
    return std::string(kHintPrefix) + "NOADS";
}

void PlayerProfile::setMusicVolume(float volume)
{
    musicVolume = volume;
    // Tells the sound system at once, so that music already playing follows the new volume.
    SoundSystem::sharedInstance()->onMusicVolumeChanged(musicVolume);
}

void PlayerProfile::setAnimationSpeed(float speed)
{
    // Keeps the speed below 1: a value of 1.0 or more becomes 0.9999. There is no lower limit.
    animationSpeed = speed < 1.0f ? speed : 0.9999f;
}

kite::KTSize PlayerProfile::getButtonBorder() const
{
    return kite::KTSize(buttonBorder.width + getNotchOffset(), buttonBorder.height);
}

float PlayerProfile::getButtonBorderLR() const
{
    return buttonBorder.width + getNotchOffset();
}

float PlayerProfile::getNotchOffset() const
{
    return IOSUtils::getNotchOffset();
}

float PlayerProfile::getButtonBorderUD() const
{
    return buttonBorder.height;
}

bool PlayerProfile::showFacebookLikePopup() const
{
    if (receivedFacebookLikeReward) {
        return false;
    }
    const int64_t now = activeClock().calendarNow();
    // The difference is in seconds and the timeout in minutes: after 17,999 seconds the result is
    // 299.98 and still false, after 18,000 it is true.
    return static_cast<double>(now - lastFacebookLike) / 60.0 >= facebookLikeTimeout;
}

void PlayerProfile::updateLastFacebookLike()
{
    lastFacebookLike = activeClock().calendarNow();
}

bool PlayerProfile::syncSocialName()
{
    // A name that differs from the default text in the current language is treated as the player's
    // own and kept.
    if (name != languageString(kDefaultNameKey)) {
        return false;
    }
    std::string playerName;
    if (sServices == nullptr || !sServices->getActivePlayerName(playerName) || playerName.empty()) {
        return false;
    }
    name = playerName;
    return true;
}

bool PlayerProfile::hasUnlockedCampaign(int id) const
{
    return std::find(unlockedCampaigns.begin(), unlockedCampaigns.end(), id) != unlockedCampaigns.end();
}

void PlayerProfile::addUnlockedCampaign(int id)
{
    // Keeps the list free of duplicates, which loadFromStream counts on when it merges a file.
    if (!hasUnlockedCampaign(id)) {
        unlockedCampaigns.push_back(id);
    }
}

bool PlayerProfile::hasUnlockedLevel(int id) const
{
    return std::find(unlockedLevels.begin(), unlockedLevels.end(), id) != unlockedLevels.end();
}

void PlayerProfile::addUnlockedLevel(int id)
{
    if (!hasUnlockedLevel(id)) {
        unlockedLevels.push_back(id);
    }
}

bool PlayerProfile::hasFinishedLevel(int level) const
{
    return finishedLevels.count(level) > 0;
}

bool PlayerProfile::hasPerfectlyFinishedLevel(int level) const
{
    // find() leaves the map unchanged; the index operator would add an entry, and hasFinishedLevel
    // would then report the level as finished.
    const auto entry = finishedLevels.find(level);
    return entry != finishedLevels.end() && entry->second.perfect;
}

void PlayerProfile::addFinishedLevel(int level, bool perfect)
{
    finishedLevels[level].perfect = perfect;
}

bool PlayerProfile::getCloudSaveEnabled() const
{
    kite::KTLog("%s - %s", "getCloudSaveEnabled", cloudSaveEnabled ? "true" : "false");
    return cloudSaveEnabled;
}

std::string PlayerProfile::getLastSaveTimestamp() const
{
    return qvutil::toString(lastSaveTimestamp);
}

void PlayerProfile::incrementCloudsaveProgress()
{
    ++cloudsaveProgress;
    kite::KTLog("%s, progress: %i", "incrementCloudsaveProgress", cloudsaveProgress);
}

void PlayerProfile::updateSavegameID()
{
    savegameId = qvinternal::Platform::getRandomUUID();
    // Saved immediately, so the new id is not lost if the game ends before the next save.
    save();
}

bool PlayerProfile::getShowDailyRewardPopup() const
{
    const int64_t now = activeClock().calendarNow();
    // Also covers a clock that was set back behind the last claim: no reward is offered until it
    // has passed that time.
    if (now <= lastDailyRewardTime) {
        return false;
    }
    const std::tm today = localDate(now);
    const std::tm claimed = localDate(lastDailyRewardTime);
    // Compares calendar days, not hours: a claim at 23:50 allows the next one at 00:05. The year
    // is needed because the same day number returns each year.
    return today.tm_year != claimed.tm_year || today.tm_yday != claimed.tm_yday;
}

bool PlayerProfile::getIsFollowingRewardDay() const
{
    const int64_t now = activeClock().calendarNow();
    if (now <= lastDailyRewardTime) {
        return false;
    }
    // Local midnight two calendar days after the claim's day ends the following day, however
    // long a daylight-saving night makes those days.
    std::tm end = localDate(lastDailyRewardTime);
    end.tm_hour = 0;
    end.tm_min = 0;
    end.tm_sec = 0;
    // mktime carries days past the end of the month over: a claim on 30 January gives day 32,
    // which is 1 February, so all of 31 January still counts.
    end.tm_mday += 2;
    // Lets mktime find out whether daylight saving applies on the end day, instead of taking over
    // the setting of the claim's day.
    end.tm_isdst = -1;
    return now < static_cast<int64_t>(std::mktime(&end));
}

void PlayerProfile::updateLastDailyRewardTime()
{
    lastDailyRewardTime = activeClock().calendarNow();
}

void PlayerProfile::increaseLastDailyRewardDay()
{
    // Runs from 1 to 7 and starts again: 0 becomes 1, 6 becomes 7, and 7 becomes 1.
    lastDailyRewardDay = lastDailyRewardDay > 6 ? 1 : lastDailyRewardDay + 1;
}

int PlayerProfile::getDailyRewardAmount(int day) const
{
    if (day < 1 || day > 7) {
        // Days outside 1 to 7 pay nothing, which includes the 0 of a profile without a claim.
        return 0;
    }
    const auto entry = dailyRewardAmounts.find(day);
    return entry != dailyRewardAmounts.end() ? entry->second : 0;
}

void PlayerProfile::onLogin(const std::string&, qvutil::SocialGamingPlayer* player)
{
    loggedInToGameServices = true;
    // A login without a player object still counts as logged in but leaves the participant id
    // empty.
    onlineParticipantId = player != nullptr ? player->getPlayerIdentifier() : std::string();
}

void PlayerProfile::onLoginFailed(const std::string&)
{
    onlineParticipantId.clear();
}

void PlayerProfile::onLogout(const std::string&)
{
    onlineParticipantId.clear();
}

} // namespace ashvale
