/*
 * Lays out the strip that holds the banner view, the offline picture and, with a border, the
 * remove-ad button. Frames are worked out in points with y running down from the top; place()
 * turns them into the engine's upward positions, and the node's scale turns points into design
 * units. The strip is built hidden with the offline picture showing. setAdView() then adds the
 * banner view, and adReceived() and adFailed() swap the two.
 */
#include "framework/services/ad/platform/AdBorder.h"

#include "engine/platform/KTEGLView.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/ad/platform/LocalBannerView.h"
#include "framework/services/ad/platform/QVOfflineBanner.h"
#include "framework/services/ad/platform/RemoveAdButton.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qvplatform {

namespace {

// Only the text is lowered, so the word must be given in lower case. The lambda takes unsigned
// char because std::tolower is undefined for negative values.
bool containsNoCase(const std::string& text, const char* word)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// Cuts one byte out of the value and maps 0 to 255 onto 0 to 1.
float channel(unsigned long value, int shift)
{
    return static_cast<float>((value >> shift) & 255u) / 255.0f;
}

// Points to the engine's design units.
float designUnitsPerPoint()
{
    // A screen scale of 2 and a view scale of 4 make one point half a design unit. A view scale of
    // 0 gives 1 instead of a division by zero.
    const float viewScale = kite::KTEGLView::sharedOpenGLView()->getScaleX();
    return viewScale > 0.0f ? static_cast<float>(FrameworkWrapper::getScreenScale()) / viewScale : 1.0f;
}

}  // namespace

// The sizes that offline pictures are named after. On a tie offlineBannerSizeFor() keeps the
// earlier entry, so the order matters.
const kite::KTSize AdBorder::kOfflineBannerSizes[3] = {kite::KTSize(320.0f, 50.0f), kite::KTSize(468.0f, 60.0f),
                                                       kite::KTSize(728.0f, 90.0f)};

// Gives back the reference that setAdView() took.
AdBorder::~AdBorder()
{
    if (mAdView != nullptr) {
        mAdView->release();
    }
}

// Returns null if any part cannot be built. The border is autoreleased, so a caller that keeps it
// must retain it.
AdBorder* AdBorder::createWithSize(const kite::KTSize& bannerSize, const std::string& anchor,
                                   const std::string& colorText, int borderHeight, const std::string& offlineBannerUrl,
                                   const std::string& moduleIdentifier, const kite::KTSize& screenSize)
{
    auto* border = new AdBorder();
    if (!border->initWithSize(bannerSize, anchor, colorText, borderHeight, offlineBannerUrl, moduleIdentifier,
                              screenSize)) {
        delete border;
        return nullptr;
    }
    border->autorelease();
    return border;
}

