/*
 * Links the game's achievement ids and step counts to the local game service. createWithBackend
 * reads the configured table into shared records; the first report or list request then loads the
 * service's state, and calls made before it is there wait. cacheLoaded copies the state into the
 * records, replays the waiting reports and answers a waiting list request. From then on a report
 * that has to be sent runs through setAchievementProgress, report and reportFinished, which
 * updates the record and tells the manager.
 */
#include "framework/services/socialgaming/platform/AchievementHelper.h"

#include "framework/core/Language.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/socialgaming/SocialGamingAchievement.h"
#include "framework/services/socialgaming/platform/GameServiceScreen.h"
#include "framework/services/socialgaming/platform/SocialGamingBackendGameCenter.h"
#include "framework/services/socialgaming/platform/SocialGamingManager.h"

#include <cstdio>

namespace qvplatform {

namespace {

const char* const kHeader = "SocialGamingBackendGameCenter(";

// Begins with its own line break, so it can be appended straight to a log text.
std::string threadLine()
{
    return "\n    Thread: " + FrameworkWrapper::getThreadInfo();
}

// A completed achievement reads "Unlocked" whatever its percentage. Otherwise the cast cuts off
// the fraction, so 99.9 shows as 99%.
std::string percentText(const LocalAchievement& state)
{
    if (state.completed) {
        return "Unlocked";
    }
    char text[16];
    snprintf(text, sizeof(text), "%d%%", static_cast<int>(state.percentComplete));
    return text;
}

}  // namespace

// The helper has to be owned by a shared_ptr: without one weak_from_this gives an empty pointer,
// and the service's answers would be dropped. The table is read here, before a report can look up
// a record.
std::shared_ptr<AchievementHelper> AchievementHelper::createWithBackend(SocialGamingBackendGameCenter* backend,
                                                                        const BackendData& data, bool enableDebug)
{
    auto helper = std::make_shared<AchievementHelper>(backend, enableDebug);
    helper->readAchievementTable(data);
    return helper;
}

AchievementHelper::AchievementHelper(SocialGamingBackendGameCenter* backend, bool enableDebug)
    : mEnableDebugLogs(enableDebug), mBackend(backend)
{
    mAchievementCache.reserve(20);
    mPendingSetAchievementProgressCalls.reserve(5);
}

const std::string& AchievementHelper::moduleIdentifier() const
{
    return mBackend->moduleIdentifier();
}

void AchievementHelper::readAchievementTable(const BackendData& data)
{
    std::string text = kHeader + moduleIdentifier() + "): Achievement Data:";
    // Entries are numbered from 0 without gaps, as the first number with no gameId ends the table.
    // Entries 0, 1 and 3 therefore give two records.
    for (int n = 0;; ++n) {
        const std::string stem = "gamecenter.achievement." + std::to_string(n);
        if (data.find(stem + ".gameId") == data.end()) {
            break;
        }
        const std::string local = FrameworkWrapper::getStringProperty(stem + ".gameId", data, "");
        // Without a storeId the local id is also used as the remote one.
        const std::string remote = FrameworkWrapper::getStringProperty(stem + ".storeId", data, local);
        const std::string typeName = FrameworkWrapper::getStringProperty(stem + ".type", data, "");
        const uint64_t type = typeName == "default"       ? SocialGamingAchievement::TYPE_STANDARD
                              : typeName == "incremental" ? SocialGamingAchievement::TYPE_INCREMENTAL
                                                          : SocialGamingAchievement::TYPE_UNKNOWN;
        const int32_t steps = FrameworkWrapper::getIntegerProperty(stem + ".steps", data, 1);
        auto record = SocialGamingAchievement::createWithAchievementId(local, remote, type, steps);
        mAchievementCache.push_back(record);
        // The list and the map share the same record, so a change made through one is seen through
        // the other. If a gameId occurs twice, the map points to the later record.
        mAchievementMappings[local] = record;
        text += "\n    Local Identifier: " + local + "\n    Remote Identifier: " + remote +
                "\n    Type: " + std::to_string(type) + "\n    Steps: " + std::to_string(steps);
    }
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug(text);
    }
}

