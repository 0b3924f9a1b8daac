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
#include "game/model/MatchModes.h"
#include "game/model/MatchRecord.h"
#include "game/model/MatchState.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

class GameScene;
class HeadlessRunner;
class MissionPlayer;
class Player;
class SkirmishPlayer;

// `ashvale --autoplay LEVEL --seed N [--max-rounds R] [--first german|soviet] [--check-save] [--check-replay]
// [--direct-planning] [--mission-player [--plan-rollouts P]] [--online [--keep-turns DIR]]`: a
// pass-and-play match in which every side is a computer player, played without drawing at 1/60 s
// a frame until the rules end it or R rounds have passed. The side of the level's first player
// moves first; --first names the faction that does instead, as an online opener's choice of side
// does (the level's sides keep their places, and the lines name them by those). A level with a mission script is played
// as a campaign match with its script instead: its cutscenes are skipped and its popups accepted as
// a player would, and the script's end of the match ends the run. Each side-turn prints a line with
// the living units and a hash of the match state, and is checked; the same binary, level and seed
// print the same lines, the `time` lines aside, also with --direct-planning (the computer's
// planning costs each from its own path searches). With --mission-player the person's side of a
// campaign level plays for its mission's objectives (MissionPlayer) instead. Before the match it
// plans as a careful player replays a hard mission in his head: it plays the match P times (default
// kPlanRollouts, 0 plans nothing) with each way the mission player can move its squads, on seeds
// made from the match's seed and the rollout's number (never the match's own draws), and plays the
// match with the way that won most; the way it plays by default keeps the match unless another wins
// kPlanMargin more of its rollouts, and is not weighed against the others when it wins at least
// three quarters of its rollouts (the mission does not look hard then).
//
// With --online (multiplayer maps only) the match is an online match played as its two copies
// play it. Where an online copy writes its state as its player ends the turn (the hand-over), the
// side-turn is written as that copy writes it (GameScene's write of an online match, its seal
// included: the bytes the service sends) and checked as the receiving copy checks a claim:
// TurnCheck::check(agreed, claimed) with the state written at the side-turn before as the agreed
// one (the first from the map's start). The match then goes on from the state written at that
// moment, made again from it. The turn line ends in "online taken" or "online refused"; a refusal
// is a failed check "online" with the check's verdict, and the run exits 1. With --keep-turns each
// checked side-turn's two states stay in DIR as "turn-N-agreed.sav" and "turn-N-claimed.sav" (the
// turn check's benchmark reads such a pair).
// Online matches are between two people, and the state says nothing of who plays a side: the
// check's matches have people on both sides. So the computers play people's sides and only
// choose the orders: (1) they play by a person's rules, without the computer's allowances
// (ammunition, fuel and flying time run out, digging in and hiding cost gold; see
// MatchModes::computerAllowances); (2) their plans stay out of what is written and recorded
// (MatchModes::computerPlansHidden): each unit's record shows the squad and state fields it was
// made with, as a person's copy keeps them, no squad, target, memory or order of the computer is
// written, and no change of a plan is recorded. The plans go on in the whole state the match is
// made again from, so the computer keeps them. (3) The rules end an online match only in the
// receiving copy's replay of a turn, which no computer here watches: the run ends when a side-turn
// leaves a side no unit, and no written state claims a loss. (4) They also give the orders people
// give on these maps and the computer opponent does not (SkirmishPlayer): each side starts with the
// purse a received match's start holds, buys units with it, captures buildings, carries captors on
// its trucks, and supplies; the match ends when a side has lost its last unit and building, or in
// the checked side-turn in which a side that can do nothing more gives up (result reason
// "surrendered"). The run's "online actions" line counts the checked side-turns' recorded actions
// by kind.
class Autoplay : public IGameEventReceiver {
public:
    // The rollouts of each way the mission player plans with, and the wins by which another way
    // must beat the default one.
    static constexpr int kPlanRollouts = 8;
    static constexpr int kPlanMargin = 2;
    // The share of its rollouts (kPlanKeptWins of kPlanKeptOf) the default way keeps the match with.
    static constexpr int kPlanKeptWins = 3;
    static constexpr int kPlanKeptOf = 4;
    static constexpr int kMaxPlanRollouts = 100;

