/*
 * Offers one store item in an alert and starts its purchase when the action button is pressed. The
 * init reads the texts together with the store module and the item, and fails if one of them is
 * empty. The inherited alert code handles requests and button presses, and onActionButtonClicked
 * hands over to BillingManager.
 */
#include "framework/services/dialog/platform/DialogBackendPurchaseItem.h"

#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/billing/platform/BillingManager.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvplatform {

void DialogBackendPurchaseItem::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new DialogBackendPurchaseItem(); });
}

bool DialogBackendPurchaseItem::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                         const BackendData& backendData)
{
    // The keys are written out here and have to match the constants of PurchaseItemDialog, or its
    // default texts would not be found and the init would report them as missing.
    readCommon(moduleIdentifier, backendData, "purchase.debug.logs", "purchase.title", "purchase.message");
    mDialogBackButton = FrameworkWrapper::getStringProperty("purchase.back.button", backendData, "");
    mDialogPurchaseButton = FrameworkWrapper::getStringProperty("purchase.store.button", backendData, "");
    mDialogPurchaseItem = FrameworkWrapper::getStringProperty("purchase.store.item", backendData, "");
    mDialogPurchaseStore = FrameworkWrapper::getStringProperty("purchase.store.module", backendData, "");
    std::vector<std::string> missing;
    requireText(mDialogTitle, "dialog title, use %@ to set a dialog title", "purchase.title", missing);
    requireText(mDialogMessage, "dialog message, use %@ to set a dialog message", "purchase.message", missing);
    requireText(mDialogBackButton, "back button text, use %@ to set the back button text", "purchase.back.button",
                missing);
    requireText(mDialogPurchaseButton, "store button text, use %@ to set the store button text",
                "purchase.store.button", missing);
    // The module and the item have no default text in PurchaseItemDialog, so these two checks are
    // what catches a purchase without a target.
    requireText(mDialogPurchaseStore, "store module, use %@ to set the store module", "purchase.store.module",
                missing);
    requireText(mDialogPurchaseItem, "item identifier, use %@ to set the item identifier", "purchase.store.item",
                missing);
    return reportMissing(missing);
}

std::string DialogBackendPurchaseItem::getSetupDetails() const
{
    return "    Title: " + mDialogTitle + "\n    Message: " + mDialogMessage + "\n    Back Button: " +
           mDialogBackButton + "\n    Store Button: " + mDialogPurchaseButton + "\n    Store Module: " +
           mDialogPurchaseStore + "\n    Store Item: " + mDialogPurchaseItem + "\n";
}

bool DialogBackendPurchaseItem::shouldShow(int64_t /*type*/) const
{
    // Whether the item has been bought already plays no part here; a caller that cares has to
    // check before it requests the dialog.
    return true;
}

void DialogBackendPurchaseItem::onActionButtonClicked()
{
    // The report tells only that the button was pressed; it goes out before the purchase is
    // requested and says nothing about its outcome.
    report(qvutil::DialogManager::kButtonAction);
    // Store module first, then item: both are strings, so swapped arguments would still compile.
    BillingManager::requestPurchase(mDialogPurchaseStore, mDialogPurchaseItem);
}

}  // namespace qvplatform
