// The game's big-endian file reader (save games, match data). The first byte of each input is a
// program: every two bits pick the next item to read from the rest, written as a file.

#include "FuzzSupport.h"

#include "game/core/DataInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    std::string path = fuzzsupport::writeFile("input.dat", input.data, input.size);
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithFileName(path);
    if (!stream) {
        return 0;
    }
    unsigned program = input.selector;
    for (int step = 0; step < 64 && !stream->hasFailed(); ++step) {
        switch ((program >> ((step % 4) * 2)) & 3) {
        case 0:
            stream->readInt8();
            stream->readInt16();
            break;
        case 1:
            stream->readInt32();
            stream->readInt64();
            break;
        case 2:
            stream->readFloat32();
            break;
        default:
            stream->readSizedString();
            break;
        }
    }
    stream->close();
    fuzzsupport::drainPool();
    return 0;
}
