#pragma once

#include "framework/services/dialog/platform/DialogBackendAlert.h"

namespace qvplatform {

// The purchase offer: its action buys one store item through the billing service, whose own
// callbacks carry the result.
class DialogBackendPurchaseItem : public DialogBackendAlert {
public:
    static constexpr const char* kClassName = "DialogBackendPurchaseItem";
    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;

protected:
    const char* getClassTag() const override { return kClassName; }
    std::string getBackButton() const override { return mDialogBackButton; }
    std::string getActionButton() const override { return mDialogPurchaseButton; }
    std::string getSetupDetails() const override;
    bool shouldShow(int64_t type) const override;
    void onActionButtonClicked() override;

private:
    std::string mDialogBackButton;
    std::string mDialogPurchaseButton;
    std::string mDialogPurchaseItem;
    std::string mDialogPurchaseStore;
};

}  // namespace qvplatform
