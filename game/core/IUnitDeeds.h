#ifndef ASHVALE_CORE_IUNITDEEDS_H
#define ASHVALE_CORE_IUNITDEEDS_H

namespace ashvale {

class Player;
class Unit;

// Where the units report their deeds: the profile's achievements and the game service's quests
// count them, and the service's reports wait out a replay. The profile answers; a program built
// without it counts nothing.
class IUnitDeeds {
public:
    virtual ~IUnitDeeds() = default;
    // Whether a deed of the side counts towards the profile in this game mode.
    virtual bool countsForProfile(Player* player, bool campaignCondition) = 0;
    virtual bool isReplaying() = 0;
    virtual void onSurvivedCertainDeath() = 0;
    // Achievements first, then quests.
    virtual void onUnitKilled(Unit* killer, Unit* victim) = 0;
    virtual void onUnitMoved(Unit* unit) = 0;
    // Quests only.
    virtual void onUnitCaptured(Unit* captor, Unit* captured) = 0;
    virtual void onUnitSupplied(Unit* unit) = 0;

    static void set(IUnitDeeds* deeds) { instance = deeds; }
    // The installed deeds; null in a program without the profile.
    static IUnitDeeds* get() { return instance; }
    static bool replaying() { return instance != nullptr && instance->isReplaying(); }

private:
    static inline IUnitDeeds* instance = nullptr;
};

} // namespace ashvale

#endif