void AchievementHelper::unlockAchievement(const std::string& identifier, bool forceSend)
{
    // The step count matters for incremental achievements; a standard one is sent as 100 percent
    // whatever the count.
    setAchievementProgress(identifier, 1, forceSend);
}

// `steps` is the total reached, not an addition to earlier steps. Until the cache is loaded the
// call is only queued, because the checks below need the service's state. `forceSend` skips those
// checks, so progress the record already has is sent again.
void AchievementHelper::setAchievementProgress(const std::string& identifier, int32_t steps, bool forceSend)
{
    if (!mAchievementCacheLoaded) {
        mPendingSetAchievementProgressCalls.push_back(
            CachedAchievementCall::createWithAchievementId(identifier, steps, forceSend, this));
        if (!mAchievementCacheRequested) {
            requestAchievementCache();
        }
        return;
    }
    std::shared_ptr<SocialGamingAchievement> record = getAchievementFromLocalId(identifier);
    const uint64_t type = record ? record->achievementType() : SocialGamingAchievement::TYPE_UNKNOWN;
    // Nothing new to tell the service, but the caller still gets its answer, as if the report had
    // been sent.
    if (record && record->isUnlocked() && !forceSend) {
        SocialGamingManager::fireOnAchievementSubmitted(moduleIdentifier(), identifier);
        return;
    }
    if (type == SocialGamingAchievement::TYPE_STANDARD) {
        report(record, 100.0f, steps);
    } else if (type == SocialGamingAchievement::TYPE_INCREMENTAL) {
        // With a total of 20, 5 steps make 25 percent. If the record already stands at 25, nothing
        // is sent and the call is answered as submitted; 6 steps make 30 and are reported.
        const float percentage = static_cast<float>(steps) / static_cast<float>(record->totalProgress()) * 100.0f;
        if (!forceSend && !(percentage > record->getPercentageProgress())) {
            SocialGamingManager::fireOnAchievementSubmitted(moduleIdentifier(), identifier);
            return;
        }
        report(record, percentage, steps);
    } else {
        // Reached when the id is not in the table or its record has an unknown type.
        SocialGamingManager::fireOnFailedToSubmitAchievement(moduleIdentifier(), identifier);
    }
}

// Finds the service's object for a record or makes it on first use. The key is the local id, while
// the object itself carries the remote one. The returned reference stays valid, since a std::map
// does not move its entries when others are added.
LocalAchievement& AchievementHelper::gameCenterAchievement(const SocialGamingAchievement& record)
{
    auto found = mGameCenterAchievements.find(record.localIdentifier());
    if (found == mGameCenterAchievements.end()) {
        LocalAchievement made;
        made.identifier = record.remoteIdentifier();
        found = mGameCenterAchievements.emplace(record.localIdentifier(), made).first;
    }
    return found->second;
}

// The record must not be null. The caller ensures this, because a missing record counts as
// TYPE_UNKNOWN and never gets here.
void AchievementHelper::report(const std::shared_ptr<SocialGamingAchievement>& record, float percentage,
                               int32_t steps)
{
    LocalAchievement& achievement = gameCenterAchievement(*record);
    achievement.percentComplete = percentage;
    if (mEnableDebugLogs) {
        std::string text = kHeader + moduleIdentifier() + "): GKAchievement reportAchievements" +
                           "\n    Achievement ID: " + record->localIdentifier() +
                           "\n    Gamecenter Achievement ID: " + record->remoteIdentifier();
        if (record->achievementType() == SocialGamingAchievement::TYPE_INCREMENTAL) {
            text += "\n    Num Steps: " + std::to_string(steps);
        }
        FrameworkWrapper::logDebug(text + threadLine());
    }
    // The answer may come after the helper is gone. The weak pointer then fails to lock and the
    // answer is dropped, instead of reaching a destroyed object.
    std::weak_ptr<AchievementHelper> helper = weak_from_this();
    const std::string identifier = record->localIdentifier();
    LocalGameService::sharedInstance()->reportAchievements(
        {achievement}, [helper, identifier, steps](const std::string& error) {
            if (auto alive = helper.lock()) {
                alive->reportFinished(identifier, steps, error);
            }
        });
}

