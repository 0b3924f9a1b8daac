/*
 * Declares the backend data keys and shared default texts of the purchase offer, with the override
 * that brings them together.
 */
#pragma once

#include "framework/services/dialog/DialogDecorator.h"

namespace qvinternal {

// The decorator of the purchase offer (backend type "purchaseitem").
class PurchaseItemDialog : public DialogDecorator {
public:
    // The same text as DialogBackendPurchaseItem::kClassName, under which that backend registers;
    // change both together.
    static constexpr const char* kPlatformClass = "DialogBackendPurchaseItem";

    static const std::string BACKEND_KEY_TITLE;
    static const std::string BACKEND_KEY_MESSAGE;
    static const std::string BACKEND_KEY_BACK_BUTTON;
    static const std::string BACKEND_KEY_STORE_BUTTON;
    static const std::string BACKEND_KEY_STORE_ITEM;
    static const std::string BACKEND_KEY_STORE_MODULE;

    // Static, so all instances share these four texts and each generateDefaultValues call
    // overwrites them.
    static std::string defaultTitle;
    static std::string defaultMessage;
    static std::string defaultBackButton;
    static std::string defaultPurchaseStoreButton;

    PurchaseItemDialog(const std::string& moduleIdentifier, const std::string& backendType,
                       DialogConnector* connector);

    void updateBackendData() override;
    static void generateDefaultValues();
};

}  // namespace qvinternal
