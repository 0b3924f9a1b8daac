#ifndef ASHVALE_SCENES_SCENEWIRING_H
#define ASHVALE_SCENES_SCENEWIRING_H

namespace ashvale {

// Joins the screens to each other: the main menu's game modes, the links the level selection
// follows back to the menu and its backdrop, and the match HUD's advertisements. Screens not built
// yet stay unlinked, so their buttons do nothing.
class SceneWiring {
public:
    static void install();
    // Game mode of the main menu's buttons: 0 campaign, 1 pass and play, 2 online.
    static constexpr int kModeCampaign = 0;
    static constexpr int kModePassAndPlay = 1;
    static constexpr int kModeOnline = 2;
};

} // namespace ashvale

#endif
