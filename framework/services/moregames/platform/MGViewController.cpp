/*
 * Builds the page that stands over the game while the start page is open in the browser. Creation
 * runs straight through: init lays out the button and texts, switches touches on and opens the
 * browser. A touch that ends on the button goes to the backend class, which reports it and takes
 * this page down.
 */
#include "framework/services/moregames/platform/MGViewController.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/UrlOpener.h"
#include "framework/services/moregames/platform/MoreGamesBackendRichMoreGames.h"

namespace qvplatform {

namespace {

// The continue picture for the screen's short side in points, or null when the bundle lacks it.
kite::KTSprite* continuePicture()
{
    float width = 0.0f;
    float height = 0.0f;
    FrameworkWrapper::getScreenSize(&width, &height);
    // A height of exactly 320 still takes the small picture; anything above it takes the @2x one.
    const char* name = height > 320.0f ? "mg_continue@2x.png" : "mg_continue.png";
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    if (!files->isFileExist(files->fullPathForFilename(name))) {
        return nullptr;
    }
    return kite::KTSprite::create(name);
}

}  // namespace

MGViewController* MGViewController::create()
{
    auto* page = new MGViewController();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the page to keep it, as the backend
    // does.
    page->autorelease();
    return page;
}

bool MGViewController::init()
{
    if (!initWithColor(kite::ktColor4B{24, 28, 40, 255})) {
        return false;
    }
    layOut();
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    // Every successful init opens the browser, so creating a page is already visible to the
    // player.
    gohome();
    return true;
}

void MGViewController::layOut()
{
    const kite::KTSize& size = getContentSize();
    kite::KTSprite* picture = continuePicture();
    // A picture without height would make the scale below a division by zero, so it gets the plain
    // button as well.
    if (picture != nullptr && picture->getContentSize().height > 0.0f) {
        // A picture 640 high on a page 320 high is scaled by 0.5 and so fills the height exactly.
        const float scale = size.height / picture->getContentSize().height;
        picture->setScale(scale);
        picture->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
        picture->setPosition(kite::KTPoint(size.width, 0.0f));
        mgContinueButton = picture;
    } else {
        const float width = size.width * 0.2f;
        kite::KTLayerColor* button = kite::KTLayerColor::create(kite::ktColor4B{60, 140, 80, 255}, width, size.height);
        button->setPosition(kite::KTPoint(size.width - width, 0.0f));
        kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString("T_MOREGAMES_CONTINUE").c_str(), kFontName, 20.0f);
        label->setPosition(kite::KTPoint(width / 2, size.height / 2));
        button->addChild(label);
        mgContinueButton = button;
    }
    addChild(mgContinueButton);
    // With the plain button on a page 480 wide, the button takes 96, 384 remain and the texts are
    // centred at 192.
    const float pageWidth = size.width - mgContinueButton->boundingBox().size.width;
    kite::KTLabelTTF* title = kite::KTLabelTTF::create(qvutil::Language::getString("T_MOREGAMES_TITLE").c_str(), kFontName, 28.0f);
    title->setPosition(kite::KTPoint(pageWidth / 2, size.height * 0.6f));
    addChild(title);
    kite::KTLabelTTF* note = kite::KTLabelTTF::create(qvutil::Language::getString("T_MOREGAMES_BROWSER_NOTE").c_str(), kFontName, 14.0f);
    note->setPosition(kite::KTPoint(pageWidth / 2, size.height * 0.45f));
    addChild(note);
}

void MGViewController::gohome()
{
    qvinternal::UrlOpener::openLocalPage(MoreGamesBackendRichMoreGames::localRenamedPath());
}

void MGViewController::clickContinue()
{
    // This call releases the backend's reference to the page and may destroy it, so nothing after
    // it may use a member.
    MoreGamesBackendRichMoreGames::onPlayButtonClicked(mModuleIdentifier);
}

bool MGViewController::ktTouchBegan(kite::KTTouch* /*touch*/, kite::KTEvent* /*event*/)
{
    return true;
}

void MGViewController::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    // Only the place where the touch ends counts; one that began elsewhere on the page still
    // presses the button.
    if (mgContinueButton->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) {
        clickContinue();
    }
}

}  // namespace qvplatform
