/*
 * Keeps one mission objective: its state, its text in the current language and what happens when
 * its status changes. Factory creation builds the text from a key and parameters, and a record
 * carries the same data into a save and back. Status changes made through setStatus() are
 * announced to the game and can start the closing music, while restoring from a record does
 * neither.
 */
#include "game/script/ScriptMission.h"

#include <utility>

#include "engine/base/KTLog.h"
#include "framework/core/Language.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/MissionMessage.h"
#include "game/core/Message.h"
#include "game/script/MissionManager.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

namespace {

// Objective ids share the mission log's tag ranges, fifty apart.
const int kMaxMissionId = 49;
// Progress is kept in 16 signed bits from version 6 on.
const int kMinSavedProgress = -32768;
// These bounds only decide when setProgress() logs a warning. A value of 40000 is still stored and
// used during the match.
const int kMaxSavedProgress = 32767;

} // namespace

// The objective is handed out autoreleased, so a caller that wants to keep it has to retain it.
ScriptMission* ScriptMission::createByFactory(int id, bool primary, std::string textKey,
                                              std::map<std::string, std::string> parameters)
{
    auto* mission = new ScriptMission();
    if (!mission->initByFactory(id, primary, std::move(textKey), std::move(parameters))) {
        delete mission;
        return nullptr;
    }
    mission->autorelease();
    return mission;
}

// The text is built before the parameters are moved into their member, as they would be empty
// afterwards. The key is read from textKey for the same reason, having been moved there already.
bool ScriptMission::initByFactory(int missionId, bool isPrimary, std::string key,
                                  std::map<std::string, std::string> parameters)
{
    setId(missionId);
    primary = isPrimary;
    textKey = std::move(key);
    missionText = qvutil::Language::getStringWithParams(textKey, parameters);
    textParameters = std::move(parameters);
    return true;
}

std::string ScriptMission::getMissionString(bool)
{
    return missionText;
}

// An id out of range is logged but kept. With ranges of fifty, id 50 would fall on the place of id
// 0 in the next range.
void ScriptMission::setId(int value)
{
    if (value < 0 || value > kMaxMissionId) {
        kite::KTLog("Warning: ScriptMission: id %d is outside 0 to %d; the mission log cannot tell it apart",
                    value, kMaxMissionId);
    }
    id = value;
}

void ScriptMission::setProgress(int value)
{
    if (value < kMinSavedProgress || value > kMaxSavedProgress) {
        kite::KTLog("Warning: ScriptMission: progress %d of mission %d does not survive a save", value, id);
    }
    progress = value;
}

// The new status is stored before the announcement, so receivers already see it. Setting
// NOT_STARTED is silent, but setting any other value announces it even if it was set before. With
// two primary objectives, accomplishing the first only sends its own message; the second also
// sends the scene message and starts the victory music.
void ScriptMission::setStatus(ScriptMissionStatus value)
{
    status = value;
    if (status == SCRIPT_MISSION_NOT_STARTED) {
        return;
    }
    GameEventDispatcher::sharedInstance()->sendMessage(MissionMessage(kGameEventMissionStatusChanged, this));
    // A receiver of the announcement may have changed the status again.
    if (!primary) {
        return;
    }
    if (status == SCRIPT_MISSION_ACCOMPLISHED) {
        if (MissionManager::sharedInstance()->allPrimaryMissionsDone()) {
            GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMissionStatusChangedScene, 0, 0));
            playMusic("music_game_won");
        }
    } else if (status == SCRIPT_MISSION_FAILED) {
        playMusic("music_game_lost");
    }
}

// Leaves the sound alone if the piece is already reported as playing; otherwise it starts with
// "menu_loop" named as the loop to follow.
void ScriptMission::playMusic(const char* name)
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    if (!sound->isBackgroundLoopPlaying(name)) {
        sound->playMusicBeforeMusicLoop(name, "menu_loop", 0.0f);
    }
}

ObjectiveRecord ScriptMission::toRecord() const
{
    ObjectiveRecord record;
    record.id = id;
    record.status = status;
    record.progress = progress;
    record.xp = xp;
    record.primary = primary;
    record.textKey = textKey;
    record.textParameters = textParameters;
    record.text = missionText;
    return record;
}

// Fields are set directly and not through the setters, so loading a match neither announces old
// results nor plays music. A record without a text key falls back on the text saved with it.
ScriptMission* ScriptMission::createFromRecord(const ObjectiveRecord& record)
{
    auto* mission = new ScriptMission();
    mission->autorelease();
    mission->id = record.id;
    mission->status = static_cast<ScriptMissionStatus>(record.status);
    mission->progress = record.progress;
    mission->xp = record.xp;
    mission->primary = record.primary;
    mission->textKey = record.textKey;
    mission->textParameters = record.textParameters;
    mission->missionText = record.textKey.empty() ? record.text
                                                  : qvutil::Language::getStringWithParams(record.textKey,
                                                                                          record.textParameters);
    return mission;
}

} // namespace ashvale
