#ifndef ASHVALE_MODEL_TUTORIALFLAGS_H
#define ASHVALE_MODEL_TUTORIALFLAGS_H

namespace ashvale {

// Flags a level carries in its tutorial list; either of the first two makes it a tutorial level.
enum TutorialFlags : int {
    TUTORIAL_FLAG_BASICS = 0,
    TUTORIAL_FLAG_ADVANCED = 1,
    TUTORIAL_FLAG_CONTROLLER = 2,
    TUTORIAL_FLAG_HINTS = 3,
};

} // namespace ashvale

#endif