// Changes the record only after the service has accepted the report, so a failed one leaves
// progress and unlock state as they were and can be sent again.
void AchievementHelper::reportFinished(const std::string& identifier, int32_t steps, const std::string& error)
{
    if (!error.empty()) {
        if (mEnableDebugLogs) {
            FrameworkWrapper::logError(kHeader + moduleIdentifier() + "): setAchievementProgress:\n" +
                                       "    Error submitting achievement: " + error + threadLine());
        }
        SocialGamingManager::fireOnFailedToSubmitAchievement(moduleIdentifier(), identifier);
        return;
    }
    SocialGamingManager::fireOnAchievementSubmitted(moduleIdentifier(), identifier);
    // This lookup finds a record, as the identifier was taken from one in report and the map loses
    // no entries.
    std::shared_ptr<SocialGamingAchievement> record = getAchievementFromLocalId(identifier);
    record->setCurrentProgress(steps);
    if (record->achievementType() == SocialGamingAchievement::TYPE_STANDARD) {
        record->setIsUnlocked(true);
        // A standard achievement is announced as unlocked after each accepted report, also a
        // forced repeat. An incremental one is announced when its steps reach the total and the
        // record is not yet unlocked: with a total of 20, at 20 but not at 19.
        SocialGamingManager::fireOnAchievementUnlocked(moduleIdentifier(), identifier);
    } else if (steps >= record->totalProgress() && !record->isUnlocked()) {
        record->setIsUnlocked(true);
        SocialGamingManager::fireOnAchievementUnlocked(moduleIdentifier(), identifier);
    }
}

void AchievementHelper::requestAchievements()
{
    if (!mAchievementCacheLoaded) {
        mHasPendingRequestAchievementCall = true;
        if (!mAchievementCacheRequested) {
            requestAchievementCache();
        }
        return;
    }
    // These are plain qvutil entries filled from the records, not the shared qvplatform records of
    // the same class name.
    std::vector<qvutil::SocialGamingAchievement> list;
    for (const auto& record : mAchievementCache) {
        list.push_back({record->localIdentifier(), record->currentProgress(), record->totalProgress(),
                        record->isUnlocked()});
    }
    SocialGamingManager::fireOnAchievementsReceived(moduleIdentifier(), list);
}

void AchievementHelper::requestAchievementCache()
{
    // Set before the load starts, so that reports and list requests made while it runs do not
    // start another.
    mAchievementCacheRequested = true;
    std::weak_ptr<AchievementHelper> helper = weak_from_this();
    LocalGameService::sharedInstance()->loadAchievements(
        [helper](const std::vector<LocalAchievement>& loaded, const std::string& error) {
            if (auto alive = helper.lock()) {
                alive->cacheLoaded(loaded, error);
            }
        });
}

