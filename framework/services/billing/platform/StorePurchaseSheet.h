#pragma once

#include "framework/platform/ServiceOverlay.h"

#include <functional>
#include <string>

namespace qvplatform {

// The local store's purchase sheet: the product's title and price, a note that no payment is
// taken, Buy and Cancel (Escape and B cancel). It dims the whole screen and takes every touch
// before the game does; it answers once and removes itself.
class StorePurchaseSheet : public ServiceOverlay {
public:
    using Answer = std::function<void(bool bought)>;

    static StorePurchaseSheet* create(const std::string& title, const std::string& price, Answer answer);
    bool initWithProduct(const std::string& title, const std::string& price, Answer answer);

    kite::KTLabelTTF* getBuyButton() const { return buyButton; }
    kite::KTLabelTTF* getCancelButton() const { return cancelButton; }

protected:
    void buttonPressed(kite::KTLabelTTF* button) override;
    kite::KTLabelTTF* backButton() const override { return cancelButton; }

private:
    void finish(bool bought);

    Answer answer;
    kite::KTLabelTTF* buyButton = nullptr;
    kite::KTLabelTTF* cancelButton = nullptr;
};

}  // namespace qvplatform
