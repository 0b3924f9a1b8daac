#include "game/match/TurnCheck.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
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
    // An aircraft of the side on turn still up with its flying time run out, or -1.
    int strandedAircraft = -1;
    // The whole record: each side's and the computer's plans.
    MatchRecord record;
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
    standing.record = now;
    standing.strandedAircraft = match.aircraftOutOfFlyingTime(standing.side);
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
    MatchRecord record;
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
    claimed.record = turn;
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
    const RecordedTurn& own = agreed.recordedTurn;
    match.handOver();
    if (!own.actions.empty() && match.seesAnyOf(own)) {
        // The other copy stops where the rules stop the replay, as this one does.
        std::string refusal;
        if (replayFromItsStart(match, own, false, &refusal) != 0) {
            kite::KTLog("Error: TurnCheck: the agreed turn stops in its replay at %s", refusal.c_str());
        }
    }
    match.startTurn();
    match.spotAs(match.getSideOnTurn());
    start = standingOf(match);
    return true;
}

// The most the purse of the side on turn may hold at its start: the agreed purse grown by what
// its player may have bought since; on his first turn of the match anything.
int budgetOf(const Standing& start, bool firstOfSide)
{
    constexpr int kAnyPurse = std::numeric_limits<int32_t>::max() / 2;
    for (const SideRecord& side : start.record.sides) {
        if (side.playerIndex == start.side) {
            if (firstOfSide) {
                return kAnyPurse;
            }
            return static_cast<int>(std::min<int64_t>(
                kAnyPurse, std::max<int64_t>(0, side.gold) + OnlineStakes::kPurseGrowthBetweenTurns));
        }
    }
    return 0;
}

// The start with the purse of the side on turn at `budget`.
Standing withBudget(Standing start, int budget)
{
    for (SideRecord& side : start.record.sides) {
        if (side.playerIndex == start.side) {
            side.gold = budget;
        }
    }
    return start;
}

