/*
 * Plays a whole match with no person at it, frame by frame, and checks the match's state after
 * each side-turn, writing one line per side-turn and a summary. The run prepares the level, starts
 * the match through the headless runner and loops over its frames, while the event handler mostly
 * sets flags that the loop reads once the frame is over. At the end of a side-turn the checks read
 * the live match, and the save and online checks then replace it with one loaded from its own
 * bytes, so the scene pointer changes and nothing may hold on to the old match's objects. Lines
 * gather in one buffer, which lets the turn line stand before the checks it covers. For a mission,
 * rollouts played beforehand with other seeds may choose how the mission is played. The exit code
 * tells refused arguments, a signal, failed checks and a clean end apart.
 */
#include "game/match/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTLogFilter.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IPlayerProfile.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/IAttackStats.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiState.h"
#include "game/match/AutoplayLevel.h"
#include "game/match/GameScene.h"
#include "game/match/HeadlessRunner.h"
#include "game/match/IMissionScript.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/match/MatchLauncher.h"
#include "game/match/SavegameCheck.h"
#include "game/match/MissionPlayer.h"
#include "game/units/Player.h"
#include "game/match/SeededGenerator.h"
#include "game/match/SkirmishPlayer.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnCheck.h"
#include "game/match/TurnHandler.h"
#include "game/model/MatchLimits.h"
#include "game/model/MatchState.h"
#include "game/model/PlayerFraction.h"
#include "game/model/RecordMatch.h"
#include "game/model/SerializableUnit.h"
#include "game/model/StartSettings.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The type a signal handler may write to while the program reads it. 0 means no stop was asked
// for; the loops of run(), rollout() and planWay() all poll it, and run() sets it back to 0 once
// the result is written.
volatile std::sig_atomic_t stopSignal = 0;

// Does no more than store the number, as little else is allowed inside a signal handler. The match
// stops at the next frame boundary, so the result lines are still written.
void requestStop(int signalNumber)
{
    stopSignal = signalNumber;
}

// SIGTERM and SIGINT ask the match to stop while it runs; the handlers before are back afterwards
// (the window layer turns them into a quit event that autoplay never reads).
void catchSignals(struct sigaction* previousTerm, struct sigaction* previousInt)
{
    // Zeroed as a whole, so sa_flags is 0: the handler stays in place after the first signal, and
    // interrupted system calls are not restarted.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // The previous handler goes to the second pointer; sigaction takes null there, which
    // catchStopSignals() uses when nothing is to be given back.
    sigaction(SIGTERM, &action, previousTerm);
    sigaction(SIGINT, &action, previousInt);
}

