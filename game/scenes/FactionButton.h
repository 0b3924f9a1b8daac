#ifndef ASHVALE_SCENES_FACTIONBUTTON_H
#define ASHVALE_SCENES_FACTIONBUTTON_H

#include <string>

#include "engine/actions/KTCallFunc.h"
#include "game/ui/MenuButtonSprite.h"

namespace kite {
class KTSprite;
class KTTouch;
} // namespace kite

namespace ashvale {

// A tile of the faction choice: a sprite-frame button with an icon in its middle that calls a
// member of its owner without arguments and clicks with the small button sound.
class FactionButton : public MenuButtonSprite {
public:
    FactionButton() = default;
    ~FactionButton() override;

    static FactionButton* create(const std::string& normal, const std::string& pressed, const std::string& selected,
                                 float inset, kite::KTSprite* icon, kite::KTObject* owner, kite::SEL_CallFunc callback);
    bool initButton(const std::string& normal, const std::string& pressed, const std::string& selected, float inset,
                    kite::KTSprite* icon, kite::KTObject* owner, kite::SEL_CallFunc callback);

    void onClicked() override;
    void flipButton(bool flip);
    bool isTouchForMe(kite::KTTouch* touch);

    kite::KTSprite* getIcon() const { return icon; }
    void setTouchEnabled(bool enabled) { touchEnabled = enabled; }

private:
    kite::KTObject* owner = nullptr;
    kite::SEL_CallFunc callback = nullptr;
    kite::KTSprite* icon = nullptr;
    float touchInset = 0.0f;
    bool touchEnabled = true;
};

} // namespace ashvale

#endif
