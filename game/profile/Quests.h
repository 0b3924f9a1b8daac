#ifndef ASHVALE_PROFILE_QUESTS_H
#define ASHVALE_PROFILE_QUESTS_H

namespace ashvale {

class Unit;

// The hooks from play to the game service's quests: each sends quest events of one step.
class Quests {
public:
    Quests() = delete;

    static void onUnitCaptured(Unit* captor, Unit* captured);
    static void onUnitKilled(Unit* killer, Unit* victim);
    static void onUnitMoved(Unit* unit);
    static void onUnitSupplied(Unit* unit);
    static void onMissionFinished(bool won, bool allObjectives, bool tutorial);

    // False during a replay, a cutscene, a tutorial and a pass-and-play match.
    static bool isValidStateForDefaultQuestEvents();
};

} // namespace ashvale

#endif
