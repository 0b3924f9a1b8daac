/*
 * Builds a padded panel around a text label, adds it over the scenes and lets an action remove it
 * when its time is up, so the caller has nothing to clean up.
 */
#include "framework/platform/Toast.h"

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/platform/FrameworkWrapper.h"

namespace qvinternal {

namespace {

constexpr float kPadding = 6.0f;
// Height of the panel's centre, as a share of the screen height.
constexpr float kBottomShare = 0.12f;

}  // namespace

kite::KTNode* Toast::show(const std::string& text, float seconds)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), kFontName, kFontSize);
    const kite::KTSize& textSize = label->getContentSize();
    // The padding counts twice on each axis: a text of 100 by 15 gets a panel of 112 by 27, with
    // the label's centre at (56, 13.5).
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{0, 0, 0, 190}, textSize.width + 2 * kPadding,
                                                           textSize.height + 2 * kPadding);
    // With the anchor in the middle and honoured, the position below is the panel's centre,
    // whatever the length of the text: (240, 38.4) on a 480 by 320 screen.
    panel->ignoreAnchorPointForPosition(false);
    panel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    const kite::KTSize& winSize = director->getWinSize();
    panel->setPosition(kite::KTPoint(winSize.width / 2, winSize.height * kBottomShare));
    label->setPosition(kite::KTPoint(textSize.width / 2 + kPadding, textSize.height / 2 + kPadding));
    panel->addChild(label);
    // Above every scene, so a scene change does not cut the message short.
    FrameworkWrapper::addSubView(panel);
    panel->setZOrder(kZOrder);
    // The sequence runs on the panel itself, so the delay starts now and the last step detaches
    // it; do not use the returned pointer after that without a reference of your own.
    panel->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(seconds),
                                                            kite::KTRemoveSelf::create()));
    return panel;
}

}  // namespace qvinternal
