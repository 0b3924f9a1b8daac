/*
 * Supplies the purchase offer with its fallback texts. updateBackendData looks up four localized
 * strings, keeps them in the static defaults and passes them to fillMissing together with the
 * module's backend data. The defaults start out empty, so generateDefaultValues has to run before
 * they are used.
 */
#include "framework/services/dialog/PurchaseItemDialog.h"

#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvinternal {

const std::string PurchaseItemDialog::BACKEND_KEY_TITLE = "purchase.title";
const std::string PurchaseItemDialog::BACKEND_KEY_MESSAGE = "purchase.message";
const std::string PurchaseItemDialog::BACKEND_KEY_BACK_BUTTON = "purchase.back.button";
const std::string PurchaseItemDialog::BACKEND_KEY_STORE_BUTTON = "purchase.store.button";
// Neither this key nor the store module below gets a default in updateBackendData.
// DialogBackendPurchaseItem fails its init while either value is empty, so both have to be in the
// backend data already.
const std::string PurchaseItemDialog::BACKEND_KEY_STORE_ITEM = "purchase.store.item";
const std::string PurchaseItemDialog::BACKEND_KEY_STORE_MODULE = "purchase.store.module";

std::string PurchaseItemDialog::defaultTitle;
std::string PurchaseItemDialog::defaultMessage;
std::string PurchaseItemDialog::defaultBackButton;
std::string PurchaseItemDialog::defaultPurchaseStoreButton;

PurchaseItemDialog::PurchaseItemDialog(const std::string& moduleIdentifier, const std::string& backendType,
                                       DialogConnector* connector)
    : DialogDecorator(moduleIdentifier, backendType, connector)
{
}

void PurchaseItemDialog::generateDefaultValues()
{
    defaultTitle = qvutil::Language::getString("T_REMOVE_ADS_HEADER");
    defaultMessage = qvutil::Language::getString("T_REMOVE_ADS_TEXT");
    defaultBackButton = qvutil::Language::getString("T_REMOVE_ADS_NO");
    defaultPurchaseStoreButton = qvutil::Language::getString("T_REMOVE_ADS_PAY");
}

void PurchaseItemDialog::updateBackendData()
{
    // Looked up again on each update, so the texts do not lag behind an earlier call.
    generateDefaultValues();
    fillMissing(qvutil::DialogManager::sharedInstance()->getBackendData(moduleIdentifier),
                {{BACKEND_KEY_TITLE, defaultTitle},
                 {BACKEND_KEY_MESSAGE, defaultMessage},
                 {BACKEND_KEY_BACK_BUTTON, defaultBackButton},
                 {BACKEND_KEY_STORE_BUTTON, defaultPurchaseStoreButton}});
}

}  // namespace qvinternal
