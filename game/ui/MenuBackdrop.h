#ifndef ASHVALE_UI_MENUBACKDROP_H
#define ASHVALE_UI_MENUBACKDROP_H

namespace kite {
class KTNode;
}

namespace ashvale {

// The painted battlefield of the menus (tank, logo type, clouds, fog) for the overlays of the
// shared menus, which paint it into a node of theirs. The shell's main menu paints it and
// installs the painter (game/scenes/MainMenuBackdrop.cpp); a program without the shell leaves the
// node empty.
class MenuBackdrop {
public:
    using Painter = void (*)(kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog);
    static void setPainter(Painter given) { painter = given; }
    static Painter getPainter() { return painter; }

    static void paint(kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog)
    {
        if (painter != nullptr) {
            painter(node, withTank, logo, withClouds, withFog);
        }
    }

private:
    static inline Painter painter = nullptr;
};

} // namespace ashvale

#endif
