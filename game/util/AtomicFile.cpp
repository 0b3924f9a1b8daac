#include "game/util/AtomicFile.h"

#include "framework/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostrevia {

AtomicFile::AtomicFile() = default;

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
    const bool written = !stream->fail();
    stream.reset();
    if (!written) {
        qvutil::logError("Cannot write file " + targetPath);
        std::remove(temporaryPath.c_str());
        return false;
    }
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        qvutil::logError("Cannot replace file " + targetPath + ": " + std::strerror(errno));
        std::remove(temporaryPath.c_str());
        return false;
    }
    return true;
}

void AtomicFile::discard()
{
    if (stream) {
        stream.reset();
        std::remove(temporaryPath.c_str());
    }
}

} // namespace ostrevia
