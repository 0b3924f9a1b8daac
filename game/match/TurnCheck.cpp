#include "game/match/TurnCheck.h"
#include "game/units/Unit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/match/HeadlessRunner.h"
#include "game/model/MatchState.h"
#include "game/match/OnlineStakes.h"
#include "game/match/SavegameCheck.h"
#include "game/units/Player.h"
#include "game/match/TurnDataHead.h"
#include "game/match/TurnHandler.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

namespace {

// A skipped replay of the longest turn ends in a few hundred frames; one that has not ended by
// this many never does.
const int kFrameLimit = 20000;
// The pot is a float added to in the order of the turn's payments; a stake paid at the turn's start
// comes first on one side and last on the other, which may differ by a rounding.
const float kPotTolerance = 0.5f;

// Each side's local gold and spent gold.
using Accounts = std::vector<std::pair<int, int>>;

Accounts accountsOf(GameScene* scene)
{
    Accounts accounts;
    kite::KTArray* players = scene->getPlayers();
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        auto* side = dynamic_cast<Player*>(players->objectAtIndex(i));
        accounts.emplace_back(side->getLocalGold(), side->getSpentGold());
    }
    return accounts;
}

// The state a turn starts from, as the recorder took it when the turn began.
struct Start {
    int side = -1;
    MatchState::UnitStates units;
    uint64_t random = 0;
    uint64_t hash = 0;
    int currentIndex = -1;
    int round = -1;
    int turnCount = -1;
    Accounts accounts;
    float pot = 0.0f;
};

// The state the turn's data holds, as a loaded match has it before anything runs.
struct Claimed {
    int levelId = 0;
    StartSettings settings;
    Start start;
    bool firstTurn = false;
    bool hasActions = false;
    bool sealed = false;
    TurnCheck::Seal seal;
    uint64_t hash = 0;
    MatchState::UnitStates units;
    uint64_t random = 0;
    Accounts accounts;
    float pot = 0.0f;
};

// What the check hears of the match it made: the start of a turn (a state loaded announces the
// turn it holds, which is not one) and the end of a replay. Heard after every handler of the match.
class Listener : public IGameEventReceiver {
public:
    Listener()
    {
        GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
        dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 1000);
        dispatcher->registerEventReceiver(this, kGameEventReplayEnded, 1000);
    }
    ~Listener() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }

    void handleEvent(const Message& message) override
    {
        if (message.getEventID() == kGameEventTurnStarted && message.getArg1() != 1 && !started && scene != nullptr) {
            const auto* turn = dynamic_cast<const PlayerMessage*>(&message);
            ActionRecorder* recorder = ActionRecorder::sharedInstance();
            started = true;
            start.side = turn != nullptr && turn->getPlayer() != nullptr ? turn->getPlayer()->getPlayerIndex() : -1;
            start.units = MatchState::unitStatesOf(recorder->getSnapshots());
            start.random = recorder->getRandomState();
            start.hash = recorder->getStartHash();
            start.currentIndex = scene->getTurnHandler()->getCurrentIndex();
            start.round = scene->getTurnHandler()->getRound();
            start.turnCount = scene->getTurnHandler()->getTurnCount();
            start.accounts = accountsOf(scene);
            start.pot = scene->getPrizePool();
        } else if (message.getEventID() == kGameEventReplayEnded && !replayEnded && scene != nullptr) {
            replayEnded = true;
            refused = message.getArg2();
            units = MatchState::unitStatesOf(Unit::getRecords());
            random = Utility::getRandomSeed();
            accounts = accountsOf(scene);
            pot = scene->getPrizePool();
            kite::KTArray* players = scene->getPlayers();
            for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
                auto* side = dynamic_cast<Player*>(players->objectAtIndex(i));
                if (side->noUnitsLeftMP()) {
                    beaten.push_back(static_cast<int>(side->getFraction()));
                }
            }
        }
    }

    GameScene* scene = nullptr;
    bool started = false;
    Start start;
    bool replayEnded = false;
    int refused = 0;
    MatchState::UnitStates units;
    uint64_t random = 0;
    Accounts accounts;
    float pot = 0.0f;
    // The factions left without a unit.
    std::vector<int> beaten;
};