// A guard held by run() for its whole length, so that each of its returns, those for refused
// arguments too, gives the earlier handlers back. It cannot be copied, since a copy would give
// them back a second time.
class StopSignals {
public:
    StopSignals() { catchSignals(&previousTerm, &previousInt); }
    ~StopSignals()
    {
        sigaction(SIGTERM, &previousTerm, nullptr);
        sigaction(SIGINT, &previousInt, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
};

// A side-turn that has not ended after this many frames (five minutes of play) never will.
const int kMaxFramesPerSideTurn = 18000;
// More messages than a side-turn queues: a message that queues another as it is delivered ends
// the delivery there.
const int kMaxQueuedAtHandOver = 10000;
// Served before every other receiver of a unit's making.
const int kMadeAsPriority = -1000;
// The turn is handed over in the frame after it ended; a match that ended hands none over.
const int kHandOverFrames = 2;
const char* const kUsage =
    "usage: ashvale --autoplay LEVEL --seed N [--max-rounds R] [--first german|soviet] [--check-save] "
    "[--check-replay] [--direct-planning] [--mission-player [--plan-rollouts P]] [--online [--keep-turns DIR]]";

// Reads a decimal number that must fill the whole text. The test of the first character refuses
// what strtoul would accept, blanks and signs: "-1" would otherwise wrap round to a huge value.
// `value` may be written even when the answer is false, so callers use it on true alone.
bool readUnsigned(const char* text, unsigned long maximum, unsigned long& value)
{
    if (text == nullptr || text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    // strtoul reports an overflow through errno, and a value left there by an earlier call would
    // look like one.
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= maximum;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// Takes a copy, so sorting leaves the caller's list in its order. An even count gives the mean of
// the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

std::string tileText(const HexCell* tile)
{
    return std::to_string(tile->getMapPositionX()) + "," + std::to_string(tile->getMapPositionY());
}

// The first value of a unit outside 0..maximum, as a check detail; empty when all are within.
std::string outOfRange(Unit* unit, const char* what, int value, int maximum)
{
    if (value >= 0 && value <= maximum) {
        return std::string();
    }
    return "unit " + std::to_string(unit->getID()) + " " + what + " " + std::to_string(value) + " outside 0.." +
           std::to_string(maximum);
}

} // namespace

// Looks at the first argument alone; the option further along the line does not start autoplay.
bool Autoplay::isRequested(int argc, const char* const* argv)
{
    return argc > 1 && std::strcmp(argv[1], "--autoplay") == 0;
}

// Walks the options from the fourth argument on, after the program, the switch and the level. An
// option whose value is lacking or out of range matches no branch and ends in the last one,
// reported as not understood. On false `options` may be partly filled and must not be used.
bool Autoplay::parseArguments(int argc, const char* const* argv, Options& options)
{
    bool haveSeed = false;
    // The order of the tests matters: argv[2] may be read once argc is known to exceed 2. A level
    // beginning with '-' is taken for an option in the level's place.
    bool good = isRequested(argc, argv) && argc > 2 && argv[2][0] != '-';
    if (good) {
        options.level = argv[2];
    }
    for (int i = 3; good && i < argc; ++i) {
        const std::string option = argv[i];
        unsigned long value = 0;
        if (option == "--seed" && i + 1 < argc && readUnsigned(argv[i + 1], 0xffffffffUL, value)) {
            options.seed = value;
            haveSeed = true;
            // Steps over the value just read, so that the loop does not take it for an option of
            // its own.
            ++i;
        } else if (option == "--max-rounds" && i + 1 < argc &&
                   readUnsigned(argv[i + 1], static_cast<unsigned long>(MatchLimits::kLastRound) + 1, value) &&
                   value > 0) {
            // The rounds shown count from 1; a match counts no round past its last.
            options.maxRounds = static_cast<int>(value);
            ++i;
        } else if (option == "--first" && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "german") == 0 || std::strcmp(argv[i + 1], "soviet") == 0)) {
            options.first = std::strcmp(argv[i + 1], "german") == 0 ? PLAYER_FRACTION_GERMAN : PLAYER_FRACTION_SOVIET;
            ++i;
        } else if (option == "--check-save") {
            options.checkSave = true;
        } else if (option == "--check-replay") {
            options.checkReplay = true;
        } else if (option == "--direct-planning") {
            options.directPlanning = true;
        } else if (option == "--mission-player") {
            options.missionPlayer = true;
        } else if (option == "--plan-rollouts" && i + 1 < argc &&
                   readUnsigned(argv[i + 1], static_cast<unsigned long>(kMaxPlanRollouts), value)) {
            options.planRollouts = static_cast<int>(value);
            ++i;
        } else if (option == "--online") {
            options.online = true;
        } else if (option == "--keep-turns" && i + 1 < argc && argv[i + 1][0] != '\0') {
            options.keepTurns = argv[i + 1];
            ++i;
        } else {
            kite::KTLog("Error: ashvale: the autoplay argument '%s' is not understood", option.c_str());
            good = false;
        }
    }
    // Side-turns are kept by the online check, so without --online the directory would stay empty;
    // this is refused here, after the loop, as the two options may come in either order.
    if (good && !options.keepTurns.empty() && !options.online) {
        kite::KTLog("Error: ashvale: --keep-turns keeps the side-turns of an --online match");
        good = false;
    }
    // The seed has no default: the random draws start from it, and a run can be repeated with the
    // number given.
    if (!good || !haveSeed) {
        kite::KTLog("Error: %s", kUsage);
        return false;
    }
    return true;
}

// Makes no match yet; run() does that. -1 stands for none in the level, the ending side and the
// winner, and the AI times are kept in two lists, one for each side.
Autoplay::Autoplay(const Options& chosen, FILE* stream)
    : options(chosen), results(stream), scene(nullptr), levelId(-1), sideTurns(0), endingSide(-1), checks(0), failed(0),
      repeatedDecisions(0), winner(-1), turnEnded(false), replayTarget(0), aiFrameNext(false), aiMilliseconds(0.0), reason(Reason::kNone),
      campaign(false), primaryAccomplished(false), popupFrames(0), popupsAccepted(0), sideTimes(2), personRecords(false),
      passHandOver(false), onlineChecked(0), onlineRefused(0), planning(false)
{
}

// The order matters. The computer players go before the match they play in, and the hand-over
// hook, which holds `this`, is taken away before the match stops. The generated level is released
// last, when no match is left that was made from it. Planning mode, hook and event registration
// are shared by the whole process, so they must be undone here.
Autoplay::~Autoplay()
{
    missionPlayer.reset();
    skirmishPlayers.clear();
    TurnHandler::setAutoplayHandOver({});
    stopMatch();
    showPersonRecords(false);
    // The runner gives back the sound as it was.
    runner.reset();
    AiState::setDirectPlanning(false);
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    AutoplayLevel::release();
}

// Answers the id of the level to play, or -1 after logging why not. Runs before the runner exists,
// so a refusal leaves no match to clear away. It also sets `campaign`, on which the way the match
// is made, the script's handling and the result line depend.
int Autoplay::prepareLevel()
{
    int width = 0;
    int height = 0;
    int units = 0;
    LevelData* level = nullptr;
    // The prefix alone decides between a generated map and a level id, so a malformed "gen:" text
    // is reported as such and not as a bad id.
    if (options.level.compare(0, 4, "gen:") == 0) {
        if (!AutoplayLevel::parse(options.level, width, height, units)) {
            kite::KTLog("Error: ashvale: '%s' is not gen:WxH:U with sides of %d to %d and armies that fit",
                        options.level.c_str(), AutoplayLevel::kMinSide, AutoplayLevel::kMaxSide);
            return -1;
        }
        level = AutoplayLevel::generate(width, height, units, options.seed);
        if (level == nullptr) {
            kite::KTLog("Error: ashvale: the armies of %s find no room on the map of seed %lu", options.level.c_str(),
                        options.seed);
            return -1;
        }
    } else {
        // The upper bound is the largest 32-bit signed value, so the cast to int below keeps the
        // number as it is.
        unsigned long id = 0;
        if (!readUnsigned(options.level.c_str(), 0x7fffffffUL, id)) {
            kite::KTLog("Error: ashvale: '%s' is neither a level id nor gen:WxH:U", options.level.c_str());
            return -1;
        }
        level = LevelData::getLevelDataById(static_cast<int>(id));
        if (level == nullptr) {
            kite::KTLog("Error: ashvale: there is no level %lu", id);
            return -1;
        }
    }
    // The rule that a side destroyed ends the match knows players 0 and 1 only.
    if (level->getPlayerData().size() != 2) {
        kite::KTLog("Error: ashvale: level %s has %d sides; autoplay plays two", options.level.c_str(),
                    static_cast<int>(level->getPlayerData().size()));
        return -1;
    }
    // A level with a script is a mission. It is played as a campaign match, its end comes from the
    // game-over event, and --first and --online are refused for it.
    campaign = !level->getScriptFilename().empty();
    if (options.first != 0) {
        // A mission's script is written for its own order of moves.
        if (campaign) {
            kite::KTLog("Error: ashvale: level %s is a mission; --first chooses the side moving first on a map of "
                        "two players",
                        options.level.c_str());
            return -1;
        }
        const std::vector<LevelDataPlayer>& sides = level->getPlayerData();
        if (static_cast<int>(sides[0].fraction) != options.first &&
            static_cast<int>(sides[1].fraction) != options.first) {
            kite::KTLog("Error: ashvale: level %s has no side of the faction --first names", options.level.c_str());
            return -1;
        }
    }
    if (options.missionPlayer && !campaign) {
        kite::KTLog("Error: ashvale: level %s has no mission for --mission-player to play", options.level.c_str());
        return -1;
    }
    const CampaignData* maps = CampaignData::getCampaignDataById(level->getCampaignId());
    // A campaign id that leads to no campaign data counts as no multiplayer map, and null is
    // tested before the field is read.
    if (options.online && (maps == nullptr || !maps->multiplayer || campaign)) {
        kite::KTLog("Error: ashvale: level %s is no multiplayer map; --online plays only those", options.level.c_str());
        kite::KTLog("Error: %s", kUsage);
        return -1;
    }
    return level->getId();
}

// Makes the scene in one of three shapes: online, pass and play, or campaign. Both run() and
// rollout() come here through startMatch(), so a rollout is played on the same setup as the match
// it stands for. Null means that no scene could be made.
GameScene* Autoplay::createMatch()
{
    if (options.online) {
        // As its opener makes it, with the side that moves first; the service's participant ids
        // stand for the two players' copies.
        StartSettings settings;
        settings.gameMode = GAME_MODE_ONLINE;
        settings.settingsFlag = 1;
        settings.faction = firstFaction();
        GameScene* made = GameScene::createWithLevelId(levelId, settings, nullptr, false, matchModes());
        kite::KTArray* players = made != nullptr ? made->getPlayers() : nullptr;
        // Each player brings a purse, the one a received match's start holds for each side.
        const int purse = RecordMatch::kStartPurse;
        // Without a scene there are no players and the loop does not run; the null scene is then
        // passed on to the caller. The copies are numbered from 1, so index 0 gets
        // "autoplay-copy-1".
        for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
            auto* side = dynamic_cast<Player*>(players->objectAtIndex(i));
            side->setTBMPParticipantId("autoplay-copy-" + std::to_string(i + 1));
            side->setGoldSilent(purse);
        }
        return made;
    }
    if (!campaign) {
        return MatchLauncher::createPassAndPlayMatch(levelId, matchModes(), firstFaction());
    }
    StartSettings settings;
    settings.gameMode = GAME_MODE_CAMPAIGN;
    // The side played is the first of the level's list, which is index 0; the MissionPlayer is
    // made for that same index.
    settings.faction = static_cast<int>(LevelData::getLevelDataById(levelId)->getPlayerData().front().fraction);
    return GameScene::createWithLevelId(levelId, settings, nullptr, false, matchModes());
}

// 0 means that --first was not given, and the level's first side then moves first. Needs a level
// id that prepareLevel() has accepted.
int Autoplay::firstFaction() const
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    return options.first != 0 ? options.first : static_cast<int>(level->getPlayerData().front().fraction);
}

// Worked out anew for each match made, so it follows `planning` and `personRecords` as they stand
// at that moment; matches loaded from a save get their modes here too.
MatchModes Autoplay::matchModes()
{
    MatchModes modes;
    modes.autoplay = true;
    // An online copy shows its player the other side's turn replayed, and the rules end an online
    // match there. The planner's rollouts are played, not checked: no replay is shown there.
    modes.watchReplays = options.checkReplay && !planning;
    if (options.online) {
        modes.onlineCopies = true;
        // The computers play people's sides: nothing runs out for them that does not for a person,
        // and what is written holds none of their plans.
        modes.computerAllowances = false;
        modes.computerPlansHidden = personRecords;
        // The hook holds `this`, so the match must be stopped before this object is gone, as the
        // destructor does.
        modes.personView = [this](SerializableUnit& record) { viewAsPerson(record); };
    }
    return modes;
}

