#ifndef ASHVALE_SCENES_SCENEWIRING_H
#define ASHVALE_SCENES_SCENEWIRING_H

namespace ashvale {

// Joins the screens to each other: the main menu's game modes, the links the level selection
// follows back to the menu and its backdrop, and the match HUD's advertisements. Screens not built
// yet stay unlinked, so their buttons do nothing.
class SceneWiring {
public:
    static void install();
};

} // namespace ashvale

#endif
