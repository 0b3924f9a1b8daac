#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvplatform {

class MainQueueTimer;

// What the local ad network tells its receivers; the same object receives the initialisation,
// load and show events.
class AdNetworkReceiver {
public:
    virtual ~AdNetworkReceiver() {}

    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(int error, const std::string& message) = 0;
    virtual void onAdLoaded(const std::string& placementId) = 0;
    virtual void onAdFailedToLoad(const std::string& placementId, int error, const std::string& message) = 0;
    virtual void onShowStart(const std::string& placementId) = 0;
    virtual void onShowClick(const std::string& placementId) = 0;
    // finishState: AdvertOverlay::kFinishCompleted or kFinishSkipped.
    virtual void onShowComplete(const std::string& placementId, int finishState) = 0;
    virtual void onShowFailed(const std::string& placementId, int error, const std::string& message) = 0;
};

// How a placement of the local network behaves.
struct AdPlacementSettings {
    // "fill" loads an ad, "error:<code>" fails the load with that code, "none" never answers.
    std::string loadAnswer = "fill";
    double loadSeconds = 2.0;
    int videoSeconds = 15;
    int skipSeconds = 5;
};

// The ad network of this platform: a local simulator with the operations of an advertising SDK.
// It initialises after a short delay, loads a placement's ad after its delay (or fails, or stays
// silent, as the placement is set up) and shows a loaded ad as a full-screen advert over every
// scene (AdvertOverlay in the platform's overlay host). Nothing is tracked. Answers come in main-
// queue tasks; main thread only.
class LocalAdNetwork {
public:
    static constexpr const char* kVersion = "4.9.2-local";
    // Load and show error codes, as an advertising SDK reports them.
    static constexpr int kLoadErrorInternal = 1;
    static constexpr int kShowErrorNotReady = 1;
    static constexpr int kShowErrorNoWindow = 2;

    static LocalAdNetwork* sharedNetwork();
    // Drops the network and its pending answers; the next sharedNetwork() starts uninitialised.
    static void purgeSharedNetwork();

    // Answers onInitializationComplete `seconds` later; a second call does nothing.
    void initialize(const std::string& gameId, bool testMode, AdNetworkReceiver* receiver, double seconds);
    bool isInitialized() const { return initialized; }
    void configurePlacement(const std::string& placementId, const AdPlacementSettings& settings);
    // Before initialisation, or while the same placement loads, the load fails at once.
    void load(const std::string& placementId, AdNetworkReceiver* receiver);
    // Shows the placement's loaded ad; without one, or without a window, the show fails at once.
    void show(const std::string& placementId, AdNetworkReceiver* receiver);
    bool isLoaded(const std::string& placementId) const;
    // The placement's settings; the defaults for a placement never set up.
    const AdPlacementSettings& settingsOf(const std::string& placementId) const;

private:
    LocalAdNetwork() = default;

    void answerLoad(const std::string& placementId, AdNetworkReceiver* receiver);

    bool initialized = false;
    bool initializing = false;
    std::map<std::string, AdPlacementSettings> placements;
    std::map<std::string, bool> loaded;
    // Pending answers; dropping the network drops them.
    std::map<std::string, std::shared_ptr<MainQueueTimer>> loads;
    std::shared_ptr<MainQueueTimer> initialization;
};

}  // namespace qvplatform