// Gives a unit's record the plan fields it had when first seen. The first record of an id is kept
// whole; later ones get their squad, state, script tile and defended ground from it. A unit first
// recorded with squad 0 that later joins squad 12 is still written with 0. While personRecords is
// off, the record passes untouched and nothing is remembered.
void Autoplay::viewAsPerson(SerializableUnit& record)
{
    if (!personRecords) {
        return;
    }
    auto made = madeAs.find(record.unitId);
    if (made == madeAs.end()) {
        madeAs.emplace(record.unitId, record);
        return;
    }
    record.squadId = made->second.squadId;
    record.aiState = made->second.aiState;
    record.scriptTileColumn = made->second.scriptTileColumn;
    record.scriptTileRow = made->second.scriptTileRow;
    record.defendedTileColumn = made->second.defendedTileColumn;
    record.defendedTileRow = made->second.defendedTileRow;
    record.defenseRadius = made->second.defenseRadius;
}

// Stands in for the player at a mission's cutscenes and popups. Called after each frame by run()
// and rollout(); does nothing when no script runs. It may bring the mission to its end, so both
// loops look at `reason` again right after it.
void Autoplay::answerScript()
{
    IMissionScript* script = IMissionScript::shared();
    if (script == nullptr || !script->runs()) {
        return;
    }
    if (Utility::getApplicationContext()->getInt("cutscene.mode") == 1) {
        script->skipCutscene();
    }
    if (!script->showsPopup()) {
        popupFrames = 0;
        return;
    }
    // A player reads it first: the popup has opened by the next frame.
    if (++popupFrames > 1) {
        // Counting starts over, so that a popup following at once gets its own frame too: its
        // first frame counts 1 and waits, the second counts 2 and accepts.
        popupFrames = 0;
        ++popupsAccepted;
        script->acceptPopup();
    }
}

// Each match played here passes through this, loaded ones as well, so `scene` follows the runner
// and the order listener is set for each of them. Rollouts get no listener, as their orders are
// not checked.
bool Autoplay::startMatch(const std::function<GameScene*()>& make)
{
    const bool started = runner->start(make);
    scene = runner->current();
    if (started && options.checkReplay && !planning) {
        ActionRecorder::sharedInstance()->setOrderEndListener([this]() { checkOrderOnValues(); });
    }
    return started;
}

// May be called before there is a runner, as when the destructor follows refused arguments. With
// `scene` null, handleEvent() ignores what arrives until the next match has started.
void Autoplay::stopMatch()
{
    if (runner != nullptr) {
        runner->stop();
    }
    scene = nullptr;
}

// Notes the ends of turns and matches without acting on them. run() does that after the frame,
// since its checks may replace the match, which must not happen while that match is still
// delivering the event. The replay check is done here, as the state it compares stands at this
// very moment.
void Autoplay::handleEvent(const Message& message)
{
    // Between two of its matches (the online check's matches run there) autoplay hears nothing.
    if (scene == nullptr) {
        return;
    }
    // Null for messages that are not about a player; the turn's end then counts as no side's, -1.
    const auto* about = dynamic_cast<const PlayerMessage*>(&message);
    switch (message.getEventID()) {
    case kGameEventStartAiCalculation:
        // Stays set until the side-turn ends, so the AI time covers the frames from the first
        // calculation on and not a single frame.
        aiFrameNext = true;
        break;
    case kGameEventReplayEnded: {
        if (planning) {
            break;
        }
        // Hashed with the same argument as replayTarget, which endOfSideTurn() took at the end of
        // the turn now replayed; the two could not be compared otherwise.
        const uint64_t reached = scene->currentState().hash(false);
        char text[96];
        std::snprintf(text, sizeof(text), "the replay ends on %016" PRIx64 ", the turn on %016" PRIx64, reached,
                      replayTarget);
        std::string detail = reached == replayTarget
                                 ? std::string()
                                 : std::string(text) + MatchState::firstDifference(replayUnits, MatchState::unitStatesOf(Unit::getRecords()));
        // The computer's squads, orders and memory are not in the hash but steer its next passes.
        const std::string computer = firstDifference(replayComputer, computerState());
        // Looked at when the hashes agree, so that one replay gives one finding, and the units'
        // difference goes before the computer's.
        if (detail.empty() && !computer.empty()) {
            detail = "the replay leaves the computer's state other than the turn did" + computer;
        }
        // Records that did not play again are told first, as they explain a differing state: "2
        // recorded actions did not play again; the replay ends on ...". They fail the check even
        // when the end state agrees.
        if (message.getArg2() > 0) {
            detail = std::to_string(message.getArg2()) + " recorded actions did not play again" +
                     (detail.empty() ? std::string() : "; " + detail);
        }
        check("replay", detail);
        break;
    }
    case kGameEventUnitCreated:
        // The record a unit is made with, taken as the person's copy's before the computer plans.
        if (const auto* made = dynamic_cast<const UnitMessage*>(&message)) {
            if (made->getUnit() != nullptr && personRecords) {
                // The record itself is dropped. The call is made so that viewAsPerson() sees the
                // unit now and keeps this as its first record.
                made->getUnit()->toSerializable();
            }
        }
        break;
    case kGameEventGameOver:
        // The first reason stands, so a game over coming after another end changes nothing. In a
        // mission side 0 wins when all primary objectives are done, and side 1 otherwise, also
        // when no script is there to ask.
        if (campaign && reason == Reason::kNone) {
            reason = Reason::kScripted;
            IMissionScript* mission = IMissionScript::shared();
            primaryAccomplished = mission != nullptr && mission->allPrimaryObjectivesDone();
            winner = primaryAccomplished ? 0 : 1;
        }
        break;
    case kGameEventTurnStarted:
        if (options.checkReplay && !planning) {
            // The state all orders of this side-turn are replayed from on values. The count of
            // checked records starts over with it, as it belongs to this turn's recording.
            turnStart = scene->recordOf(scene->getSaveVersion());
            haveTurnStart = true;
            ordersChecked = 0;
        }
        break;
    case kGameEventTurnEnded:
        turnEnded = true;
        endingSide = about != nullptr && about->getPlayer() != nullptr ? about->getPlayer()->getPlayerIndex() : -1;
        break;
    default:
        break;
    }
}

// Answers null without a match and for an index out of range, on which the loops over all players
// here rely to end.
Player* Autoplay::player(int index) const
{
    kite::KTArray* players = scene != nullptr ? scene->getPlayers() : nullptr;
    if (players == nullptr || index < 0 || index >= static_cast<int>(players->count())) {
        return nullptr;
    }
    return dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(index)));
}

// Living units of sides 0 and 1 as "5,7". Dead units and those without a player are left out, so
// the sum can be less than the length of the unit list.
std::string Autoplay::unitCounts() const
{
    int counts[2] = {0, 0};
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit == nullptr || unit->isDead() || unit->getPlayer() == nullptr) {
            continue;
        }
        const int side = unit->getPlayer()->getPlayerIndex();
        if (side == 0 || side == 1) {
            ++counts[side];
        }
    }
    return std::to_string(counts[0]) + "," + std::to_string(counts[1]);
}