bool AdBorder::initWithSize(const kite::KTSize& bannerSize, const std::string& anchor, const std::string& colorText,
                            int borderHeight, const std::string& offlineBannerUrl,
                            const std::string& moduleIdentifier, const kite::KTSize& screenSize)
{
    // With a border the strip spans the screen and grows by the border height: a 728 x 90 banner
    // with a border of 16 on a 768 x 1024 screen makes a strip of 768 x 106. Without one it is
    // just the banner.
    const bool bordered = borderHeight >= 1;
    const float width = bordered ? screenSize.width : bannerSize.width;
    const float height = bordered ? bannerSize.height + static_cast<float>(borderHeight) : bannerSize.height;
    if (!initWithColorAndPriority(kite::ktColor4B{0, 0, 0, 0}, kite::KTSize(width, height), kBorderTouchPriority)) {
        return false;
    }
    mBannerSize = bannerSize;
    mModuleIdentifier = moduleIdentifier;

    float x = (screenSize.width - width) * 0.5f;
    mHorizontalAlignment = kAlignCentre;
    // The anchor is searched for words, so "top|center" and "CENTER TOP" mean the same. Centre
    // applies on an axis where no word matches, and "left" wins over "right" if both occur.
    if (containsNoCase(anchor, "left")) {
        mHorizontalAlignment = kAlignLeft;
        x = 0.0f;
    } else if (containsNoCase(anchor, "right")) {
        mHorizontalAlignment = kAlignRight;
        x = screenSize.width - width;
    }
    float y = (screenSize.height - height) * 0.5f;
    mVerticalAlignment = kAlignCentre;
    if (containsNoCase(anchor, "top")) {
        mVerticalAlignment = kAlignTop;
        y = 0.0f;
    } else if (containsNoCase(anchor, "bottom")) {
        mVerticalAlignment = kAlignBottom;
        y = screenSize.height - height;
    }
    frame = kite::KTRect(x, y, width, height);
    const float scale = designUnitsPerPoint();
    setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    setScale(scale);
    // The frame counts y from the top and the engine from the bottom. A strip 106 high at the top
    // of a 1024 high screen stands at 1024 - 0 - 106 = 918 points, times the scale.
    setPosition(kite::KTPoint(x * scale, (screenSize.height - y - height) * scale));
    // The base version hides the node without changing its touch state, which setVisible() of this
    // class would do as well.
    KTNode::setVisible(false);

    // Without a border the strip keeps its transparent colour and has no remove-ad button, so
    // mRemoveAdButton stays unset.
    if (bordered) {
        const kite::ktColor4F color = parseBorderColor(colorText);
        setColor(kite::ktColor3B{static_cast<uint8_t>(std::lround(color.r * 255.0f)),
                                 static_cast<uint8_t>(std::lround(color.g * 255.0f)),
                                 static_cast<uint8_t>(std::lround(color.b * 255.0f))});
        setOpacity(static_cast<uint8_t>(std::lround(color.a * 255.0f)));
        mRemoveAdButton = RemoveAdButton::createWithIdentifier(moduleIdentifier);
        if (mRemoveAdButton == nullptr) {
            return false;
        }
        const kite::KTSize buttonSize = mRemoveAdButton->getContentSize();
        // Left-aligned banners get the button at the right end, where it does not cover the banner.
        float buttonX = width - buttonSize.width - kButtonMargin;
        if (mHorizontalAlignment == kAlignRight) {
            buttonX = kButtonMargin;
        }
        // The button stands at the strip's top edge for a top anchor and at its bottom edge
        // otherwise, including a vertically centred strip.
        const float buttonY = mVerticalAlignment == kAlignTop ? kButtonMargin : height - buttonSize.height - kButtonMargin;
        place(mRemoveAdButton, kite::KTRect(buttonX, buttonY, buttonSize.width, buttonSize.height));
        showTouchable(mRemoveAdButton, true);
        addChild(mRemoveAdButton);
    }

    mOfflineBanner = QVOfflineBanner::createWithImage(getOfflineBannerImage(), mBannerSize, offlineBannerUrl);
    if (mOfflineBanner == nullptr) {
        return false;
    }
    // The picture is placed by its own size, which can differ from the banner's.
    const kite::KTSize pictureSize = mOfflineBanner->getContentSize();
    place(mOfflineBanner, getBannerPosition(kite::KTRect(0.0f, 0.0f, pictureSize.width, pictureSize.height)));
    showTouchable(mOfflineBanner, true);
    addChild(mOfflineBanner);

    // Comes last, so a border that failed on the way, which createWithSize() deletes, was never
    // added to the screen.
    FrameworkWrapper::addSubView(this);
    return true;
}

// Reads hexadecimal ARGB, with or without "0x"; text that is no number reads as 0. Colour channels
// are raised to at least 0.01, alpha is not. "0xFF000000" gives alpha 1 and 0.01 for each colour,
// which initWithSize() rounds to opacity 255 and colour 3, 3, 3.
kite::ktColor4F AdBorder::parseBorderColor(const std::string& text)
{
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    const float floor = 0.01f;
    return kite::ktColor4F{std::max(channel(value, 16), floor), std::max(channel(value, 8), floor),
                           std::max(channel(value, 0), floor), channel(value, 24)};
}

kite::KTSize AdBorder::offlineBannerSizeFor(const kite::KTSize& bannerSize)
{
    kite::KTSize best = kOfflineBannerSizes[0];
    int bestDistance = -1;
    for (const kite::KTSize& size : kOfflineBannerSizes) {
        // The distance is the difference in width plus that in height. For 728 x 90 the three
        // sizes give 448, 290 and 0, so the last is taken. The starting value -1 makes the first
        // size win over nothing.
        const int distance = static_cast<int>(std::fabs(size.width - bannerSize.width) +
                                              std::fabs(size.height - bannerSize.height));
        if (bestDistance < 0 || distance < bestDistance) {
            best = size;
            bestDistance = distance;
        }
        if (distance == 0) {
            break;
        }
    }
    return best;
}

std::string AdBorder::getOfflineBannerImage() const
{
    const kite::KTSize size = offlineBannerSizeFor(mBannerSize);
    char name[64];
    // A 728 x 90 banner gives "offline_banner_728x90.png"; picture files must follow this pattern.
    // The casts are needed because %i takes an int.
    std::snprintf(name, sizeof(name), "offline_banner_%ix%i.png", static_cast<int>(size.width),
                  static_cast<int>(size.height));
    return name;
}

