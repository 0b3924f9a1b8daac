/*
 * Builds a popup from one plate sprite, leaving out the skin and stretching that Popup::initPopup
 * sets up. initWithNode puts the plate and the content into a retained frame node at scale 0,
 * which Popup::show later grows, and then adds a cancel button that only closes the popup.
 */
#include "game/ui/OptionsPopup.h"

#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "game/ui/MenuButtonSprite.h"

namespace ashvale {

OptionsPopup::~OptionsPopup()
{
    if (cancelButton != nullptr) {
        cancelButton->release();
    }
}

OptionsPopup* OptionsPopup::createWithNode(kite::KTNodeRGBA* node)
{
    OptionsPopup* popup = new OptionsPopup();
    if (!popup->initWithNode(node)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool OptionsPopup::initWithNode(kite::KTNodeRGBA* node)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    kite::KTSprite* plate = kite::KTSprite::createWithSpriteFrameName("OptionsPlate");
    if (plate == nullptr) {
        return false;
    }
    frameNode = kite::KTNodeRGBA::create();
    frameNode->retain();
    // Has to come before addCancelButton, which registers the new button with this handler.
    createControlHandler();
    frameNode->addChild(plate);
    const kite::KTSize plateSize = plate->getContentSize();
    frameNode->setContentSize(plateSize);
    if (node != nullptr) {
        frameNode->addChild(node);
    }
    addChild(frameNode);

    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    frameNode->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    frameNode->setPosition(kite::KTPoint(screen.width / 2.0f, screen.height / 2.0f));
    frameNode->setScale(0.0f);
    contentArea = kite::KTSize(plateSize.width * 0.5f, plateSize.height);

    setHandleBackKeyLikeCancel(true);
    cancelButton = addCancelButton(nullptr, nullptr);
    // A reference besides the one the frame node holds as parent; the destructor gives it back.
    cancelButton->retain();
    scheduleUpdate();
    return true;
}

bool OptionsPopup::handleBackKey()
{
    dismiss();
    return true;
}

void OptionsPopup::onNameClicked(MenuButton*) {}

} // namespace ashvale
