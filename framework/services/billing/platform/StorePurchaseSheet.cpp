#include "framework/services/billing/platform/StorePurchaseSheet.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/text/KTLabelTTF.h"

namespace qvplatform {

namespace {

kite::KTLabelTTF* addLabel(kite::KTNode* parent, const std::string& text, float size, float x, float y)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), StorePurchaseSheet::kFontName, size);
    label->setPosition(kite::KTPoint(x, y));
    parent->addChild(label);
    return label;
}

}  // namespace

StorePurchaseSheet* StorePurchaseSheet::create(const std::string& title, const std::string& price, Answer answer)
{
    auto* sheet = new StorePurchaseSheet();
    if (!sheet->initWithProduct(title, price, std::move(answer))) {
        delete sheet;
        return nullptr;
    }
    sheet->autorelease();
    return sheet;
}

bool StorePurchaseSheet::initWithProduct(const std::string& title, const std::string& price, Answer answer)
{
    if (!initWithColor(kite::ktColor4B{0, 0, 0, 160})) {
        return false;
    }
    this->answer = std::move(answer);
    const kite::KTSize& size = getContentSize();
    const float panelWidth = size.width * 0.6f;
    const float panelHeight = size.height * 0.5f;
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{40, 36, 30, 240}, panelWidth, panelHeight);
    panel->setPosition(kite::KTPoint((size.width - panelWidth) / 2, (size.height - panelHeight) / 2));
    addChild(panel);
    addLabel(panel, title, 20.0f, panelWidth / 2, panelHeight * 0.8f);
    addLabel(panel, price, 18.0f, panelWidth / 2, panelHeight * 0.6f);
    addLabel(panel, kNote, 10.0f, panelWidth / 2, panelHeight * 0.42f);
    buyButton = addLabel(panel, "Buy", 20.0f, panelWidth * 0.3f, panelHeight * 0.18f);
    cancelButton = addLabel(panel, "Cancel", 20.0f, panelWidth * 0.7f, panelHeight * 0.18f);
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

bool StorePurchaseSheet::ktTouchBegan(kite::KTTouch* /*touch*/, kite::KTEvent* /*event*/)
{
    // Modal: the game hears nothing while the sheet is up.
    return true;
}

void StorePurchaseSheet::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    for (kite::KTLabelTTF* button : {buyButton, cancelButton}) {
        const kite::KTPoint point = button->getParent()->convertTouchToNodeSpace(touch);
        if (button->boundingBox().containsPoint(point)) {
            finish(button == buyButton);
            return;
        }
    }
}

void StorePurchaseSheet::finish(bool bought)
{
    Answer done = std::move(answer);
    answer = nullptr;
    // Kept alive until the answer is given: removing it drops the last reference.
    retain();
    removeFromParentAndCleanup(true);
    if (done) {
        done(bought);
    }
    release();
}

}  // namespace qvplatform