// Puts the computer's squads, its open orders and each player's known enemies into lines of text,
// which firstDifference() compares place by place. The order within each list therefore counts
// too: the same squads in another order are a difference.
std::vector<std::string> Autoplay::computerState() const
{
    std::vector<std::string> lines;
    for (const std::vector<int32_t>& squad : SquadLeader::getSquads()) {
        // The first id of a squad is its leader's and the members follow from index 1; a squad
        // must hold at least the leader.
        std::string line = "the squad of unit " + std::to_string(squad.front()) + " with units";
        for (size_t i = 1; i < squad.size(); ++i) {
            line += " " + std::to_string(squad[i]);
        }
        lines.push_back(line);
    }
    for (const SquadOrder& order : SquadLeader::getOrders()) {
        lines.push_back("the order to the squad of unit " + std::to_string(order.leaderId) + " to take state " +
                        std::to_string(order.changeTo) + " and join squad " + std::to_string(order.mergeWith));
    }
    for (int index = 0; player(index) != nullptr; ++index) {
        for (const KnownEnemyStore& known : player(index)->getKnownEnemies()) {
            lines.push_back("player " + std::to_string(index) + "'s memory of unit " + std::to_string(known.unitId) +
                            " at " + std::to_string(known.x) + "," + std::to_string(known.y));
        }
    }
    return lines;
}

// Empty when both lists are equal. It begins with "; " so that it can follow a sentence, and a
// list that ends early reads as "nothing": expected a, b and found a gives "; nothing instead of
// b".
std::string Autoplay::firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& found)
{
    for (size_t i = 0; i < std::max(expected.size(), found.size()); ++i) {
        if (i >= expected.size() || i >= found.size() || expected[i] != found[i]) {
            return "; " + (i < found.size() ? found[i] : std::string("nothing")) + " instead of " +
                   (i < expected.size() ? expected[i] : std::string("nothing"));
        }
    }
    return std::string();
}

// Flushed at once, so that the lines of finished side-turns are out even if the process is ended
// from outside. The buffer is emptied for the next lines.
void Autoplay::writeLines()
{
    const std::string lines = out.str();
    std::fwrite(lines.data(), 1, lines.size(), results);
    std::fflush(results);
    out.str(std::string());
}

void Autoplay::check(const char* name, const std::string& detail)
{
    check(name, detail, sideTurns, endingSide);
}

// An empty detail is a passed check: it is counted and writes nothing. A failed one goes to the
// buffer, and a single failure is enough for run() to answer with the exit code for failed checks.
void Autoplay::check(const char* name, const std::string& detail, int turn, int side)
{
    ++checks;
    if (detail.empty()) {
        return;
    }
    ++failed;
    out << "check " << name << " failed turn " << turn << " side " << side << ": " << detail << "\n";
}

// A unit is known in several places: the unit list, its player's units, its tile and its carrier's
// hold. This checks the links both ways, from the list outwards and then back from holds, players
// and tiles. Whatever the number of broken links, it counts as one check and tells the first one
// found.
void Autoplay::checkUnits()
{
    std::string detail;
    auto fail = [&detail](const std::string& text) {
        if (detail.empty()) {
            detail = text;
        }
    };
    // Filled by the first loop and read by the three after it, so that loop must come first and
    // run to its end.
    std::set<Unit*> listed;
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit == nullptr) {
            continue;
        }
        const std::string name = "unit " + std::to_string(entry.first);
        if (unit->getID() != entry.first) {
            fail(name + " answers to id " + std::to_string(unit->getID()));
        }
        if (!listed.insert(unit).second) {
            fail(name + " is listed twice");
        }
        // A unit without a player is left alone here. A dead one may already be missing from its
        // player's active units, but its player must still be one of the match.
        if (Player* owner = unit->getPlayer()) {
            const std::vector<Unit*> own = owner->getActiveUnits();
            if (player(owner->getPlayerIndex()) != owner) {
                fail(name + " belongs to a player outside the match");
            } else if (!unit->isDead() && std::find(own.begin(), own.end(), unit) == own.end()) {
                fail(name + " is missing from the units of player " + std::to_string(owner->getPlayerIndex()));
            }
        }
        // A carried unit is looked for in its carrier's hold and is not asked for a tile; one that
        // is not carried must stand on a tile while it lives.
        if (Unit* carrier = unit->getTransportingUnit()) {
            auto* hold = dynamic_cast<TransportComponent*>(carrier->getTransportComp());
            if (Unit::getUnitByID(carrier->getID()) != carrier) {
                fail(name + " is carried by unit " + std::to_string(carrier->getID()) + ", which is not listed");
            } else if (hold == nullptr || std::find(hold->getLoadedUnits().begin(), hold->getLoadedUnits().end(),
                                                    unit) == hold->getLoadedUnits().end()) {
                fail(name + " is not in the hold of its carrier " + std::to_string(carrier->getID()));
            }
        } else if (!unit->isDead()) {
            HexTile* tile = unit->getTile();
            if (tile == nullptr) {
                fail(name + " stands on no tile");
            } else if (!tile->hasUnit(unit)) {
                fail(name + " is not held by its tile " + tileText(tile));
            }
        }
    }
    for (const auto& entry : Unit::getUnitList()) {
        auto* hold = entry.second != nullptr ? dynamic_cast<TransportComponent*>(entry.second->getTransportComp())
                                             : nullptr;
        // A unit without a hold gives an empty list. The loop walks over a copy of the hold's
        // units.
        for (Unit* cargo : hold != nullptr ? hold->getLoadedUnits() : std::vector<Unit*>()) {
            // Membership is tested first, so that a pointer to a unit not in the list is not
            // followed. The loops over players and tiles below keep the same order.
            if (listed.count(cargo) == 0 || cargo->getTransportingUnit() != entry.second) {
                fail("the hold of unit " + std::to_string(entry.first) + " holds a unit not carried by it");
            }
        }
    }
    for (int index = 0; player(index) != nullptr; ++index) {
        for (Unit* unit : player(index)->getActiveUnits()) {
            if (listed.count(unit) == 0) {
                fail("player " + std::to_string(index) + " holds a unit that is not listed");
            } else if (unit->getPlayer() != player(index)) {
                fail("player " + std::to_string(index) + " holds unit " + std::to_string(unit->getID()) +
                     " of another side");
            }
        }
    }
    HexMap* map = scene->getMap();
    for (int x = 0; x < map->getMapWidth(); ++x) {
        for (int y = 0; y < map->getMapHeight(); ++y) {
            HexTile* tile = map->getTile(x, y);
            for (IMapUnit* held : tile->getUnits()) {
                auto* unit = dynamic_cast<Unit*>(held);
                if (unit == nullptr || listed.count(unit) == 0) {
                    fail("tile " + tileText(tile) + " holds a unit that is not listed");
                } else if (unit->getTile() != tile) {
                    fail("tile " + tileText(tile) + " holds unit " + std::to_string(unit->getID()) +
                         ", which stands elsewhere");
                }
            }
        }
    }
    check("units", detail);
}

// Checks that the numbers of each living unit lie within 0 and their maximum, and that no player's
// gold is below 0. Parts that a unit lacks are passed over, and fuel counts for types that consume
// it. As in checkUnits(), the first finding is told and one check is counted.
void Autoplay::checkValues()
{
    std::string detail;
    auto take = [&detail](const std::string& text) {
        if (detail.empty()) {
            detail = text;
        }
    };
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit == nullptr || unit->isDead()) {
            continue;
        }
        const UnitData& type = unit->getUnitData();
        take(outOfRange(unit, "health", unit->getCurrentHealth(), unit->getMaxHealth()));
        take(outOfRange(unit, "action points", unit->getCurrentActionPoints(), unit->getMaxActionPoints()));
        if (type.consumesFuel) {
            take(outOfRange(unit, "fuel", unit->getCurrentFuel(), unit->getMaxFuel()));
        }
        if (IAttackStats* weapon = unit->getCombatComp()) {
            take(outOfRange(unit, "ammunition", weapon->getCurrentAmmunition(), type.combat.maxAmmunition));
            take(outOfRange(unit, "attacks", weapon->getCurrentNumAttacks(), type.combat.maxAttacks));
        }
        if (auto* supply = dynamic_cast<SupplyComponent*>(unit->getSupplyComp())) {
            take(outOfRange(unit, "load", supply->getCurrentSupplyLoad(), supply->getMaxSupplyLoad()));
        }
        if (IAirplaneComponent* airplane = unit->getAirplaneComp()) {
            take(outOfRange(unit, "airborne turns", airplane->getTurnsLeft(), airplane->getMaxTurns()));
        }
        if (auto* hold = dynamic_cast<TransportComponent*>(unit->getTransportComp())) {
            take(outOfRange(unit, "cargo", static_cast<int>(hold->getLoadedUnits().size()), hold->getMaxLoad()));
        }
    }
    for (int index = 0; player(index) != nullptr; ++index) {
        Player* side = player(index);
        if (side->getGold() < 0 || side->getLocalGold() < 0) {
            take("player " + std::to_string(index) + " has gold " + std::to_string(side->getGold()) + " and local gold " +
                 std::to_string(side->getLocalGold()));
        }
    }
    check("values", detail);
}

