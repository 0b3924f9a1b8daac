#pragma once

#include "engine/base/KTLayerColor.h"

#include <functional>
#include <string>

namespace kite {
class KTLabelTTF;
}

namespace qvplatform {

// The local store's purchase sheet: the product's title and price, a note that no payment is
// taken, Buy and Cancel. It dims the whole screen and takes every touch before the game does;
// it answers once and removes itself.
class StorePurchaseSheet : public kite::KTLayerColor {
public:
    using Answer = std::function<void(bool bought)>;

    static constexpr int kTouchPriority = -1024;
    static constexpr const char* kFontName = "Helvetica";
    static constexpr const char* kNote = "This is a simulated store: no payment is taken.";

    static StorePurchaseSheet* create(const std::string& title, const std::string& price, Answer answer);
    bool initWithProduct(const std::string& title, const std::string& price, Answer answer);

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

    kite::KTLabelTTF* getBuyButton() const { return buyButton; }
    kite::KTLabelTTF* getCancelButton() const { return cancelButton; }

private:
    void finish(bool bought);

    Answer answer;
    kite::KTLabelTTF* buyButton = nullptr;
    kite::KTLabelTTF* cancelButton = nullptr;
};

}  // namespace qvplatform
