// Sound files of the bundle, decoded whole (effects) and piece by piece with looping (music).
#include <cstddef>
#include <cstdint>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "framework/audio/OggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const long length = static_cast<long>(size);
    qvinternal::DecodedSound whole;
    if (qvinternal::decodeOggWhole(data, length, "fuzz", &whole)) {
        delete[] whole.samples;
    }
    stb_vorbis* decoder = qvinternal::openOggStream(data, length, "fuzz");
    if (decoder == nullptr) {
        return 0;
    }
    const int streamLength = static_cast<int>(stb_vorbis_stream_length_in_samples(decoder));
    static int16_t scratch[8192];
    // Enough pieces to pass the end of a short stream and rewind at least once.
    for (int piece = 0; piece < 64; ++piece) {
        if (qvinternal::decodeOggPiece(decoder, scratch, 8192, true, streamLength) == 0) {
            break;
        }
    }
    qvinternal::closeOggStream(decoder);
    return 0;
}