// The turn's actions played from its start as the receiving copy replays them, but whole, and from
// the sides as the turn started with them, whose accounts the replay settles as the turn did.
// `refused` receives how many records could not be played, `refusal` the first of them and why.
bool replayTurn(MatchRecord& turn, const Standing& start, const TurnCheck::Progress& progress, Standing& end,
                size_t& refused, std::string& refusal)
{
    // The turn's records are played from outside the match: the match is made without a copy of them.
    RecordedTurn records = std::move(turn.recordedTurn);
    turn.recordedTurn = RecordedTurn();
    RecordMatch match;
    const bool made = match.init(turn);
    turn.recordedTurn = std::move(records);
    if (!made) {
        return false;
    }
    for (const SideRecord& side : start.record.sides) {
        if (RecordSide* played = match.side(side.playerIndex)) {
            played->record() = side;
        }
    }
    match.setPrizePool(start.pot);
    refused = replayFromItsStart(match, turn.recordedTurn, true, &refusal, progress);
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
    } else if (replayed.strandedAircraft >= 0) {
        difference = "its aircraft " + std::to_string(replayed.strandedAircraft) +
                     " is still in the air with its flying time run out";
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

// The living units' sides by id.
std::map<int, int> livingOf(const MatchRecord& record)
{
    std::map<int, int> living;
    for (const SerializableUnit& unit : record.units) {
        if (unit.health > 0) {
            living[unit.unitId] = unit.playerIndex;
        }
    }
    return living;
}

const SideRecord* sideWithIndex(const MatchRecord& record, int index)
{
    for (const SideRecord& side : record.sides) {
        if (side.playerIndex == index) {
            return &side;
        }
    }
    return nullptr;
}

// Whether every field of each side follows: those its orders change as the replay `replayed`
// ended them, the rest as the turn's start `start` held them, the player's own within their
// bounds. Logs the first that does not.
TurnCheck::Verdict sidesFollow(const Claimed& claimed, const Standing& start, const Standing& replayed)
{
    const MatchRecord& told = claimed.record;
    const std::map<int, int> before = livingOf(start.record);
    const std::map<int, int> after = livingOf(replayed.record);
    // The units the turn made, by side: one made and destroyed in the turn (bought, sent against
    // the enemy and shot down by its answer) counts among what the turn destroyed too.
    std::map<int, int> made;
    for (const RecordActionData& action : told.recordedTurn.actions) {
        if (RecordActionData::makesUnit(action.type) && before.count(action.activeId) == 0) {
            made[action.activeId] = action.player;
        }
    }
    std::string difference;
    bool purse = false;
    if (told.sides.size() != start.record.sides.size()) {
        difference = "it holds " + std::to_string(told.sides.size()) + " sides instead of " +
                     std::to_string(start.record.sides.size());
    }
    for (size_t i = 0; difference.empty() && i < told.sides.size(); ++i) {
        const SideRecord& found = told.sides[i];
        const SideRecord* was = sideWithIndex(start.record, found.playerIndex);
        const SideRecord* played = sideWithIndex(replayed.record, found.playerIndex);
        const std::string name = "side " + std::to_string(found.playerIndex) + "'s ";
        if (was == nullptr || played == nullptr || start.record.sides[i].playerIndex != found.playerIndex) {
            difference = "side " + std::to_string(found.playerIndex) + " is no side of the match at its place";
            break;
        }
        const bool onTurn = found.playerIndex == start.side;
        // What a unit of another side destroyed in the turn, and the buildings this side took.
        int destroyed = 0;
        int taken = 0;
        for (const auto& [id, side] : before) {
            if (side != found.playerIndex && after.count(id) == 0) {
                ++destroyed;
            }
            const auto now = after.find(id);
            if (side != found.playerIndex && now != after.end() && now->second == found.playerIndex) {
                ++taken;
            }
        }
        for (const auto& [id, side] : made) {
            if (side != found.playerIndex && after.count(id) == 0) {
                ++destroyed;
            }
        }
        if (found.fraction != was->fraction) {
            difference = name + "army changed";
        } else if (found.name != was->name && !was->name.empty()) {
            difference = name + "name changed";
        } else if (found.participantId != was->participantId && !was->participantId.empty()) {
            difference = name + "player changed";
        } else if (found.aiCalculationEnabled != was->aiCalculationEnabled ||
                   found.delayedScriptFuncs != was->delayedScriptFuncs) {
            difference = name + "script calls changed";
        } else if (found.boughtUnits != played->boughtUnits) {
            difference = name + "purchases are " + std::to_string(found.boughtUnits) + " instead of " +
                         std::to_string(played->boughtUnits);
        } else if (found.kills < was->kills || found.kills > was->kills + destroyed) {
            difference = name + "kills are " + std::to_string(found.kills) + ", more than the turn destroyed";
        } else if (found.capturedBuildings < was->capturedBuildings ||
                   found.capturedBuildings > was->capturedBuildings + (onTurn ? taken : 0)) {
            difference = name + "captures are " + std::to_string(found.capturedBuildings) + ", more than it took";
        } else if (onTurn ? found.xp < 0 : found.xp != was->xp) {
            // The experience of the side on turn is its player's own, as his copy loaded it.
            difference = name + "experience changed";
        } else if (!onTurn && found.gold != was->gold) {
            difference = name + "purse changed in the other side's turn";
            purse = true;
        } else if (onTurn && (found.gold < 0 || found.gold > played->gold)) {
            difference = name + "purse of " + std::to_string(found.gold) + " is more than its start less its costs (" +
                         std::to_string(played->gold) + " at most)";
            purse = true;
        }
    }
    // The computer's plans of a side not on turn are its own: its squads' targets and orders stay,
    // an order of a squad lost in the turn may go, and it remembers only enemies.
    const auto unitSide = [&before](int id) {
        const auto found = before.find(id);
        return found != before.end() ? found->second : -1;
    };
    for (size_t i = 0; difference.empty() && i < told.sides.size(); ++i) {
        const int index = told.sides[i].playerIndex;
        if (index == start.side) {
            continue;
        }
        static const std::vector<SquadBufferStore> kNoTargets;
        static const std::vector<KnownEnemyStore> kNoneKnown;
        const auto& targetsWere = i < start.record.squadTargets.size() ? start.record.squadTargets[i] : kNoTargets;
        const auto& targets = i < told.squadTargets.size() ? told.squadTargets[i] : kNoTargets;
        const bool sameTargets =
            targetsWere.size() == targets.size() &&
            std::equal(targets.begin(), targets.end(), targetsWere.begin(), [](const auto& a, const auto& b) {
                return a.squadId == b.squadId && a.x == b.x && a.y == b.y;
            });
        const auto& known = i < told.knownEnemies.size() ? told.knownEnemies[i] : kNoneKnown;
        const bool knowsEnemies = std::all_of(known.begin(), known.end(), [&](const KnownEnemyStore& entry) {
            const int side = unitSide(entry.unitId);
            return side != index || after.count(entry.unitId) == 0;
        });
        if (!sameTargets) {
            difference = "the computer's squad targets of side " + std::to_string(index) + " changed";
        } else if (!knowsEnemies) {
            difference = "side " + std::to_string(index) + " remembers its own unit as an enemy";
        }
        for (const SquadOrder& order : told.squadOrders) {
            if (!difference.empty() || unitSide(order.leaderId) != index) {
                continue;
            }
            const bool kept = std::any_of(start.record.squadOrders.begin(), start.record.squadOrders.end(),
                                          [&order](const SquadOrder& was) {
                                              return was.leaderId == order.leaderId && was.changeTo == order.changeTo &&
                                                     was.mergeWith == order.mergeWith;
                                          });
            if (!kept) {
                difference = "the computer's order of the squad of unit " + std::to_string(order.leaderId) +
                             " of side " + std::to_string(index) + " changed";
            }
        }
    }
    if (difference.empty()) {
        return TurnCheck::Verdict::kFollows;
    }
    kite::KTLog("Error: TurnCheck: the turn changes what its orders do not: %s", difference.c_str());
    return purse ? TurnCheck::Verdict::kOtherPurse : TurnCheck::Verdict::kOtherSides;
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
    // Every state of an online match of this version is sealed; an older layout drops the later
    // sections, which the other copy would then make up.
    if (turnRecord.version != MatchRecord::kSaveVersion || !turnRecord.sealed) {
        kite::KTLog("Error: TurnCheck: the turn is %s (version %d, this version writes %d sealed)",
                    turnRecord.sealed ? "in another layout" : "not sealed", turnRecord.version,
                    MatchRecord::kSaveVersion);
        return Verdict::kOtherLayout;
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
    // The purse of the side on turn as high as it may have been at the turn's start: the replay
    // prices the orders against it.
    const bool firstOfSide = start.turnCount < static_cast<int>(start.accounts.size());
    const Standing budgeted = withBudget(start, budgetOf(start, firstOfSide));
    Standing end;
    if (!turn.hasActions) {
        // Nothing was done: the turn ends where it started. Nor can a turn in which nothing was
        // done end the match in anybody's loss.
        if (!sameEnd(turn, start, start, 0, "") || lostFaction != 0) {
            return Verdict::kOtherEnd;
        }
        end = budgeted;
    } else {
        size_t refused = 0;
        std::string refusal;
        if (!replayTurn(turnRecord, budgeted, progress, end, refused, refusal)) {
            return Verdict::kUnreadable;
        }
        if (!sameEnd(turn, start, end, refused, refusal)) {
            return Verdict::kOtherEnd;
        }
    }
    const Verdict sides = sidesFollow(turn, start, end);
    if (sides != Verdict::kFollows) {
        return sides;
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
    case Verdict::kOtherLayout:
        return "not sealed in this version's layout";
    case Verdict::kOtherSides:
        return "changes what its orders do not";
    case Verdict::kOtherPurse:
        return "its purse does not follow from its orders";
    }
    return "?";
}

const char* TurnCheck::refusalLine(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kFollows:
        return "";
    case Verdict::kUnchecked:
        return "T_ONLINE_MATCH_UNCHECKABLE";
    case Verdict::kOtherLayout:
        return "T_ONLINE_TURN_OTHER_LAYOUT";
    case Verdict::kOtherSides:
        return "T_ONLINE_TURN_SIDES_CHANGED";
    case Verdict::kOtherPurse:
        return "T_ONLINE_TURN_PURSE_REFUSED";
    case Verdict::kUnreadable:
    case Verdict::kOtherStart:
    case Verdict::kOtherEnd:
        break;
    }
    return "T_ONLINE_TURN_REFUSED";
}

} // namespace ashvale