// The check's matches on a headless runner; the listener given with a match hears that match alone.
class Stage {
public:
    Stage() : runner(HeadlessRunner::Purpose::kCheck) {}
    ~Stage() { stop(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Ends the match on the stage, then makes the next and puts it there; false when it could not
    // be made.
    bool start(const std::function<GameScene*()>& make, Listener& listener)
    {
        stop();
        if (!runner.start(make)) {
            return false;
        }
        listener.scene = runner.current();
        heard = &listener;
        return true;
    }

    void stop()
    {
        if (heard != nullptr) {
            heard->scene = nullptr;
            heard = nullptr;
        }
        runner.stop();
    }

    // Frames until `done` answers true, a replay skipped as soon as it starts; false when it does
    // not within the limit.
    bool runUntil(const std::function<bool()>& done) { return runner.runUntil(done, kFrameLimit); }

    GameScene* current() const { return runner.current(); }

private:
    HeadlessRunner runner;
    // The listener of the match on the stage; it hears nothing of the next.
    Listener* heard = nullptr;
};

std::function<GameScene*()> matchOf(const MatchRecord& record, const char* name)
{
    return [&record, name]() -> GameScene* { return GameScene::createWithRecord(record, name, false); };
}

// The start of the other side's turn on the agreed state, as his copy made it: the state loaded,
// the turn it holds announced, then handed on with this player's own turn replayed as he saw it.
bool startAfter(Stage& stage, const MatchRecord& agreed, Start& start)
{
    Listener listener;
    if (!stage.start(matchOf(agreed, "agreed state"), listener)) {
        return false;
    }
    GameScene* scene = stage.current();
    stage.runUntil([] { return !GameEventDispatcher::sharedInstance()->hasQueuedMessages(); });
    scene->getTurnHandler()->switchPlayer();
    const bool started = stage.runUntil([&listener] { return listener.started; });
    start = listener.start;
    stage.stop();
    if (!started) {
        kite::KTLog("Error: TurnCheck: the turn after the agreed state did not start");
    }
    return started;
}

// The start of a match's first turn: the map's start with the sides of the turn's settings, the
// generator as its opener drew it.
bool startOfMatch(Stage& stage, const Claimed& claimed, Start& start)
{
    Listener listener;
    const auto fresh = [&claimed]() {
        return GameScene::createWithLevelId(claimed.levelId, claimed.settings, nullptr, false);
    };
    if (!stage.start(fresh, listener)) {
        return false;
    }
    Utility::setRandomSeed(static_cast<unsigned long>(claimed.start.random));
    const bool started = stage.runUntil([&listener] { return listener.started; });
    start = listener.start;
    stage.stop();
    if (!started) {
        kite::KTLog("Error: TurnCheck: the first turn of the map did not start");
    }
    return started;
}

// What the turn's data claims, read off its record: the state a match made of it holds before
// anything of it runs.
Claimed claimOf(const MatchRecord& turn)
{
    Claimed claimed;
    claimed.levelId = turn.levelId;
    claimed.settings = turn.startSettings;
    const RecordedTurn& recorded = turn.recordedTurn;
    const bool recordedSide = !recorded.actions.empty() &&
                              std::any_of(turn.sides.begin(), turn.sides.end(), [&recorded](const SideRecord& side) {
                                  return side.playerIndex == recorded.playerIndex;
                              });
    const size_t current = static_cast<size_t>(turn.currentIndex);
    claimed.start.side = recordedSide ? recorded.playerIndex
                         : current < turn.sides.size() ? turn.sides[current].playerIndex
                                                       : -1;
    claimed.start.units = MatchState::unitStatesOf(recorded.snapshots);
    claimed.start.random = recorded.randomState;
    claimed.start.hash = turn.sealed ? turn.seal.start : 0;
    claimed.start.currentIndex = turn.currentIndex;
    claimed.start.round = turn.round;
    claimed.start.turnCount = turn.turnCount;
    claimed.firstTurn = turn.turnCount == 0 && turn.currentIndex == 0;
    claimed.hasActions = !recorded.actions.empty();
    claimed.sealed = turn.sealed;
    claimed.seal = turn.seal;
    const MatchState state = MatchState::of(turn);
    claimed.hash = state.agreedHash();
    claimed.units = state.units;
    claimed.random = state.random;
    for (const SideRecord& side : turn.sides) {
        claimed.accounts.emplace_back(side.localGold, side.spentGold);
    }
    claimed.pot = turn.prizePool;
    return claimed;
}

// Whether the turn's start is the derived one; logs the first difference.
bool sameStart(const Start& derived, const Claimed& claimed)
{
    const Start& told = claimed.start;
    std::string difference;
    if (derived.side != told.side) {
        difference =
            "it is side " + std::to_string(told.side) + "'s turn, not side " + std::to_string(derived.side) + "'s";
    } else if (derived.currentIndex != told.currentIndex || derived.round != told.round ||
               derived.turnCount != told.turnCount) {
        difference = "its turn counters are " + std::to_string(told.turnCount) + " and " + std::to_string(told.round) +
                     " instead of " + std::to_string(derived.turnCount) + " and " + std::to_string(derived.round);
    } else if (derived.units != told.units) {
        difference = "its units" + MatchState::firstDifference(derived.units, told.units);
    } else if (!claimed.firstTurn && derived.random != told.random) {
        difference = "its generator differs";
    } else if (claimed.sealed && claimed.seal.start != derived.hash) {
        difference = "its seal names another start";
    }
    if (!difference.empty()) {
        kite::KTLog("Error: TurnCheck: the turn was played on another state: %s", difference.c_str());
    }
    return difference.empty();
}

// Whether the replay ended where the turn's data says; logs the first difference.
bool sameEnd(const Claimed& claimed, const Start& start, const Listener& replayed)
{
    // The pot grows by a stake when a side first plays.
    const bool firstOfSide = start.turnCount < static_cast<int>(start.accounts.size());
    const float stake = firstOfSide ? static_cast<float>(OnlineStakes::stakeOf(claimed.levelId)) : 0.0f;
    const float paidIn = claimed.pot - replayed.pot;
    std::string difference;
    if (replayed.refused > 0) {
        difference = std::to_string(replayed.refused) + " of its actions could not be played";
    } else if (replayed.units != claimed.units) {
        difference = "its units" + MatchState::firstDifference(replayed.units, claimed.units);
    } else if (replayed.accounts != claimed.accounts) {
        difference = "the sides' gold does not follow from its actions";
    } else if (replayed.random != claimed.random) {
        difference = "its generator differs";
    } else if (!(paidIn >= -kPotTolerance && paidIn <= stake + kPotTolerance)) {
        difference = "the pot does not follow from its actions";
    } else if (claimed.sealed && claimed.seal.end != claimed.hash) {
        difference = "its seal names another end";
    }
    if (!difference.empty()) {
        kite::KTLog("Error: TurnCheck: the turn's actions do not lead to its state: %s", difference.c_str());
    }
    return difference.empty();
}

} // namespace

TurnCheck::Verdict TurnCheck::check(const std::string& agreed, const std::string& claimed, int lostFaction,
                                    const Progress& progress)
{
    {
        DataInputStream* stream = DataInputStream::createWithData(
            reinterpret_cast<const unsigned char*>(claimed.data()), claimed.size(), "turn");
        TurnDataHead head;
        if (stream == nullptr || !head.read(stream) || head.isNewerThanSupported()) {
            return Verdict::kUnreadable;
        }
    }
    // The turn and the agreed state are read whole and checked before any match is made of them.
    MatchRecord turnRecord;
    MatchRecord agreedRecord;
    if (!SavegameCheck::read(claimed, "turn", true, turnRecord) ||
        (!agreed.empty() && !SavegameCheck::read(agreed, "agreed state", true, agreedRecord))) {
        return Verdict::kUnreadable;
    }
    // What the turn claims is read off its record; the matches are made for the replays. The
    // listener outlives the stage, which ends the last match it hears.
    const Claimed turn = claimOf(turnRecord);
    Listener replay;
    Stage stage;
    Start start;
    if (agreed.empty()) {
        if (!turn.firstTurn) {
            return Verdict::kUnchecked;
        }
        if (!startOfMatch(stage, turn, start)) {
            return Verdict::kUnreadable;
        }
    } else if (!startAfter(stage, agreedRecord, start)) {
        kite::KTLog("Error: TurnCheck: no turn starts from the agreed state");
        return Verdict::kUnreadable;
    }
    if (!sameStart(start, turn)) {
        return Verdict::kOtherStart;
    }
    if (!turn.hasActions) {
        // Nothing was done: the turn ends where it started.
        replay.units = start.units;
        replay.random = start.random;
        replay.accounts = start.accounts;
        replay.pot = start.pot;
        // Nor can a turn in which nothing was done end the match in anybody's loss.
        return sameEnd(turn, start, replay) && lostFaction == 0 ? Verdict::kFollows : Verdict::kOtherEnd;
    }
    // As the receiving copy replays it once its own turn begins, but whole, and from the accounts
    // the turn started with, which the replay settles as the turn did.
    if (!stage.start(matchOf(turnRecord, "turn"), replay)) {
        return Verdict::kUnreadable;
    }
    GameScene* scene = stage.current();
    kite::KTArray* players = scene->getPlayers();
    for (unsigned int i = 0; i < players->count() && i < start.accounts.size(); ++i) {
        auto* side = dynamic_cast<Player*>(players->objectAtIndex(i));
        side->setLocalGold(start.accounts[i].first);
        side->setSpentGold(start.accounts[i].second);
    }
    scene->setPrizePool(start.pot);
    stage.runUntil([] { return !GameEventDispatcher::sharedInstance()->hasQueuedMessages(); });
    ActionRecorder* recorder = ActionRecorder::sharedInstance();
    recorder->setSettling(true);
    recorder->setProgress(progress);
    scene->getTurnHandler()->setReplaysHiddenTurns(true);
    scene->getTurnHandler()->switchPlayer();
    const bool ended = stage.runUntil([&replay] { return replay.replayEnded; });
    recorder->setProgress({});
    if (!ended) {
        kite::KTLog("Error: TurnCheck: the replay of the turn did not end");
        return Verdict::kOtherEnd;
    }
    if (!sameEnd(turn, start, replay)) {
        return Verdict::kOtherEnd;
    }
    // A side lost because the turn destroyed its last unit; it cannot give up in the other's turn.
    if (lostFaction != 0 && std::find(replay.beaten.begin(), replay.beaten.end(), lostFaction) == replay.beaten.end()) {
        kite::KTLog("Error: TurnCheck: the turn ends the match in a loss its actions do not bring");
        return Verdict::kOtherEnd;
    }
    return Verdict::kFollows;
}

const char* TurnCheck::describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kFollows:
        return "follows from the agreed state";
    case Verdict::kUnchecked:
        return "taken unchecked: no state of the match is agreed yet";
    case Verdict::kUnreadable:
        return "unreadable";
    case Verdict::kOtherStart:
        return "played on another state";
    case Verdict::kOtherEnd:
        return "its actions do not lead to its state";
    }
    return "?";
}

} // namespace ashvale
