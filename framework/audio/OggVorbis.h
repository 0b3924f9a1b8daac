#ifndef QVINTERNAL_OGGVORBIS_H
#define QVINTERNAL_OGGVORBIS_H

#include <cstdint>
#include <string>

struct stb_vorbis;

namespace qvinternal {

// Where a sound of the bundle lives: "sounds/" + name + extension.
std::string soundFilePath(const std::string& name, const char* extension);

// Reads a whole bundle file without the engine's missing-file notice; the caller frees the bytes
// with destroySoundFileData. Null (size 0) when the file is missing or empty.
unsigned char* readSoundFile(const std::string& path, long* size);
void destroySoundFileData(unsigned char* data);

// A whole Ogg Vorbis file decoded to interleaved 16-bit samples (freed with delete[]).
struct DecodedSound {
    int channels = 0;
    int sampleRate = 0;
    int frames = 0;
    int16_t* samples = nullptr;
};

// Decodes a file image of one or two channels; refuses anything else with one log line that
// names the sound.
bool decodeOggWhole(const unsigned char* data, long size, const std::string& name, DecodedSound* out);

// Opens a decoder over a file image that stays alive while the decoder is open; null (logged)
// when the image is not Ogg Vorbis of one or two channels. Close it with closeOggStream.
stb_vorbis* openOggStream(const unsigned char* data, long size, const std::string& name);
void closeOggStream(stb_vorbis* decoder);

// Decodes up to `maxValues` interleaved values; with `loop`, a decoder that reached `length`
// samples is rewound so that the next piece starts at the beginning. Answers the frames decoded.
int decodeOggPiece(stb_vorbis* decoder, int16_t* scratch, int maxValues, bool loop, int length);

} // namespace qvinternal

#endif
