/*
 * Takes the leading fields of an online match state off a byte stream and answers lookups on them.
 * The read follows the stream's order and stops at the first field that rules the state out, so
 * fields read before a failure stay filled in. The struct is fit for use only when the read
 * answered true and the version is not a newer one.
 */
#include "game/match/TurnDataHead.h"

#include "engine/base/KTLog.h"
#include "game/model/CampaignData.h"
#include "game/core/DataInputStream.h"
#include "game/model/LevelData.h"

namespace ashvale {

namespace {

// The first version whose head holds the start settings and the participants.
const int32_t kFirstOnlineVersion = 4;
// A participant entry: the string's length field and the faction.
const int64_t kParticipantMinBytes = 6;

} // namespace

bool TurnDataHead::read(DataInputStream* stream)
{
    if (stream == nullptr) {
        kite::KTLog("Error: TurnDataHead: no match state");
        return false;
    }
    stream->setLogsFailures(false);
    version = stream->readInt32();
    if (stream->hasFailed()) {
        kite::KTLog("Error: TurnDataHead: empty match state");
        return false;
    }
    // The fields after the version keep what they held before, so a caller has to ask
    // isNewerThanSupported() before using them.
    if (isNewerThanSupported()) {
        return true;
    }
    if (version < kFirstOnlineVersion) {
        kite::KTLog("Error: TurnDataHead: match state of version %d", version);
        return false;
    }
    levelId = stream->readInt32();
    // A level cut off by the stream's end passes here and is caught after the count, where it is
    // logged as cut short.
    if (!stream->hasFailed() && !isOnlineLevel(levelId)) {
        // A match file names its level: a campaign mission (with its script) or a map made for
        // one player is no online match, whoever wrote the file.
        kite::KTLog("Error: TurnDataHead: match state of level %d, which is no multiplayer map", levelId);
        return false;
    }
    settings.read(stream, version);
    winningParticipantId = stream->readSizedString();
    const int count = stream->readInt32();
    // Checked before the loop, so that a false count cannot make it run: with 20 bytes left, 20 /
    // 6 allows 3 entries and a count of 4 is refused.
    if (stream->hasFailed() || count < 0 || count > stream->remaining() / kParticipantMinBytes) {
        kite::KTLog("Error: TurnDataHead: match state cut short or with %d participants", count);
        return false;
    }
    participants.clear();
    for (int i = 0; i < count; ++i) {
        std::string id = stream->readSizedString();
        const int faction = stream->readInt16();
        participants.emplace_back(std::move(id), faction);
    }
    // Entries may be longer than the minimum, so a count that passed can still run past the end.
    if (stream->hasFailed()) {
        kite::KTLog("Error: TurnDataHead: match state with a cut participant entry");
        return false;
    }
    return true;
}

bool TurnDataHead::isOnlineLevel(int levelId)
{
    // An unknown level id leaves both pointers null and answers false.
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    return campaign != nullptr && campaign->multiplayer && level->getScriptFilename().empty();
}

int TurnDataHead::levelOf(const std::vector<char>& data, const std::string& name)
{
    if (data.empty()) {
        return 0;
    }
    DataInputStream* stream =
        DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(data.data()), data.size(), name);
    if (stream == nullptr) {
        return 0;
    }
    TurnDataHead head;
    // A newer version also reads as true, hence the second test.
    const bool read = head.read(stream) && !head.isNewerThanSupported();
    stream->close();
    return read ? head.levelId : 0;
}

// With an id listed twice, the first entry counts.
int TurnDataHead::factionOf(const std::string& participantId) const
{
    for (const auto& entry : participants) {
        if (entry.first == participantId) {
            return entry.second;
        }
    }
    return 0;
}

} // namespace ashvale
