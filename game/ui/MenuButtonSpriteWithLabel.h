#ifndef ASHVALE_UI_MENUBUTTONSPRITEWITHLABEL_H
#define ASHVALE_UI_MENUBUTTONSPRITEWITHLABEL_H

#include "engine/base/KTGeometry.h"
#include "game/ui/MenuButtonStretched.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

// A stretched frame around a caller-made text label; as wide as the label plus two select edges
// unless given a size.
class MenuButtonSpriteWithLabel : public MenuButtonStretched {
public:
    template <class Button = MenuButtonSpriteWithLabel>
    static Button* createWithFrameAndLabel(const char* edge, const char* body, const char* edgeSelect,
                                           const char* bodySelect, const char* edgePressed, const char* bodyPressed,
                                           kite::KTLabelTTF* label, kite::KTObject* target, SEL_MenuButton callback,
                                           kite::KTSize size)
    {
        Button* button = new Button();
        button->initWithFrameAndLabel(edge, body, edgeSelect, bodySelect, edgePressed, bodyPressed, label, target,
                                      callback, size);
        button->autorelease();
        return button;
    }

    MenuButtonSpriteWithLabel() = default;
    ~MenuButtonSpriteWithLabel() override;

    bool initWithFrameAndLabel(const char* edge, const char* body, const char* edgeSelect, const char* bodySelect,
                               const char* edgePressed, const char* bodyPressed, kite::KTLabelTTF* label,
                               kite::KTObject* target, SEL_MenuButton callback, kite::KTSize size);
    kite::KTLabelTTF* getLabel() const { return label; }
    // Replaces the label; null only removes the old one.
    void setLabel(kite::KTLabelTTF* newLabel);

private:
    kite::KTLabelTTF* label = nullptr;
};

} // namespace ashvale

#endif
