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

// The first save version whose records keep the text key and its parameters.
const int kVersionWithTextKeys = 6;
// Objective ids share the mission log's tag ranges, fifty apart.
const int kMaxMissionId = 49;
// Progress is kept in 16 signed bits from version 6 on.
const int kMinSavedProgress = -32768;
const int kMaxSavedProgress = 32767;

} // namespace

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

void ScriptMission::playMusic(const char* name)
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    if (!sound->isBackgroundLoopPlaying(name)) {
        sound->playMusicBeforeMusicLoop(name, "menu_loop", 0.0f);
    }
}

void ScriptMission::write(DataOutputStream* stream, int version)
{
    stream->writeInt32(id);
    if (version < kVersionWithTextKeys) {
        stream->writeInt32(status);
        stream->writeInt32(progress);
        stream->writeInt32(xp);
        stream->writeInt32(primary ? 1 : 0);
        stream->writeSizedString(missionText);
        return;
    }
    stream->writeInt8(status);
    stream->writeInt16(progress);
    stream->writeInt32(xp);
    stream->writeInt8(primary ? 1 : 0);
    stream->writeSizedString(textKey);
    stream->writeInt8(static_cast<int>(textParameters.size()));
    for (const auto& parameter : textParameters) {
        stream->writeSizedString(parameter.first);
        stream->writeSizedString(parameter.second);
    }
    if (textKey.empty()) {
        stream->writeSizedString(missionText);
    }
}

bool ScriptMission::read(DataInputStream* stream, int version)
{
    id = stream->readInt32();
    if (version < kVersionWithTextKeys) {
        status = static_cast<ScriptMissionStatus>(stream->readInt32());
        progress = stream->readInt32();
        xp = stream->readInt32();
        primary = stream->readInt32() == 1;
        textKey.clear();
        textParameters.clear();
        missionText = stream->readSizedString();
        return !stream->hasFailed();
    }
    status = static_cast<ScriptMissionStatus>(stream->readInt8());
    progress = stream->readInt16();
    xp = stream->readInt32();
    primary = stream->readInt8() == 1;
    textKey = stream->readSizedString();
    textParameters.clear();
    const int count = stream->readInt8();
    for (int i = 0; i < count && !stream->hasFailed(); ++i) {
        std::string name = stream->readSizedString();
        std::string value = stream->readSizedString();
        textParameters.emplace(std::move(name), std::move(value));
    }
    if (!textKey.empty()) {
        // A continued match shows the text in the language set now.
        missionText = qvutil::Language::getStringWithParams(textKey, textParameters);
    } else {
        missionText = stream->readSizedString();
    }
    return !stream->hasFailed();
}

} // namespace ashvale