// Plays the recorded orders of the side-turn again on plain records, from the state at its start,
// and compares the outcome with what the live match reached. Empty means they agree. The
// comparison goes from cause to effect: refused records, units, random generator, gold.
std::string Autoplay::valuesDifference(const MatchRecord& reached)
{
    RecordMatch match;
    if (!match.init(turnStart, !options.online)) {
        return "the turn's start makes no match of values";
    }
    std::string refusal;
    const size_t refused = replayFromItsStart(match, reached.recordedTurn, true, &refusal);
    const MatchRecord played = match.toRecord();
    // The computer's plans are its own (squads, states, targets and the ground it defends), not the
    // orders' outcome; a unit killed is gone, whether or not its dying is still shown.
    auto withoutPlans = [](MatchRecord record) {
        for (SerializableUnit& unit : record.units) {
            if (unit.health <= 0) {
                // Just the id and a health of -1 are kept of a killed unit, so that its last
                // position or ammunition makes no difference. Both records go through the same
                // treatment before they are compared.
                const int32_t id = unit.unitId;
                unit = SerializableUnit();
                unit.unitId = id;
                unit.health = -1;
            }
            unit.squadId = 0;
            unit.aiState = 0;
            unit.scriptTileColumn = 0;
            unit.scriptTileRow = 0;
            unit.defendedTileColumn = 0;
            unit.defendedTileRow = 0;
            unit.defenseRadius = 0;
        }
        return MatchState::of(record);
    };
    const MatchState got = withoutPlans(played);
    const MatchState wanted = withoutPlans(reached);
    // Told before any difference in units, since one refused order may put everything after it out
    // of step.
    if (refused > 0) {
        return std::to_string(refused) + " records refused on values, from " + refusal;
    }
    if (got.units != wanted.units) {
        return "the orders on values leave its units" + MatchState::firstDifference(wanted.units, got.units);
    }
    // The units may agree by chance although a different number of draws was made; later rolls
    // would then part, so the generator's state is compared on its own.
    if (got.random != wanted.random) {
        return "the orders on values leave the generator elsewhere";
    }
    for (size_t i = 0; i < reached.sides.size() && i < played.sides.size(); ++i) {
        const SideRecord& told = reached.sides[i];
        const SideRecord& mine = played.sides[i];
        if (told.localGold != mine.localGold || told.spentGold != mine.spentGold) {
            return "the orders on values leave side " + std::to_string(told.playerIndex) + " " +
                   std::to_string(mine.localGold) + " gold (" + std::to_string(mine.spentGold) + " spent), not " +
                   std::to_string(told.localGold) + " (" + std::to_string(told.spentGold) + ")";
        }
    }
    return std::string();
}

// True from the start of a side-turn until checkOnValues() has used its starting record, and then
// while a match stands.
bool Autoplay::checksOnValues() const
{
    return options.checkReplay && haveTurnStart && scene != nullptr;
}

// Called as each order ends. The whole side-turn so far is played again from its start each time,
// so the first order whose outcome differs is named, at a cost that grows with the number of
// orders. Calls after the turn's end or without a new record since the last check do nothing.
void Autoplay::checkOrderOnValues()
{
    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    if (!checksOnValues() || turnEnded || recorder->getActions().size() == ordersChecked) {
        return;
    }
    ordersChecked = recorder->getActions().size();
    const std::string detail = valuesDifference(scene->recordOf(scene->getSaveVersion()));
    // Told as the side-turn under way, which its own checks will name when it ends.
    Player* current = scene->getTurnHandler()->getCurrentPlayer();
    // A passed check must hand on the empty text; the words put in front would turn it into a
    // failure.
    check("order", detail.empty() ? detail : "after record " + std::to_string(ordersChecked) + ", " + detail,
          sideTurns + 1, current != nullptr ? current->getPlayerIndex() : -1);
}

void Autoplay::checkOnValues()
{
    if (!checksOnValues()) {
        return;
    }
    // Cleared at once, so that orders ending before the next turn has started are not measured
    // against this turn's starting state.
    haveTurnStart = false;
    // Counted under the same name as the result of checkValues(); the wording of the detail tells
    // the two apart.
    check("values", valuesDifference(scene->recordOf(scene->getSaveVersion())));
}

// On each tile the visibility count must equal the units of the ending side that see it plus the
// script's clearings: two such units and one clearing make 3. The tile's list of viewers may hold
// units of other sides, which are not counted. Both loops end at the first tile that does not fit.
void Autoplay::checkFog()
{
    std::string detail;
    Player* side = player(endingSide);
    HexMap* map = scene->getMap();
    for (int x = 0; x < map->getMapWidth() && detail.empty(); ++x) {
        for (int y = 0; y < map->getMapHeight() && detail.empty(); ++y) {
            HexTile* tile = map->getTile(x, y);
            int seeing = 0;
            for (IMapUnit* viewer : tile->getUnitsSeeingTile()) {
                auto* unit = dynamic_cast<Unit*>(viewer);
                if (unit != nullptr && unit->getPlayer() == side) {
                    ++seeing;
                }
            }
            // The mission script's clearings hold the count up besides the side's own sight.
            const int revealed = map->getRevealCount(tile);
            if (tile->getVisibilityCount() != seeing + revealed) {
                detail = "tile " + tileText(tile) + " counts " + std::to_string(tile->getVisibilityCount()) +
                         " viewers, " + std::to_string(seeing) + " of the side see it and " +
                         std::to_string(revealed) + " clearings of the script";
            }
        }
    }
    check("fog", detail);
}

