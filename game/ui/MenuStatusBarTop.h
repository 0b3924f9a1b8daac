#ifndef ASHVALE_UI_MENUSTATUSBARTOP_H
#define ASHVALE_UI_MENUSTATUSBARTOP_H

#include <string>

#include "engine/base/KTNode.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
}

namespace ashvale {

class NumberLabel;

// The fixed-width bar at the top of the level-selection and shop screens: the player's name on
// the left, the gold on the right, on the neutral player-info plate.
class MenuStatusBarTop : public kite::KTNode {
public:
    static constexpr float kWidth = 380.0f;

    static MenuStatusBarTop* create();
    bool init() override;

    void updateFromProfile();
    void updateWithData(const std::string& name, int gold);

    kite::KTLabelTTF* getNameLabel() const { return nameLabel; }
    NumberLabel* getGoldLabel() const { return goldLabel; }

private:
    kite::KTSprite* leftEdge = nullptr;
    kite::KTSprite* rightEdge = nullptr;
    kite::KTSprite* middle = nullptr;
    kite::KTSprite* goldIcon = nullptr;
    kite::KTLabelTTF* nameLabel = nullptr;
    NumberLabel* goldLabel = nullptr;
};

} // namespace ashvale

#endif