    struct Options {
        std::string level;
        unsigned long seed = 0;
        int maxRounds = 200;
        // The faction whose side moves first (PlayerFraction); 0 for the level's first player's.
        int first = 0;
        bool checkSave = false;
        bool checkReplay = false;
        bool directPlanning = false;
        bool missionPlayer = false;
        int planRollouts = kPlanRollouts;
        bool online = false;
        std::string keepTurns;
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
    enum class Reason { kNone, kDestroyed, kStuck, kLimit, kScripted, kInterrupted, kSurrendered };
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
    GameScene* createMatch();
    // The faction whose side moves first: --first's, else the level's first player's.
    int firstFaction() const;
    // The modes autoplay's matches are made with: computer sides, and with --online a person's
    // rules and records.
    MatchModes matchModes();
    // A unit's record as a person's copy holds it, while the person's records are written.
    void viewAsPerson(SerializableUnit& record);
    // As a player would: skips a running cutscene with the skip button and presses OK on a script
    // popup that has been open for a frame.
    void answerScript();
    void stopMatch();
    void endOfSideTurn();
    void writeLines();
    void check(const char* name, const std::string& detail);
    void check(const char* name, const std::string& detail, int turn, int side);
    void checkUnits();
    void checkValues();
    void checkFog();
    // --check-replay: the side-turn's recorded orders applied on values (RecordMatch) to the match
    // as it stood when the turn began end where the scene's turn ended; and each time an order has
    // ended in the scene (the recorder tells it), the orders so far end where the scene stands
    // (check "order").
    void checkOnValues();
    void checkOrderOnValues();
    bool checksOnValues() const;
    // What differs between the scene's record and the turn's records so far played on values
    // from the turn's start; empty when nothing does.
    std::string valuesDifference(const MatchRecord& reached);
    void checkSave(uint64_t hash);
    // Writes the running match's state as its online copy writes it; false after a log line.
    bool writeState(std::string& bytes);
    // --keep-turns: writes `bytes` to the folder as this side-turn's `which` state.
    void keepTurn(const char* which, const std::string& bytes);
    // Stops the match, calls `whileStopped` where no match lives, then makes the match again from
    // `bytes` (a state the match wrote at `hash`, its computer state `computer`) and checks that
    // it is the one written. False when it could not be made again; the run is stuck then.
    bool remake(const char* name, const std::string& bytes, uint64_t hash, const MatchState::UnitStates& units,
                const std::vector<std::string>& computer, const std::function<void()>& whileStopped);
    // The online check of the side-turn just handed over; answers the turn line's ending.
    std::string checkOnline(uint64_t hash);
    // Online: the state as a person's copy writes it into `person`, and the whole one into `whole`.
    bool writeHandOver(std::string& person, std::string& whole);
    // Shows or hides the computer's plans in what the match writes and records.
    void showPersonRecords(bool shown);
    // The way of the mission player that won most of its rollouts (see the class comment).
    int planWay();
    // Plays the match to its end on the seed with the mission player's way, writing nothing;
    // answers whether the mission was won.
    bool rollout(int way, unsigned long seed);
    // The seed of the planner's rollout number `index`, made from the match's seed.
    static unsigned long rolloutSeed(unsigned long seed, int index);
    // Forgets how the last match ended, its popups and its pending AI frame: a rollout starts
    // and leaves the counters as a fresh match finds them.
    void clearMatchEnd();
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
    // --check-replay: the match as the side-turn being played began.
    MatchRecord turnStart;
    bool haveTurnStart = false;
    // The records of the side-turn the order check has compared up to.
    size_t ordersChecked = 0;
    bool aiFrameNext;
    double aiMilliseconds;
    Reason reason;
    bool campaign;
    bool primaryAccomplished;
    int popupFrames;
    int popupsAccepted;
    std::vector<std::vector<double>> sideTimes;
    std::string savePath;
    // --online: the state of the side-turn just handed over (empty until it is), the state written
    // at the side-turn before (empty before the first), and whether the next hand-over goes on.
    std::string handedOver;
    // The whole state at the hand-over, the computer's plans included, which the match goes on from.
    std::string handedOverWhole;
    std::string agreed;
    // Each unit's record as it was made, whose squad and state fields a person's copy keeps.
    std::map<int, SerializableUnit> madeAs;
    bool personRecords;
    bool passHandOver;
    int onlineChecked;
    int onlineRefused;
    // The recorded actions of the checked side-turns, by kind (RecordActionData::ActionType).
    std::map<int, long> onlineActions;
    std::unique_ptr<MissionPlayer> missionPlayer;
    // The two sides of an --online match.
    std::vector<std::unique_ptr<SkirmishPlayer>> skirmishPlayers;
    // While the planner's rollouts play: they write no line and check nothing.
    bool planning;
    // The matches run on it; made when the match is.
    std::unique_ptr<HeadlessRunner> runner;
};

} // namespace ashvale

#endif