// Puts the match's save into `bytes` by way of a temporary file, as the stream writes to a file
// name. The path holds the process id, so that runs side by side do not share it, and is kept for
// later calls. On failure the cause is logged and the answer is false.
bool Autoplay::writeState(std::string& bytes)
{
    if (savePath.empty()) {
        savePath = (std::filesystem::temp_directory_path() /
                    ("ashvale-autoplay-" + std::to_string(static_cast<long>(getpid())) + ".sav"))
                       .string();
    }
    DataOutputStream* stream = DataOutputStream::createWithFileName(savePath);
    if (stream == nullptr) {
        kite::KTLog("Error: ashvale: the state cannot be written to %s", savePath.c_str());
        return false;
    }
    scene->writeSaveGameData(stream, scene->getSaveVersion());
    // The stream must be closed before the file is read back, and its answer tells whether the
    // writing succeeded.
    if (!stream->close()) {
        kite::KTLog("Error: ashvale: writing the state to %s failed", savePath.c_str());
        std::remove(savePath.c_str());
        return false;
    }
    std::ifstream in(savePath, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const bool read = !in.bad();
    in.close();
    std::remove(savePath.c_str());
    // An empty state counts as a failure: elsewhere in this code an empty text means that no state
    // was written.
    if (!read || bytes.empty()) {
        kite::KTLog("Error: ashvale: the state written to %s cannot be read back", savePath.c_str());
        return false;
    }
    return true;
}

// Writes one state as "turn-3-claimed.sav" or the like. The bytes go to a ".part" file that is
// renamed when complete, so a file under the final name is a whole one. A failure is counted as a
// failed online check, and the match goes on.
void Autoplay::keepTurn(const char* which, const std::string& bytes)
{
    std::error_code error;
    // Its error is not looked at; a directory that could not be made shows when the file in it
    // does not open.
    std::filesystem::create_directories(options.keepTurns, error);
    const std::filesystem::path path = std::filesystem::path(options.keepTurns) /
                                       ("turn-" + std::to_string(sideTurns) + "-" + which + ".sav");
    const std::filesystem::path part = path.string() + ".part";
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // The rename is tried after a good write, and the comma then yields its error code as the
    // condition. Either failure removes the partial file.
    if (!file || (std::filesystem::rename(part, path, error), error)) {
        std::filesystem::remove(part, error);
        check("online", "the side-turn cannot be kept in " + path.string());
    }
}

// Ends the running match and goes on with one loaded from `bytes`, then compares it with the hash,
// units and computer state taken from the old one, which the caller must gather beforehand. False
// means that no match could be loaded, and the run ends as stuck. A loaded match that differs is a
// failed check but still answers true, and play continues in it.
bool Autoplay::remake(const char* name, const std::string& bytes, uint64_t hash, const MatchState::UnitStates& units,
                      const std::vector<std::string>& computer, const std::function<void()>& whileStopped)
{
    stopMatch();
    // Run while no match stands, because the unit list is shared by the whole process and another
    // match played here would otherwise mix with it.
    if (whileStopped) {
        whileStopped();
    }
    const bool loaded = startMatch([this, &bytes]() {
        DataInputStream* stream = DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                                  bytes.size(), "autoplay state");
        return stream != nullptr ? GameScene::createWithSavegame(stream, false, matchModes()) : nullptr;
    });
    if (!loaded) {
        check(name, "the save could not be loaded");
        reason = Reason::kStuck;
        return false;
    }
    const uint64_t after = scene->currentState().hash();
    char text[96];
    std::snprintf(text, sizeof(text), "the loaded match hashes %016" PRIx64 ", the saved one %016" PRIx64, after, hash);
    // With differing hashes the units are named and the computer's state is not compared, so that
    // each call counts one check.
    if (after != hash) {
        check(name, std::string(text) + MatchState::firstDifference(units, MatchState::unitStatesOf(Unit::getRecords())));
        return true;
    }
    // The computer's squads, orders and memory are not in the hash but steer its next passes.
    const std::string difference = firstDifference(computer, computerState());
    check(name, difference.empty() ? std::string() : "the loaded match's computer state differs" + difference);
    return true;
}

// Saves the match, loads it again and lets the loaded one play on, so an error in saving also
// shows in the side-turns that follow. What is compared is taken first, as the old match is gone
// afterwards.
void Autoplay::checkSave(uint64_t hash)
{
    const MatchState::UnitStates saved = MatchState::unitStatesOf(Unit::getRecords());
    const std::vector<std::string> computer = computerState();
    std::string bytes;
    // The whole state, the computer's plans included, as autoplay's matches go on from it.
    const bool hidden = personRecords;
    showPersonRecords(false);
    const bool written = writeState(bytes);
    // Put back before the result is looked at, so that the early return leaves the setting as it
    // was too.
    showPersonRecords(hidden);
    if (!written) {
        check("save", "the save cannot be written to " + savePath);
        return;
    }
    // The loaded match goes on in place of the saved one.
    remake("save", bytes, hash, saved, computer, {});
}

// Two places must agree: the flag read by viewAsPerson() and the scene's own setting. Without a
// scene the flag alone changes, and the next match takes it up in matchModes().
void Autoplay::showPersonRecords(bool shown)
{
    personRecords = shown;
    if (scene != nullptr) {
        scene->setComputerPlansHidden(shown);
    }
}

// Writes the same moment twice: first as a person's copy would hold it, then with the computer's
// plans. It must be entered with person records shown, since the first writing uses the setting as
// it stands, and it leaves them shown. The second writing is not tried when the first fails.
bool Autoplay::writeHandOver(std::string& person, std::string& whole)
{
    const bool written = writeState(person);
    showPersonRecords(false);
    const bool wholeWritten = written && writeState(whole);
    showPersonRecords(true);
    return wholeWritten;
}

// Has the side-turn judged as the other player's copy would judge it: the state it claims must
// follow from the one agreed before. Meanwhile the match is made again from the whole state and
// goes on. The answer is the ending of the turn line.
std::string Autoplay::checkOnline(uint64_t hash)
{
    const MatchState::UnitStates units = MatchState::unitStatesOf(Unit::getRecords());
    const std::vector<std::string> computer = computerState();
    // Written at the hand-over; a side-turn the match ended in is written as it ends.
    std::string claimed;
    std::string whole;
    // Swapping also empties the members, and run() takes them as filled again at the next
    // hand-over.
    claimed.swap(handedOver);
    whole.swap(handedOverWhole);
    if (claimed.empty() && !writeHandOver(claimed, whole)) {
        check("online", "the side-turn's state cannot be written");
        reason = Reason::kStuck;
        return " online unwritten";
    }
    TurnCheck::Verdict verdict = TurnCheck::Verdict::kUnreadable;
    // A reference, so the agreed state must stay unchanged until the check and keepTurn() have
    // used it; it is replaced near the end of this method.
    const std::string& before = agreed;
    // The hand-over waits for the match made again from the whole state, which hands on.
    passHandOver = true;
    const bool remade = remake("online", whole, hash, units, computer, [this, &verdict, &before, &claimed]() {
        // The receiving copy is a person's: its records are what its match holds.
        showPersonRecords(false);
        // A side-turn that destroys the other side's last unit does not end the match in the state
        // it writes: the receiving copy's replay does. No turn here claims a loss.
        verdict = TurnCheck::check(before, claimed, 0);
        showPersonRecords(true);
    });
    ++onlineChecked;
    MatchRecord checked;
    if (SavegameCheck::read(claimed, "turn", true, checked)) {
        for (const RecordActionData& action : checked.recordedTurn.actions) {
            ++onlineActions[action.type];
            // The receiving copy ends the match in the surrendering side's loss.
            if (action.type == RecordActionData::kSurrender && reason == Reason::kNone &&
                (action.player == 0 || action.player == 1)) {
                // Sides are 0 and 1, so 1 minus the surrendering side is the other one. A reason
                // already set is kept.
                reason = Reason::kSurrendered;
                winner = 1 - action.player;
            }
        }
    }
    if (!options.keepTurns.empty()) {
        keepTurn("agreed", before);
        keepTurn("claimed", claimed);
    }
    const bool taken = verdict == TurnCheck::Verdict::kFollows;
    if (!taken) {
        ++onlineRefused;
    }
    check("online",
          taken ? std::string() : std::string("the receiving copy refuses the side-turn: ") + TurnCheck::describe(verdict));
    // Taken over even when the side-turn was refused, so that the next one is measured from its
    // own start and one refusal does not bring on others.
    agreed = claimed;
    if (!remade) {
        // Without a match made again there is no hand-over to let pass, so the mark is taken back.
        passHandOver = false;
    }
    return taken ? " online taken" : " online refused";
}

