#include "game/match/TurnCheck.h"

#include <algorithm>
#include <vector>

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/match/OnlineStakes.h"
#include "game/match/SavegameCheck.h"
#include "game/match/SeededGenerator.h"
#include "game/match/TurnDataHead.h"
#include "game/model/MatchState.h"
#include "game/model/RecordMatch.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

namespace {

// The pot is a float added to in the order of the turn's payments; a stake paid at the turn's start
// comes first on one side and last on the other, which may differ by a rounding.
const float kPotTolerance = 0.5f;

// Each side's local gold and spent gold.
using Accounts = std::vector<std::pair<int, int>>;

// A state of the match as the check compares it.
struct Standing {
    int side = -1;
    MatchState::UnitStates units;
    uint64_t random = 0;
    uint64_t hash = 0;
    int currentIndex = -1;
    int round = -1;
    int turnCount = -1;
    Accounts accounts;
    float pot = 0.0f;
    // The factions left without a unit.
    std::vector<int> beaten;
};

// Where a match of values stands.
Standing standingOf(RecordMatch& match)
{
    Standing standing;
    const MatchRecord now = match.toRecord();
    const MatchState state = MatchState::of(now);
    standing.side = match.getSideOnTurn();
    standing.units = state.units;
    standing.random = state.random;
    standing.hash = state.agreedHash();
    standing.currentIndex = now.currentIndex;
    standing.round = now.round;
    standing.turnCount = now.turnCount;
    for (const SideRecord& side : now.sides) {
        standing.accounts.emplace_back(side.localGold, side.spentGold);
        const bool none = std::none_of(now.units.begin(), now.units.end(), [&side](const SerializableUnit& unit) {
            return unit.playerIndex == side.playerIndex && unit.health > 0;
        });
        if (none) {
            standing.beaten.push_back(side.fraction);
        }
    }
    standing.pot = now.prizePool;
    return standing;
}

// The state the turn's data holds, read off its record.
struct Claimed {
    int levelId = 0;
    StartSettings settings;
    Standing start;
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
    claimed.start.side = recordedSide ? recorded.playerIndex : turn.sideOnTurn();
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

// The start of a match's first turn: the map's start with the sides of the turn's settings, the
// generator as its opener drew it.
bool startOfMatch(const Claimed& claimed, Standing& start)
{
    RecordMatch match;
    if (!match.initAtStart(claimed.levelId, claimed.settings, claimed.start.random)) {
        return false;
    }
    match.spotAs(match.getSideOnTurn());
    start = standingOf(match);
    return true;
}

// The start of the other side's turn on the agreed state, as his copy made it: the turn handed on,
// this player's own turn shown again where the other side sees any of it, the other side's turn
// begun.
bool startAfter(const MatchRecord& agreed, Standing& start)
{
    RecordMatch match;
    if (!match.init(agreed)) {
        return false;
    }
    SeededGenerator generator(match.getRandomState());
    const RecordedTurn& own = agreed.recordedTurn;
    match.handOver();
    if (!own.actions.empty() && match.seesAnyOf(own)) {
        match.restoreStartOf(own);
        generator.reset(own.randomState);
        // The other copy stops where the rules stop the replay, as this one does.
        std::string refusal;
        if (match.replay(own, generator, false, &refusal) != 0) {
            kite::KTLog("Error: TurnCheck: the agreed turn stops in its replay at %s", refusal.c_str());
        }
        match.setRandomState(generator.state());
    }
    match.startTurn();
    match.spotAs(match.getSideOnTurn());
    start = standingOf(match);
    return true;
}

// The turn's actions played from its start as the receiving copy replays them, but whole, and from
// the accounts the turn started with, which the replay settles as the turn did. `refused` receives
// how many records could not be played, `refusal` the first of them and why.
bool replayTurn(MatchRecord& turn, const Standing& start, const TurnCheck::Progress& progress, Standing& end,
                size_t& refused, std::string& refusal)
{
    // The turn's records are played from outside the match: the match is made without a copy of them.
    RecordedTurn played = std::move(turn.recordedTurn);
    turn.recordedTurn = RecordedTurn();
    RecordMatch match;
    const bool made = match.init(turn);
    turn.recordedTurn = std::move(played);
    if (!made) {
        return false;
    }
    for (size_t i = 0; i < turn.sides.size() && i < start.accounts.size(); ++i) {
        SideRecord& account = match.side(turn.sides[i].playerIndex)->record();
        account.localGold = start.accounts[i].first;
        account.spentGold = start.accounts[i].second;
    }
    match.setPrizePool(start.pot);
    match.restoreStartOf(turn.recordedTurn);
    SeededGenerator generator(turn.recordedTurn.randomState);
    refused = match.replay(turn.recordedTurn, generator, true, &refusal, progress);
    match.setRandomState(generator.state());
    end = standingOf(match);
    return true;
}

// Whether the turn's start is the derived one; logs the first difference.
bool sameStart(const Standing& derived, const Claimed& claimed)
{
    const Standing& told = claimed.start;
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
bool sameEnd(const Claimed& claimed, const Standing& start, const Standing& replayed, size_t refused,
             const std::string& refusal)
{
    // The pot grows by a stake when a side first plays.
    const bool firstOfSide = start.turnCount < static_cast<int>(start.accounts.size());
    const float stake = firstOfSide ? static_cast<float>(OnlineStakes::stakeOf(claimed.levelId)) : 0.0f;
    const float paidIn = claimed.pot - replayed.pot;
    std::string difference;
    if (refused > 0) {
        difference = std::to_string(refused) + " of its records could not be played, from " + refusal;
    } else if (replayed.units != claimed.units) {
        difference = "its units" + MatchState::firstDifference(replayed.units, claimed.units);
    } else if (replayed.accounts != claimed.accounts) {
        difference = "the sides' gold does not follow from its actions";
    } else if (replayed.random != claimed.random) {
        difference = "its generator differs";
    } else if (!(paidIn >= -kPotTolerance && paidIn <= stake + kPotTolerance)) {
        difference = "the pot does not follow from its actions (" + std::to_string(claimed.pot) + " claimed, " +
                     std::to_string(replayed.pot) + " played, a stake of " + std::to_string(stake) + ")";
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
    // The turn and the agreed state are read whole and checked before anything is played of them.
    MatchRecord turnRecord;
    MatchRecord agreedRecord;
    if (!SavegameCheck::read(claimed, "turn", true, turnRecord) ||
        (!agreed.empty() && !SavegameCheck::read(agreed, "agreed state", true, agreedRecord))) {
        return Verdict::kUnreadable;
    }
    const Claimed turn = claimOf(turnRecord);
    Standing start;
    if (agreed.empty()) {
        if (!turn.firstTurn) {
            return Verdict::kUnchecked;
        }
        if (!startOfMatch(turn, start)) {
            return Verdict::kUnreadable;
        }
    } else if (!startAfter(agreedRecord, start)) {
        kite::KTLog("Error: TurnCheck: no turn starts from the agreed state");
        return Verdict::kUnreadable;
    }
    if (!sameStart(start, turn)) {
        return Verdict::kOtherStart;
    }
    if (!turn.hasActions) {
        // Nothing was done: the turn ends where it started. Nor can a turn in which nothing was
        // done end the match in anybody's loss.
        return sameEnd(turn, start, start, 0, "") && lostFaction == 0 ? Verdict::kFollows : Verdict::kOtherEnd;
    }
    Standing end;
    size_t refused = 0;
    std::string refusal;
    if (!replayTurn(turnRecord, start, progress, end, refused, refusal)) {
        return Verdict::kUnreadable;
    }
    if (!sameEnd(turn, start, end, refused, refusal)) {
        return Verdict::kOtherEnd;
    }
    // A side lost because the turn destroyed its last unit; it cannot give up in the other's turn.
    if (lostFaction != 0 && std::find(end.beaten.begin(), end.beaten.end(), lostFaction) == end.beaten.end()) {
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
