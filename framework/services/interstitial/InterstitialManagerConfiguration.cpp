/*
 * Declares the modules of the service for all platforms: two rewarded ones with their backend
 * data, and a list of names bound to the dummy type.
 */
#include "framework/services/interstitial/InterstitialManager.h"

namespace {
// The ad network's identifier of this game.
const char* const kUnityAdsGameId = "4129608";
}  // namespace

namespace qvinternal {

void readInterstitialManagerConfiguration(qvutil::InterstitialManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    const struct {
        const char* module;
        const char* adUnit;
        const char* rewardAmount;
    } unityAdsModules[] = {
        {"UnityAdsDailyRewardInterstitial", "Daily_Reward_iOS", "1"},
        {"UnityAdsRewardedInterstitial", "Rewarded_iOS", "200"},
    };
    for (const auto& entry : unityAdsModules) {
        manager->createModule(entry.module, "unityads", all);
        manager->setBackendData(entry.module, "unityads.game.id", kUnityAdsGameId, all);
        manager->setBackendData(entry.module, "unityads.ad.unit.id", entry.adUnit, all);
        manager->setBackendData(entry.module, "unityads.use.rewarded.interstitial", "true", all);
        // Backend data is text, so the amounts are kept as strings, "1" for the first module and
        // "200" for the second.
        manager->setBackendData(entry.module, "unityads.reward.amount", entry.rewardAmount, all);
        manager->setBackendData(entry.module, "unityads.debug.logs", "none", all);
    }
    // These get no backend data. A rotation that lists one of them as a child leaves it out,
    // because its create() skips children of type "dummy".
    for (const char* module : {"AdColonyDailyRewardInterstitial", "AdColonyInterstitials",
                               "AdColonyRewardInterstitials", "AdmobInterstitials", "ChartboostInterstitials",
                               "DefaultInterstitials", "TapsellInterstitials", "UnityAdsInterstitial"}) {
        manager->createModule(module, "dummy", all);
    }
}

}  // namespace qvinternal