// Does everything due once a side-turn is over, and its order is fixed. Hashes and states for the
// later replay check are taken first, the checks then read the live match, and the reason to end
// is settled. The online and save checks come last, because they replace the match. Rounds are
// counted from 0 by the turn handler and shown from 1.
void Autoplay::endOfSideTurn()
{
    ++sideTurns;
    TurnHandler* turns = scene->getTurnHandler();
    const int round = turns->getRound() + 1;
    const uint64_t hash = scene->currentState().hash();
    replayTarget = scene->currentState().hash(false);
    replayUnits = MatchState::unitStatesOf(Unit::getRecords());
    replayComputer = computerState();
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016" PRIx64, hash);
    const std::string turnLine = "turn " + std::to_string(sideTurns) + " round " + std::to_string(round) + " side " +
                                 std::to_string(endingSide) + " units " + unitCounts() + " hash " + hex;
    // The checks' lines follow the turn line, which the online check ends.
    const std::string before = out.str();
    // Lines already waiting, such as failed order checks of this side-turn, are set aside; the
    // buffer now gathers what belongs after the turn line.
    out.str(std::string());
    out << "time turn " << sideTurns << " side " << endingSide << " ai_ms " << fixed(aiMilliseconds, 3) << "\n";
    if (endingSide == 0 || endingSide == 1) {
        sideTimes[static_cast<size_t>(endingSide)].push_back(aiMilliseconds);
    }
    aiMilliseconds = 0.0;

    if (options.online) {
        // The ends of supplies and captures go out through the queue, one a frame; the sending
        // copy delivers those still queued after its hand-over (its players' lists of units then
        // follow the captures), and the checks read its match as they leave it.
        GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
        for (int left = kMaxQueuedAtHandOver; left > 0 && dispatcher->hasQueuedMessages(); --left) {
            dispatcher->update(0.0f);
        }
    }
    checkUnits();
    checkValues();
    checkFog();
    checkOnValues();
    const int repeated = AiState::getRepeatedDecisionCount();
    check("ai", repeated == repeatedDecisions
                    ? std::string()
                    : std::to_string(repeated - repeatedDecisions) + " decisions were repeated unchanged");
    // The count runs on for the whole process, so the difference is this side-turn's share: 7
    // before and 9 now report 2.
    repeatedDecisions = repeated;

    MPDestroyAllHandler* rules = scene->getDestroyAllHandler();
    if (rules != nullptr && rules->hasTriggeredGameOver()) {
        // A draw is the rules' answer to two sides that can do nothing more.
        reason = rules->getWinner() != nullptr ? Reason::kDestroyed : Reason::kStuck;
        winner = rules->getWinner() != nullptr ? rules->getWinner()->getPlayerIndex() : -1;
    }
    for (int index = 0; options.online && reason == Reason::kNone && index < 2; ++index) {
        // Online the receiving copy ends the match when the replay of the turn leaves its side no unit.
        if (player(index) != nullptr && player(index)->noUnitsLeftMP()) {
            reason = Reason::kDestroyed;
            winner = 1 - index;
        }
    }
    // Waits for an even number of side-turns, so that both sides have played equally many. With
    // --max-rounds 3, side-turn 5 does not end the match although round 3 is reached; side-turn 6
    // does.
    if (reason == Reason::kNone && round >= options.maxRounds && sideTurns % 2 == 0) {
        reason = Reason::kLimit;
    }
    const std::string online = options.online ? checkOnline(hash) : std::string();
    // The online check may have left no match behind, when its state could not be loaded again.
    if (options.checkSave && scene != nullptr) {
        checkSave(hash);
    }
    const std::string after = out.str();
    out.str(std::string());
    out << before << turnLine << online << "\n" << after;
    writeLines();
}

// Answers the process's exit code. Level, seed, runner and hooks come before the match is made, so
// that the match finds them in place; from then on the loop runs until something sets `reason`.
// The destructor undoes what is set up here.
int Autoplay::run()
{
    const auto start = std::chrono::steady_clock::now();
    const StopSignals signals;
    levelId = prepareLevel();
    if (levelId < 0) {
        return kExitBadArguments;
    }
    repeatedDecisions = AiState::getRepeatedDecisionCount();
    // Set before the match is made, so that the draws made in creating it follow from the seed as
    // well.
    Utility::setRandomSeed(options.seed);
    runner = std::make_unique<HeadlessRunner>(HeadlessRunner::Purpose::kAutoplay);
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    if (options.online) {
        showPersonRecords(true);
        TurnHandler::setAutoplayHandOver([this](GameScene* match) {
            if (passHandOver) {
                // Lets one hand-over pass unwritten: the match made again by checkOnline() stands
                // at the same turn's end, whose state has been written already.
                passHandOver = false;
                return false;
            }
            // Matches of the online check are played while `scene` is null, so they do not equal
            // it and write nothing here.
            return match == scene && writeHandOver(handedOver, handedOverWhole);
        });
        // Before the computer's squads hear of a unit (a squad takes a bought unit into its state).
        dispatcher->registerEventReceiver(this, kGameEventUnitCreated, kMadeAsPriority);
        for (int side = 0; side < 2; ++side) {
            skirmishPlayers.push_back(std::make_unique<SkirmishPlayer>(side));
        }
    }
    AiState::setDirectPlanning(options.directPlanning);
    dispatcher->registerEventReceiver(this, kGameEventStartAiCalculation, 200);
    dispatcher->registerEventReceiver(this, kGameEventTurnEnded, 200);
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 200);
    dispatcher->registerEventReceiver(this, kGameEventReplayEnded, 200);
    dispatcher->registerEventReceiver(this, kGameEventGameOver, 200);
    if (options.missionPlayer) {
        // Must come before the MissionPlayer is made, since rollouts make and drop one of their
        // own in the same member. They also draw random numbers and add to the count of repeated
        // decisions, hence the two resets that follow.
        const int way = planWay();
        // The match itself starts as though no rollout had been played.
        Utility::setRandomSeed(options.seed);
        repeatedDecisions = AiState::getRepeatedDecisionCount();
        missionPlayer = std::make_unique<MissionPlayer>(0, static_cast<MissionPlayer::Way>(way));
    }
    if (!startMatch([this]() { return createMatch(); })) {
        kite::KTLog("Error: ashvale: the match of level %s cannot be made", options.level.c_str());
        return kExitBadArguments;
    }
    const LevelData* level = LevelData::getLevelDataById(levelId);
    out << "autoplay level " << options.level << " seed " << options.seed << " map " << level->getMapWidth() << "x"
        << level->getMapHeight() << " sides 2 units " << unitCounts() << (campaign ? " campaign" : "") << "\n";
    writeLines();

    int framesOfTurn = 0;
    int framesSinceEnd = 0;
    while (reason == Reason::kNone) {
        if (stopSignal != 0) {
            reason = Reason::kInterrupted;
            kite::KTLog("ashvale: autoplay stopped by signal %d", static_cast<int>(stopSignal));
            break;
        }
        const bool aiFrame = aiFrameNext;
        const double milliseconds = runner->frame();
        // Timed when the flag stood before the frame or was raised during it, so the frame in
        // which the calculation begins counts too.
        if (aiFrame || aiFrameNext) {
            aiMilliseconds += milliseconds;
        }
        ++framesOfTurn;
        answerScript();
        if (reason != Reason::kNone) {
            break;
        }
        // Online, the side-turn ends at its hand-over, where it is written.
        framesSinceEnd = turnEnded ? framesSinceEnd + 1 : 0;
        // Offline the side-turn is closed in the frame it ended in. Online it waits for the state
        // written at the hand-over; if none has come once the count of frames passes
        // kHandOverFrames, the match ended in this turn and checkOnline() writes the state itself.
        if (turnEnded && (!options.online || !handedOver.empty() || framesSinceEnd > kHandOverFrames)) {
            turnEnded = false;
            aiFrameNext = false;
            framesOfTurn = 0;
            endOfSideTurn();
        } else if (framesOfTurn > kMaxFramesPerSideTurn) {
            Player* current = scene->getTurnHandler()->getCurrentPlayer();
            endingSide = current != nullptr ? current->getPlayerIndex() : -1;
            // Counted although it did not end, so that the failed check and the result line name
            // the side-turn that hung.
            ++sideTurns;
            check("turn", "the side-turn did not end in " + std::to_string(kMaxFramesPerSideTurn) + " frames");
            reason = Reason::kStuck;
            writeLines();
        }
    }

    // Indexed by the value of Reason, so the words must stand in the order of its values.
    static const char* const kReasons[] = {"none",      "destroyed",   "stuck",      "limit",
                                            "scripted", "interrupted", "surrendered"};
    // Two side-turns make a round, and a round begun counts as one: 5 side-turns give (5 + 1) / 2
    // = 3.
    out << "result winner " << (winner >= 0 ? std::to_string(winner) : std::string("none")) << " reason "
        << kReasons[static_cast<int>(reason)] << " turns " << sideTurns << " rounds " << (sideTurns + 1) / 2;
    if (campaign) {
        out << " primary " << (reason == Reason::kScripted && primaryAccomplished ? "accomplished" : "open")
            << " popups " << popupsAccepted;
    }
    out << "\n";
    if (options.online) {
        out << "online side-turns " << onlineChecked << " taken " << (onlineChecked - onlineRefused) << " refused "
            << onlineRefused << "\n";
        // Every kind, also those no side-turn gave.
        static const char* const kKinds[] = {"move",   "attack",   "supply",   "capture",  "board",
                                             "unload", "fortify",  "unfortify", "hide",    "unhide",
                                             "destroy-self", "refill", "supply-package", "supply-fill",
                                             "buy",    "removed",  "surrender", "script"};
        out << "online actions";
        for (int kind = 0; kind < static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])); ++kind) {
            const auto found = onlineActions.find(kind);
            out << " " << kKinds[kind] << " " << (found != onlineActions.end() ? found->second : 0);
        }
        out << "\n";
    }
    out << "checks " << checks << " failed " << failed << "\n";
    for (size_t side = 0; side < sideTimes.size(); ++side) {
        const std::vector<double>& times = sideTimes[side];
        const double longest = times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
        out << "time side " << side << " turns " << times.size() << " median_ms " << fixed(median(times), 3)
            << " max_ms " << fixed(longest, 3) << "\n";
    }
    out << "time total_s "
        << fixed(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2) << "\n";
    writeLines();
    const int signalNumber = stopSignal;
    // Read into a local first and then cleared, so that the exit code still has the number and
    // another run in this process does not stop at once.
    stopSignal = 0;
    if (reason == Reason::kInterrupted) {
        return kExitSignalBase + signalNumber;
    }
    // A match that ended for any reason other than a signal is judged by its checks alone; who won
    // does not matter.
    return failed == 0 ? kExitEnded : kExitCheckFailed;
}