void AchievementHelper::cacheLoaded(const std::vector<LocalAchievement>& loaded, const std::string& error)
{
    // substr(1) drops the line break that threadLine starts with, since one has just been added.
    std::string text = kHeader + moduleIdentifier() + "): requestAchievementCache:\n    Error: " +
                       (error.empty() ? "(null)" : error) + "\n" + threadLine().substr(1);
    if (!error.empty()) {
        // Reports and a list request stay waiting; only a cleared cache loads again.
        if (mEnableDebugLogs) {
            FrameworkWrapper::logDebug(text);
        }
        return;
    }
    text += "\n    AchievementCount " + std::to_string(loaded.size());
    for (const LocalAchievement& achievement : loaded) {
        std::shared_ptr<SocialGamingAchievement> record = getAchievementFromRemoteId(achievement.identifier);
        // The service may list achievements that the table lacks. They are skipped with a warning,
        // and the others are still taken over.
        if (!record) {
            FrameworkWrapper::logWarning("No achievement matches the remote id: " + achievement.identifier);
            continue;
        }
        // Keeps the service's object, so a later report changes the percentage on it and leaves
        // its other values as loaded.
        mGameCenterAchievements[record->localIdentifier()] = achievement;
        record->setIsUnlocked(achievement.completed);
        if (record->achievementType() == SocialGamingAchievement::TYPE_INCREMENTAL) {
            record->setPercentage(static_cast<float>(achievement.percentComplete));
            text += "\n    Incremental Achievement: " + achievement.identifier + "\n      Achievement Identifier: " +
                    record->localIdentifier() + "\n      Progress: " + std::to_string(record->currentProgress()) +
                    "/" + std::to_string(record->totalProgress());
        } else {
            // A standard achievement has no partial progress: it counts as 1 when unlocked and 0
            // otherwise.
            record->setCurrentProgress(record->isUnlocked() ? 1 : 0);
            text += "\n    Standard Achievement: " + achievement.identifier + "\n      Achievement Identifier: " +
                    record->localIdentifier();
        }
    }
    // Must come before the replay and the list request below: while the flag is false,
    // setAchievementProgress queues its call and requestAchievements only notes that it is
    // waiting.
    mAchievementCacheLoaded = true;
    std::vector<std::shared_ptr<CachedAchievementCall>> queued;
    // The queue is emptied into a local list first, so a call added during the replay cannot
    // disturb the loop.
    queued.swap(mPendingSetAchievementProgressCalls);
    for (const auto& call : queued) {
        call->execute();
    }
    // Comes after the replay, so the waiting reports have been handed on before the list is built.
    if (mHasPendingRequestAchievementCall) {
        mHasPendingRequestAchievementCall = false;
        requestAchievements();
    }
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug(text);
    }
}

std::shared_ptr<SocialGamingAchievement> AchievementHelper::getAchievementFromLocalId(
    const std::string& localIdentifier) const
{
    auto found = mAchievementMappings.find(localIdentifier);
    return found != mAchievementMappings.end() ? found->second : nullptr;
}

// Searches in table order, so the first record wins if two share a remote id.
std::shared_ptr<SocialGamingAchievement> AchievementHelper::getAchievementFromRemoteId(
    const std::string& remoteIdentifier) const
{
    for (const auto& record : mAchievementCache) {
        if (record->remoteIdentifier() == remoteIdentifier) {
            return record;
        }
    }
    return nullptr;
}

void AchievementHelper::showAchievements()
{
    LocalGameService* service = LocalGameService::sharedInstance();
    std::vector<GameServiceScreen::Row> rows;
    // The records give only the ids and the order; titles and states come straight from the
    // service. The screen therefore works before the cache is loaded.
    for (const auto& record : mAchievementCache) {
        const std::string& remote = record->remoteIdentifier();
        const LocalGameService::Title title = service->achievementTitle(remote);
        rows.emplace_back(title.description.empty() ? title.title : title.title + ": " + title.description,
                          percentText(service->achievementState(remote)));
    }
    // If no screen could be presented, the close is announced here. Otherwise
    // gameCenterViewControllerDidFinish does it later.
    if (!GameServiceScreen::presentWithDelegate(qvutil::Language::getString("T_GAMESERVICE_ACHIEVEMENTS"), rows, weak_from_this())) {
        SocialGamingManager::fireOnSocialGamingUIClosed(moduleIdentifier());
    }
}

void AchievementHelper::gameCenterViewControllerDidFinish(GameServiceScreen* screen)
{
    screen->dismiss();
    SocialGamingManager::fireOnSocialGamingUIClosed(moduleIdentifier());
}

// Makes the next report or list request load the service's state again. The records are reset but
// stay in place, since the table is read only at creation. Waiting reports are dropped unsent, and
// so is a waiting list request.
void AchievementHelper::clearAcheivementCache()
{
    mAchievementCacheLoaded = false;
    mAchievementCacheRequested = false;
    mHasPendingRequestAchievementCall = false;
    mPendingSetAchievementProgressCalls.clear();
    for (const auto& record : mAchievementCache) {
        record->clear();
    }
}

}  // namespace qvplatform
