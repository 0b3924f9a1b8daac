/*
 * Streams new contents into a neighbour of the target named with ".tmp" and swaps it in only at
 * commit. The open stream marks a write in progress: open starts it, commit or discard ends it,
 * and the destructor discards whatever is left.
 */
#include "game/util/AtomicFile.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostrevia {

AtomicFile::AtomicFile()
    : keepsBackup(false)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open(const std::string& path)
{
    discard();
    targetPath = path;
    temporaryPath = path + ".tmp";
    stream.reset(new std::ofstream(temporaryPath, std::ios::binary | std::ios::out | std::ios::trunc));
    if (!stream->is_open()) {
        qvutil::logError("Cannot create file " + temporaryPath + ": " + std::strerror(errno));
        stream.reset();
        return false;
    }
    return true;
}

void AtomicFile::setKeepsBackup(bool keeps)
{
    keepsBackup = keeps;
}

bool AtomicFile::isOpen() const
{
    return stream != nullptr;
}

std::ostream* AtomicFile::getStream()
{
    return stream.get();
}

bool AtomicFile::commit()
{
    if (!stream) {
        return false;
    }
    stream->flush();
    stream->close();
    // Stream error flags stay set until cleared, so this one check also covers earlier writes made
    // through getStream; the sync is skipped once one has failed.
    const bool written = !stream->fail() && kite::KTFileUtils::syncToDisk(temporaryPath);
    stream.reset();
    if (!written) {
        qvutil::logError("Cannot write file " + targetPath);
        std::remove(temporaryPath.c_str());
        return false;
    }
    if (keepsBackup && ::access(targetPath.c_str(), F_OK) == 0) {
        // A second name for the old contents: the target never goes missing in between.
        const std::string backupPath = targetPath + ".bak";
        // link fails if the name exists, so the previous backup goes first. A failed link is only
        // logged and the commit goes on.
        std::remove(backupPath.c_str());
        if (::link(targetPath.c_str(), backupPath.c_str()) != 0) {
            qvutil::logError("Cannot keep " + backupPath + ": " + std::strerror(errno));
        }
    }
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        qvutil::logError("Cannot replace file " + targetPath + ": " + std::strerror(errno));
        std::remove(temporaryPath.c_str());
        return false;
    }
    // The rename is done by now, so false here means the target already has the new contents but
    // the folder sync failed.
    return kite::KTFileUtils::syncFolderOf(targetPath);
}

void AtomicFile::discard()
{
    if (stream) {
        stream.reset();
        std::remove(temporaryPath.c_str());
    }
}

} // namespace ostrevia