// The same seed and index give the same result, so a plan can be repeated. Shifting the seed by 16
// bits leaves the low bits to the index, which keeps the inputs of different pairs apart for
// indexes below 65535.
unsigned long Autoplay::rolloutSeed(unsigned long seed, int index)
{
    // A mix of the two (splitmix64's finish), so that neighbouring seeds share no rollout.
    uint64_t mixed = (static_cast<uint64_t>(seed) << 16) ^ static_cast<uint64_t>(index + 1);
    mixed += 0x9e3779b97f4a7c15ULL;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    mixed ^= mixed >> 31;
    const unsigned long drawn = static_cast<unsigned long>(mixed & 0xffffffffULL);
    // A rollout on the run's own seed would play the real match in advance, so that one result has
    // its lowest bit flipped.
    return drawn == seed ? drawn ^ 1UL : drawn;
}

// Plays the whole mission once in the given way, without any checks, and tells whether it was won.
// Stop signal, round limit, destruction and a hanging turn all count as not won. It leaves no
// match and no end flags behind, so the next rollout or the real match starts afresh.
bool Autoplay::rollout(int way, unsigned long seed)
{
    Utility::setRandomSeed(seed);
    missionPlayer = std::make_unique<MissionPlayer>(0, static_cast<MissionPlayer::Way>(way));
    clearMatchEnd();
    if (!startMatch([this]() { return createMatch(); })) {
        missionPlayer.reset();
        return false;
    }
    int framesOfTurn = 0;
    int turns = 0;
    while (reason == Reason::kNone && stopSignal == 0) {
        runner->frame();
        ++framesOfTurn;
        answerScript();
        if (reason != Reason::kNone) {
            break;
        }
        if (turnEnded) {
            turnEnded = false;
            framesOfTurn = 0;
            // Counted in a local, as `sideTurns` numbers the side-turns of the real match in its
            // lines.
            ++turns;
            MPDestroyAllHandler* rules = scene->getDestroyAllHandler();
            if (rules != nullptr && rules->hasTriggeredGameOver()) {
                reason = Reason::kDestroyed;
            } else if (scene->getTurnHandler()->getRound() + 1 >= options.maxRounds && turns % 2 == 0) {
                reason = Reason::kLimit;
            }
        } else if (framesOfTurn > kMaxFramesPerSideTurn) {
            reason = Reason::kStuck;
        }
    }
    // Read before clearMatchEnd(), which resets both values.
    const bool won = reason == Reason::kScripted && primaryAccomplished;
    stopMatch();
    missionPlayer.reset();
    clearMatchEnd();
    return won;
}

// Resets what events and loops leave behind at a match's end. The counts of checks and side-turns
// are not touched, as they belong to the run as a whole.
void Autoplay::clearMatchEnd()
{
    reason = Reason::kNone;
    winner = -1;
    primaryAccomplished = false;
    turnEnded = false;
    aiFrameNext = false;
    popupFrames = 0;
    popupsAccepted = 0;
}

// Chooses the way the mission is played by trying the ways in rollouts and counting wins; without
// rollouts it is way 0. All ways meet the same seeds, so they are compared under equal luck. A
// stop signal ends the trials early, and the profile is still given back its gold and experience.
int Autoplay::planWay()
{
    const int rollouts = options.planRollouts;
    if (rollouts <= 0) {
        return 0;
    }
    // A campaign match pays its purse and experience into the profile: the rollouts' are given back.
    IPlayerProfile* profile = IPlayerProfile::shared();
    const int gold = profile->getGold();
    const int xp = profile->getXp();
    int chosen = 0;
    int chosenWins = 0;
    std::string tried;
    // Keeps the rollouts' matches free of replays, replay checks and order checks while it is set.
    planning = true;
    for (int way = 0; way < MissionPlayer::kWays && stopSignal == 0; ++way) {
        int wins = 0;
        for (int index = 0; index < rollouts && stopSignal == 0; ++index) {
            wins += rollout(way, rolloutSeed(options.seed, index)) ? 1 : 0;
        }
        tried += " " + std::to_string(way) + ":" + std::to_string(wins);
        if (way == 0) {
            chosenWins = wins;
            // A mission that does not look hard is played the way it always is.
            if (wins * kPlanKeptOf >= rollouts * kPlanKeptWins) {
                // The comparison above is a share without division: if one win in two were enough,
                // 3 wins of 6 rollouts would pass as 3 * 2 >= 6 * 1.
                break;
            }
        } else if (wins > chosenWins + (chosen == 0 ? kPlanMargin - 1 : 0)) {
            // Leaving way 0 takes at least kPlanMargin more wins than it had, so that a little
            // luck does not change the plan. Once another way is chosen, a later one needs a
            // single win more, and on a tie the earlier one stays.
            chosen = way;
            chosenWins = wins;
        }
    }
    planning = false;
    profile->setGold(gold);
    profile->setXp(xp);
    kite::KTLogFilter::notice("Autoplay: the plan's ways won%s of %d rollouts each; way %d is played",
                              tried.c_str(), rollouts, chosen);
    return chosen;
}

// Installs the handlers for good, keeping no earlier ones. A signal that arrives before run() is
// remembered in stopSignal and ends its loop before the first frame.
void Autoplay::catchStopSignals()
{
    catchSignals(nullptr, nullptr);
}

} // namespace ashvale
