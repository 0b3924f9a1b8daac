#ifndef ASHVALE_MATCH_AUTOPLAY_H
#define ASHVALE_MATCH_AUTOPLAY_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/IGameEventReceiver.h"
#include "game/model/MatchState.h"

namespace ashvale {

class GameScene;
class HeadlessRunner;
class MissionPlayer;
class Player;

// `ashvale --autoplay LEVEL --seed N [--max-rounds R] [--check-save] [--check-replay] [--direct-planning]
// [--mission-player]`: a
// pass-and-play match in which every side is a computer player, played without drawing at 1/60 s
// a frame until the rules end it or R rounds have passed. A level with a mission script is played
// as a campaign match with its script instead: its cutscenes are skipped and its popups accepted as
// a player would, and the script's end of the match ends the run. Each side-turn prints a line with
// the living units and a hash of the match state, and is checked; the same binary, level and seed
// print the same lines, the `time` lines aside, also with --direct-planning (the computer's
// planning costs each from its own path searches). With --mission-player the person's side of a
// campaign level plays for its mission's objectives (MissionPlayer) instead.
class Autoplay : public IGameEventReceiver {
public:
    struct Options {
        std::string level;
        unsigned long seed = 0;
        int maxRounds = 200;
        bool checkSave = false;
        bool checkReplay = false;
        bool directPlanning = false;
        bool missionPlayer = false;
    };

    // Exit codes of the command.
    static constexpr int kExitEnded = 0;
    static constexpr int kExitCheckFailed = 1;
    static constexpr int kExitBadArguments = 2;
    // Ended by SIGTERM or SIGINT: 128 and the signal's number, as a shell reports a killed program.
    static constexpr int kExitSignalBase = 128;

    // Whether the command line asks for autoplay.
    static bool isRequested(int argc, const char* const* argv);
    // False, after a usage line in the log, for arguments the command does not take.
    static bool parseArguments(int argc, const char* const* argv, Options& options);

    // The fixed lines go to `results`, line by line as they are made; logs stay elsewhere.
    Autoplay(const Options& options, FILE* results);
    ~Autoplay() override;
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Catches SIGTERM and SIGINT for the whole process, from before the window layer starts (which
    // would turn them into a quit event autoplay never reads); run() then stops at once.
    static void catchStopSignals();
    // Plays the match with the content already loaded; answers the exit code. SIGTERM and SIGINT
    // end the match after the running frame, with the result line and the program's usual end.
    int run();
    void handleEvent(const Message& message) override;

private:
    enum class Reason { kNone, kDestroyed, kStuck, kLimit, kScripted, kInterrupted };
    // What steers the computer's next passes besides the units' records, one line each: every
    // squad's leader and members in their order, the orders waiting for a squad's next pass and
    // each side's memory of the enemies it last saw.
    std::vector<std::string> computerState() const;
    // The first line that differs, as "; FOUND instead of EXPECTED"; empty when none does.
    static std::string firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& found);

    // The level id to play; -1 after a log line when LEVEL is unknown or not of two sides.
    int prepareLevel();
    // Stops the running match, then makes the next with `make` and starts it; false when none is made.
    bool startMatch(const std::function<GameScene*()>& make);
    GameScene* createMatch() const;
    // As a player would: skips a running cutscene with the skip button and presses OK on a script
    // popup that has been open for a frame.
    void answerScript();
    void stopMatch();
    void endOfSideTurn();
    void writeLines();
    void check(const char* name, const std::string& detail);
    void checkUnits();
    void checkValues();
    void checkFog();
    void checkSave(uint64_t hash);
    Player* player(int index) const;
    std::string unitCounts() const;

    Options options;
    // Lines made but not yet written.
    std::ostringstream out;
    FILE* results;
    GameScene* scene;
    int levelId;
    int sideTurns;
    int endingSide;
    int checks;
    int failed;
    int repeatedDecisions;
    int winner;
    bool turnEnded;
    // The hash of the last side-turn without its turn counters, which a replay of it must end on.
    uint64_t replayTarget;
    MatchState::UnitStates replayUnits;
    std::vector<std::string> replayComputer;
    bool aiFrameNext;
    double aiMilliseconds;
    Reason reason;
    bool campaign;
    bool primaryAccomplished;
    int popupFrames;
    int popupsAccepted;
    std::vector<std::vector<double>> sideTimes;
    std::string savePath;
    std::unique_ptr<MissionPlayer> missionPlayer;
    // The matches run on it; made when the match is.
    std::unique_ptr<HeadlessRunner> runner;
};

} // namespace ashvale

#endif
