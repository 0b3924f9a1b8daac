/*
 * Saves and loads the start settings in a layout chosen by the version: three narrow values from
 * version 6 on, full int32 before, with the gold an int32 in both. The two methods must keep the
 * same field order and widths, as the stream is read by position.
 */
#include "game/model/StartSettings.h"

#include "game/model/DataReader.h"
#include "game/model/DataWriter.h"

namespace ashvale {

void StartSettings::write(DataWriter* stream, int version) const
{
    if (version >= 6) {
        stream->writeInt8(gameMode);
        stream->writeInt8(settingsFlag);
        stream->writeInt8(faction);
    } else {
        stream->writeInt32(gameMode);
        stream->writeInt32(settingsFlag);
        stream->writeInt32(faction);
    }
    stream->writeInt32(startGold);
}

void StartSettings::read(DataReader* stream, int version)
{
    // The fields keep the values they had, and the stream does not move.
    if (version < 4) {
        return;
    }
    if (version >= 6) {
        gameMode = static_cast<GameMode>(stream->readInt8());
        settingsFlag = stream->readInt8();
        faction = stream->readInt8();
    } else {
        gameMode = static_cast<GameMode>(stream->readInt32());
        settingsFlag = stream->readInt32();
        faction = stream->readInt32();
    }
    startGold = stream->readInt32();
}

} // namespace ashvale
