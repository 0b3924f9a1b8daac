/*
 * Turns the bytes of a save game into a MatchRecord and reports whether that worked. read wraps
 * the bytes in a stream, passes along what the record needs for its checks and logs a refusal;
 * check runs the same reading on a record it then drops.
 */
#include "game/match/SavegameCheck.h"

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/match/IMissionScript.h"

namespace ashvale {

bool SavegameCheck::read(const std::string& bytes, const std::string& name, bool online, MatchRecord& record)
{
    DataInputStream* stream =
        DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
    if (stream == nullptr) {
        return false;
    }
    // Each section reports its own failure with what it was reading.
    stream->setLogsFailures(false);
    MatchRecord::Reading reading;
    reading.online = online;
    // Without a mission script object scriptFunctions is left as Reading sets it up.
    if (IMissionScript* mission = IMissionScript::shared()) {
        reading.scriptFunctions = [mission](const std::string& scriptFilename) {
            return mission->functionsOfScript(scriptFilename);
        };
    }
    if (record.read(stream, reading)) {
        return true;
    }
    // A failed stream means the data could not be read through; otherwise the record itself turned
    // down what it read.
    if (stream->hasFailed()) {
        kite::KTLog("Error: GameScene: save game %s cut short: %s", name.c_str(), stream->getFailureReason().c_str());
    } else {
        kite::KTLog("Error: GameScene: save game %s refused", name.c_str());
    }
    return false;
}

bool SavegameCheck::check(const std::string& bytes, const std::string& name, bool online, int* levelId)
{
    // A local record, so a refused save leaves nothing behind and levelId untouched.
    MatchRecord record;
    if (!read(bytes, name, online, record)) {
        return false;
    }
    if (levelId != nullptr) {
        *levelId = record.levelId;
    }
    return true;
}

} // namespace ashvale
