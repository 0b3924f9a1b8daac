#ifndef ASHVALE_MATCH_IMISSIONSCRIPT_H
#define ASHVALE_MATCH_IMISSIONSCRIPT_H

#include <set>
#include <string>
#include <vector>

namespace ashvale {

class GameScene;
class MatchRecord;

// What the match asks of a level's mission: its script, its triggers and its objectives, which
// the match starts, saves, restores and ends, and which autoplay and the mission player read.
// The scripts answer it (installed by game/script/ScriptManager.cpp); a program without them
// plays matches without missions.
class IMissionScript {
public:
    // Null while nothing installed one.
    static IMissionScript* shared() { return installed; }
    static void install(IMissionScript* given) { installed = given; }

    // An objective under way as a player reads it.
    struct Objective {
        int id = -1;
        bool primary = false;
    };

    virtual ~IMissionScript() = default;

    // A new match of a level with a script: the level's triggers, then its script. A script that
    // does not run leaves the match without its mission, not without its match.
    virtual void start(GameScene* scene, int levelId) = 0;
    // The objectives, triggers and script of a save in place of those there were; the script
    // only when the save holds its values.
    virtual void restore(GameScene* scene, int levelId, const MatchRecord& record) = 0;
    // Writes the objectives, the medal experience, the triggers and the script's values (when a
    // script runs) into the record.
    virtual void save(MatchRecord& record) = 0;
    // Drops the objectives, the triggers and the script at the end of the match.
    virtual void end() = 0;
    // Whether a script runs in the match.
    virtual bool runs() = 0;
    // The match scene's enter and exit, passed on to the running script.
    virtual void enter() = 0;
    virtual void exit() = 0;
    // The Lua functions a level's script defines (a file of the bundle's "lua" folder); none
    // when it does not run.
    virtual std::set<std::string> functionsOfScript(const std::string& scriptFilename) = 0;

    // The running script: a cutscene skipped (one already being skipped goes on), the popup it
    // shows, and its accept; the named values it keeps and the round it counts.
    virtual void skipCutscene() = 0;
    virtual bool showsPopup() = 0;
    virtual void acceptPopup() = 0;
    virtual int getValue(const std::string& key) = 0;
    virtual int getCurrentRound() = 0;

    // The objectives under way, in id order.
    virtual std::vector<Objective> openObjectives() = 0;
    virtual bool allPrimaryObjectivesDone() = 0;
    // A lost match: every objective not accomplished has failed.
    virtual void failOpenObjectives() = 0;

private:
    static inline IMissionScript* installed = nullptr;
};

} // namespace ashvale

#endif
