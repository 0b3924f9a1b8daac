#ifndef ASHVALE_SCRIPT_MISSIONLOG_H
#define ASHVALE_SCRIPT_MISSIONLOG_H

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/KTNodeRGBA.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class ScriptMission;

// Mission objectives drawn as framed boxes, gold for primary and silver for secondary ones, each
// with its text and status icon: the full panel of every started objective, or a single box of
// one objective or one text. Children are found by tag: the icon by the objective's id, the
// frames and the label 50 apart from it, so ids must lie from 0 to 49.
class MissionLog : public kite::KTNodeRGBA {
public:
    static constexpr int kTagTopFrame = 50;
    static constexpr int kTagMiddleFrame = 100;
    static constexpr int kTagBottomFrame = 150;
    static constexpr int kTagLabel = 200;
    static constexpr int kTagShine = 250;

    MissionLog() = default;

    static MissionLog* create(float widthScale);
    static MissionLog* createSingleMissionBox(ScriptMission* mission, std::map<int, ScriptMission*> missions);
    static MissionLog* createSingleMissionBox(std::string text, bool primary, bool medal,
                                              std::map<int, ScriptMission*> missions);
    static std::string getSpriteIdentifier(ScriptMission* mission);

    void hideMissionStatus();
    void showMissionStatus();
    void showMissionStatusAnimation();
    void showMissionStatusAnimation(int id, bool instant);
    bool missionIsHidden(int id);
    ScriptMission* getMissionById(int id) const;

    void singleMissionBoxShine(int id);
    void fadeLabelIn(kite::KTObject* label);
    void primaryBoxShine();
    void secondaryBoxShine();

    void setXp(int value) { xp = value; }
    int getXp() const { return xp; }
    bool isMission() const { return mission; }
    bool isOutlineHidden() const { return outlineHidden; }

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }
    uint8_t getDisplayedOpacity() override { return getOpacity(); }
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    bool isCascadeOpacityEnabled() override { return true; }

private:
    // What one box shows and how.
    struct Box {
        int id = 0;
        ScriptMission* mission = nullptr;
        bool gold = true;
        std::string text;
        bool centred = false;
        int fontType = 0;
        float fontSize = 0.0f;
        // Null for no icon.
        const char* icon = nullptr;
        // The icon only keeps its width free.
        bool iconReservesOnly = false;
    };

    bool initPanel(float widthScale);
    bool initSingleBox(const Box& box, std::map<int, ScriptMission*> list, bool isMissionBox);
    // Adds the box below the running height and grows it; false when a frame is missing.
    bool addBox(const Box& box, float widthScale);
    void finishLayout();
    // The tag of the first status icon in child order, -1 when there is none.
    int firstIconTag();
    void shineIfDone(bool primary);
    void runNextFrame(kite::KTObject* label);

    std::map<int, ScriptMission*> missions;
    int32_t xp = 0;
    bool mission = true;
    bool outlineHidden = false;
    float height = 0.0f;
    float width = 0.0f;
};

} // namespace ashvale

#endif
