#ifndef ASHVALE_HUD_CONTROLSHELPNODE_H
#define ASHVALE_HUD_CONTROLSHELPNODE_H

#include <string>
#include <vector>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTNode.h"

namespace ashvale {

class ControllerPopupNode;

// The help screen's content: the pad's picture with its labels and, under it, the keyboard's
// keys and the mouse for the same commands of a match, in two columns of "key: command" rows
// under a heading.
class ControlsHelpNode : public kite::KTNode {
public:
    // Points between the two columns, and between the picture, the heading and the rows: little,
    // so that the rows of every key fit under the picture in the smallest window.
    static constexpr float kGap = 6.0f;
    static constexpr float kLineGap = 2.0f;

    // Null when a frame of the pad's picture is missing.
    static ControlsHelpNode* create();
    bool initHelp();

    ControllerPopupNode* getPadPicture() const { return padPicture; }

    // The keyboard's and the mouse's rows in the current language, first column first.
    static std::vector<std::string> keyRows();
    // The name printed on a key of the keyboard: a letter in capitals, "Tab", or the language's
    // word for the space bar.
    static std::string keyName(kite::ktKeypadCode key);

private:
    ControllerPopupNode* padPicture = nullptr;
};

} // namespace ashvale

#endif
