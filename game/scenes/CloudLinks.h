#ifndef ASHVALE_SCENES_CLOUDLINKS_H
#define ASHVALE_SCENES_CLOUDLINKS_H

namespace kite {
class KTObject;
} // namespace kite

namespace ashvale {

class MainMenu;

// What the shell and the main menu use of the cloud saves, which are built above the screens
// (game/cloud): the cloud's code fills these in (CloudWiring), in every program that links it.
// A link left empty does nothing.
struct CloudLinks {
    using MenuCallback = void (kite::KTObject::*)();

    // Starts the cloud saves when the profile has them switched on.
    static void (*start)();
    // Lets the cloud saves go as the application ends.
    static void (*stop)();
    // The settings popup of cloud saves that are switched on.
    static void (*showSettings)();
    // The offer to switch cloud saves on, over the menu; `then` (may be null) is called on the menu
    // once it has closed. False when nothing is shown.
    static bool (*offerSync)(MainMenu* menu, MenuCallback then);
};

} // namespace ashvale

#endif
