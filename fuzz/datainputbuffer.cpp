// The framework's byte-stream reader, which match data from another device passes through. The
// first byte of each input is a program: every two bits pick the next item to read.

#include "FuzzSupport.h"

#include "framework/core/KTDataInputStreamBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    qvutil::KTDataInputStreamBuffer* stream = qvutil::KTDataInputStreamBuffer::create(
        input.size, reinterpret_cast<const char*>(input.data));
    if (!stream) {
        return 0;
    }
    unsigned program = input.selector;
    for (int step = 0; step < 64 && !stream->hasFailed(); ++step) {
        switch ((program >> ((step % 4) * 2)) & 3) {
        case 0:
            stream->readInt16();
            stream->readInt32();
            break;
        case 1:
            stream->readInt64();
            stream->readFloat32();
            break;
        case 2:
            stream->readString();
            break;
        default: {
            int length = 0;
            delete[] stream->readData(&length);
            break;
        }
        }
    }
    fuzzsupport::drainPool();
    return 0;
}