void AdBorder::setVisible(bool visible)
{
    KTNode::setVisible(visible);
    // Touch follows visibility, so a hidden strip does not take touches.
    setTouchEnabled(visible);
}

void AdBorder::setAdView(LocalBannerView* view)
{
    // The old view leaves first, so a repeated request can pass the same view and have it added
    // again. The border's reference is dropped before the new one is taken, so the caller must
    // hold its own reference to the view.
    if (mAdView != nullptr) {
        mAdView->removeFromParentAndCleanup(true);
        mAdView->release();
    }
    mAdView = view;
    if (mAdView == nullptr) {
        return;
    }
    mAdView->retain();
    const kite::KTSize& size = mAdView->getContentSize();
    place(mAdView, getBannerPosition(kite::KTRect(0.0f, 0.0f, size.width, size.height)));
    // An empty banner view shows nothing: the offline picture stays until an advert arrives.
    showTouchable(mAdView, mAdView->isLoaded());
    addChild(mAdView);
}

void AdBorder::showTouchable(TouchableView* view, bool shown)
{
    // Accepts null, so adReceived() and adFailed() also work before a banner view is set.
    if (view != nullptr) {
        view->setVisible(shown);
        view->setTouchEnabled(shown);
    }
}

void AdBorder::adReceived()
{
    // The offline picture and the advert take turns: showing one hides the other and stops its
    // touches.
    showTouchable(mOfflineBanner, false);
    showTouchable(mAdView, true);
}

void AdBorder::adFailed()
{
    showTouchable(mOfflineBanner, true);
    showTouchable(mAdView, false);
}

void AdBorder::startRemoveAdButtonAnimation()
{
    if (mRemoveAdButton != nullptr) {
        mRemoveAdButton->startSpinnerAnimation();
    }
}

void AdBorder::stopRemoveAdButtonAnimation(bool reenable)
{
    // A strip without a border has no button, and the call does nothing.
    if (mRemoveAdButton != nullptr) {
        mRemoveAdButton->stopSpinnerAnimation(reenable);
    }
}

kite::KTRect AdBorder::getBannerPosition(const kite::KTRect& rectangle) const
{
    const kite::KTSize& size = getContentSize();
    // The lambda compares with kAlignLeft and kAlignRight only, so top and bottom take effect only
    // if kAlignTop and kAlignBottom share those values. In a 768 x 106 strip a 728 x 90 banner at
    // top centre gets x = 40 / 2 = 20 and y = 0; at the bottom y is 16.
    auto offset = [](int alignment, float room) {
        return alignment == kAlignLeft ? 0.0f : alignment == kAlignRight ? room : room * 0.5f;
    };
    return kite::KTRect(offset(mHorizontalAlignment, size.width - rectangle.size.width),
                        offset(mVerticalAlignment, size.height - rectangle.size.height), rectangle.size.width,
                        rectangle.size.height);
}

void AdBorder::place(kite::KTNode* child, const kite::KTRect& childFrame)
{
    // Nodes whose anchor is not ignored stand at their anchor point.
    const kite::KTPoint anchor = child->isIgnoreAnchorPointForPosition() ? kite::KTPoint(0.0f, 0.0f)
                                                                          : child->getAnchorPoint();
    // Flips y within the strip: the 728 x 90 banner at (20, 0) in a strip 106 high has its bottom
    // at 106 - 0 - 90 = 16. With an anchor of (0.5, 0.5) its position is (20 + 364, 16 + 45) =
    // (384, 61).
    const float bottom = getContentSize().height - childFrame.origin.y - childFrame.size.height;
    child->setPosition(kite::KTPoint(childFrame.origin.x + anchor.x * childFrame.size.width,
                                     bottom + anchor.y * childFrame.size.height));
}

// The inverse of place(), so the two must change together: position (384, 61) with that anchor
// leads back to (20, 0). It uses the content size and leaves out any scale set on the child.
kite::KTRect AdBorder::frameOf(kite::KTNode* child) const
{
    const kite::KTSize& size = child->getContentSize();
    const kite::KTPoint anchor = child->isIgnoreAnchorPointForPosition() ? kite::KTPoint(0.0f, 0.0f)
                                                                          : child->getAnchorPoint();
    const kite::KTPoint& position = child->getPosition();
    const float left = position.x - anchor.x * size.width;
    const float bottom = position.y - anchor.y * size.height;
    return kite::KTRect(left, getContentSize().height - bottom - size.height, size.width, size.height);
}

void AdBorder::ktTouchEnded(kite::KTTouch* /*touch*/, kite::KTEvent* /*event*/) {}

}  // namespace qvplatform
