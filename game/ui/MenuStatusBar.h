#ifndef ASHVALE_UI_MENUSTATUSBAR_H
#define ASHVALE_UI_MENUSTATUSBAR_H

#include <string>

#include "engine/base/KTNode.h"

namespace kite {
class KTLabelAtlas;
class KTLabelTTF;
class KTSprite;
}

namespace ashvale {

class RankSprite;

// A player-info bar that sizes itself to the name and the gold and carries the rank insignia in
// its middle.
class MenuStatusBar : public kite::KTNode {
public:
    // Room between the texts beyond their own widths.
    static constexpr float kSpacing = 150.0f;

    static MenuStatusBar* create();
    bool init() override;

    void updateFromProfile();
    // Lays the bar out again around the texts and replaces the insignia.
    void updateWithData(const std::string& name, int gold);

    kite::KTLabelTTF* getNameLabel() const { return nameLabel; }
    kite::KTLabelAtlas* getGoldLabel() const { return goldLabel; }
    RankSprite* getRankSprite() const { return rankSprite; }

private:
    float goldLabelWidth() const;

    kite::KTSprite* leftEdge = nullptr;
    kite::KTSprite* rightEdge = nullptr;
    kite::KTSprite* middle = nullptr;
    kite::KTSprite* goldIcon = nullptr;
    kite::KTLabelTTF* nameLabel = nullptr;
    kite::KTLabelAtlas* goldLabel = nullptr;
    RankSprite* rankSprite = nullptr;
};

} // namespace ashvale

#endif
