#pragma once

#include "framework/services/ad/platform/TouchableView.h"

#include <memory>
#include <string>

namespace qvplatform {

class MainQueueTimer;

// What a banner view of the local ad network tells its listener, on the main thread.
class LocalBannerListener {
public:
    virtual ~LocalBannerListener() {}

    virtual void onBannerLoaded() = 0;
    // The player opened the advert behind the loaded banner.
    virtual void onBannerShown() = 0;
    virtual void onBannerFailedToLoad(int error, const std::string& message) = 0;
};

// The banner view of the local ad network (see LocalAdNetwork): a generated picture of the banner's
// size that loads after the placement's delay, or fails with its error code, as the placement is set
// up ("fill", "error:<code>", "none"). Loading needs the network initialised by then.
class LocalBannerView : public TouchableView {
public:
    // The load error when the network was not initialised in time.
    static constexpr int kErrorNotInitialized = 1;

    ~LocalBannerView() override;

    static LocalBannerView* create(const std::string& placementId, const kite::KTSize& size);
    bool initWithPlacement(const std::string& placementId, const kite::KTSize& size);

    // Not retained: the listener detaches itself before it goes.
    void setListener(LocalBannerListener* value) { listener = value; }
    LocalBannerListener* getListener() const { return listener; }
    // A load while one runs does nothing.
    void load();
    bool isLoaded() const { return loaded; }
    const std::string& getPlacementId() const { return placementId; }

    void onExit() override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    void answerLoad();

    std::string placementId;
    LocalBannerListener* listener = nullptr;
    bool loaded = false;
    std::shared_ptr<MainQueueTimer> pendingLoad;
};

}  // namespace qvplatform
