#pragma once

#include "framework/services/ad/platform/TouchableView.h"

#include <string>

namespace qvplatform {

class LocalBannerView;
class QVOfflineBanner;
class RemoveAdButton;

// The border the banner sits in, at an anchored edge of the screen, in the overlay host. It holds
// the offline picture (shown until an advert arrives and after every failure), the ad network's
// banner view and, when it has a border height, its colour and the remove-ad button. Frames are in
// points with y going down from the top of the screen (or of the border), as the layout is
// described; the node itself is scaled to the engine's design units.
class AdBorder : public TouchableView {
public:
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 1;
    static constexpr int kAlignTop = 0;
    static constexpr int kAlignBottom = 1;
    static constexpr int kAlignCentre = 2;
    // The banner sizes that have offline pictures, in the order they are tried.
    static const kite::KTSize kOfflineBannerSizes[3];
    // The remove-ad button's distance from the border's edges, in points: 815/160 on a phone, which
    // this platform counts itself as.
    static constexpr float kButtonMargin = 815.0f / 160.0f;

    ~AdBorder() override;

    // `screenSize` in points.
    static AdBorder* createWithSize(const kite::KTSize& bannerSize, const std::string& anchor,
                                    const std::string& colorText, int borderHeight, const std::string& offlineBannerUrl,
                                    const std::string& moduleIdentifier, const kite::KTSize& screenSize);
    bool initWithSize(const kite::KTSize& bannerSize, const std::string& anchor, const std::string& colorText,
                      int borderHeight, const std::string& offlineBannerUrl, const std::string& moduleIdentifier,
                      const kite::KTSize& screenSize);

    // The colour of "AARRGGBB" hexadecimal text (an optional "0x" before it); red, green and blue
    // are at least 0.01.
    static kite::ktColor4F parseBorderColor(const std::string& text);
    // The offline picture size nearest to `bannerSize`: the smallest sum of the width and height
    // differences, the first of equals.
    static kite::KTSize offlineBannerSizeFor(const kite::KTSize& bannerSize);

    // Touches are taken exactly while the border shows.
    void setVisible(bool visible) override;
    void setAdView(LocalBannerView* view);
    void adReceived();
    void adFailed();
    void startRemoveAdButtonAnimation();
    void stopRemoveAdButtonAnimation(bool reenable);
    // `rectangle` moved inside the border by the alignments, its size kept.
    kite::KTRect getBannerPosition(const kite::KTRect& rectangle) const;
    std::string getOfflineBannerImage() const;

    const kite::KTRect& getFrame() const { return frame; }
    int getHorizontalAlignment() const { return mHorizontalAlignment; }
    int getVerticalAlignment() const { return mVerticalAlignment; }
    RemoveAdButton* getRemoveAdButton() const { return mRemoveAdButton; }
    QVOfflineBanner* getOfflineBanner() const { return mOfflineBanner; }
    LocalBannerView* getAdView() const { return mAdView; }
    // The frame of a child view inside the border.
    kite::KTRect frameOf(kite::KTNode* child) const;

    // A touch on the border is taken, so it does not reach the game; only the remove-ad button
    // starts the purchase.
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    // Puts `child` at `childFrame` (points, y down) inside the border.
    void place(kite::KTNode* child, const kite::KTRect& childFrame);
    static void showTouchable(TouchableView* view, bool shown);

    kite::KTSize mBannerSize;
    int mHorizontalAlignment = kAlignCentre;
    int mVerticalAlignment = kAlignCentre;
    std::string mModuleIdentifier;
    RemoveAdButton* mRemoveAdButton = nullptr;
    QVOfflineBanner* mOfflineBanner = nullptr;
    LocalBannerView* mAdView = nullptr;
    kite::KTRect frame;
};

}  // namespace qvplatform
