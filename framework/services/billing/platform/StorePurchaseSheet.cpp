/*
 * Builds the purchase sheet as a dimmed overlay with a centred panel, and turns the pressed button
 * into one yes or no for the caller. create sets up the sheet, buttonPressed maps the button to
 * the answer, and finish removes the sheet before it calls back.
 */
#include "framework/services/billing/platform/StorePurchaseSheet.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"

namespace qvplatform {

StorePurchaseSheet* StorePurchaseSheet::create(const std::string& title, const std::string& price, Answer answer)
{
    auto* sheet = new StorePurchaseSheet();
    // Not yet autoreleased at this point, so a failed sheet is deleted directly.
    if (!sheet->initWithProduct(title, price, std::move(answer))) {
        delete sheet;
        return nullptr;
    }
    sheet->autorelease();
    return sheet;
}

bool StorePurchaseSheet::initWithProduct(const std::string& title, const std::string& price, Answer answer)
{
    if (!initOverlay(kite::ktColor4B{0, 0, 0, 160})) {
        return false;
    }
    this->answer = std::move(answer);
    const kite::KTSize& size = getContentSize();
    const float panelWidth = size.width * 0.6f;
    const float panelHeight = size.height * 0.5f;
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{40, 36, 30, 240}, panelWidth, panelHeight);
    // Centres the panel: on a width of 1000 it is 600 wide and starts at 200.
    panel->setPosition(kite::KTPoint((size.width - panelWidth) / 2, (size.height - panelHeight) / 2));
    addChild(panel);
    addLabel(panel, title, 20.0f, kite::KTPoint(panelWidth / 2, panelHeight * 0.8f));
    addLabel(panel, price, 18.0f, kite::KTPoint(panelWidth / 2, panelHeight * 0.6f));
    addLabel(panel, qvutil::Language::getString("T_STORE_SIMULATED_NOTE"), 10.0f,
             kite::KTPoint(panelWidth / 2, panelHeight * 0.42f));
    buyButton = addButton(panel, qvutil::Language::getString("T_STORE_BUY"), 20.0f,
                          kite::KTPoint(panelWidth * 0.3f, panelHeight * 0.18f));
    cancelButton = addButton(panel, qvutil::Language::getString("T_STORE_CANCEL"), 20.0f,
                             kite::KTPoint(panelWidth * 0.7f, panelHeight * 0.18f));
    return true;
}

void StorePurchaseSheet::buttonPressed(kite::KTLabelTTF* button)
{
    // Any button other than Buy counts as a cancel, including the one backButton returns.
    finish(button == buyButton);
}

void StorePurchaseSheet::finish(bool bought)
{
    // The callback is moved out and the member emptied before anything else runs, so a second
    // finish finds no answer to give.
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
