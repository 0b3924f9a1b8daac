#ifndef ASHVALE_SCENES_MATCHWIRING_H
#define ASHVALE_SCENES_MATCHWIRING_H

namespace ashvale {

// Joins the match and its mission scripts to the screens above them (MatchLinks, IMatchOverlay,
// IScriptPopup): the result screens, the loading scenes and menus a match leads to, its
// game-over popup and player-switch overlay, the popups a script opens.
// Done when the program's objects are made, in every program linking this file; the application
// calls it too, which links it.
class MatchWiring {
public:
    static void install();
};

} // namespace ashvale

#endif
