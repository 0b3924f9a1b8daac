#ifndef ASHVALE_CORE_UTILITY_H
#define ASHVALE_CORE_UTILITY_H

namespace ashvale {

class Context;

// The game's shared rules and process-wide helpers.
class Utility {
public:
    // The root of every game object's context chain; created on first use.
    static Context* getApplicationContext();
    // Clears and drops the application context; the next get creates an empty one.
    static void purgeApplicationContext();

    // Nesting blockers: each is undone only when the last blocker lets go.
    static void incrementBlockCount();
    static void decrementBlockCount();
    static bool isUIBlocked();
    static int getUIBlockCount();
    static void resetBlockCount();

private:
    static Context* applicationContext;
    static int uiBlockCount;
};

} // namespace ashvale

#endif
