/*
 * Encodes sine tones to Ogg Vorbis in memory and decodes them again, once as a whole and once
 * piece by piece through a stream. No engine or device takes part, so these are plain tests
 * without the AudioTest fixture. The define limits stb_vorbis to its declarations here; its
 * function bodies must be compiled in only one place.
 */
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "framework/audio/OggVorbis.h"
#include "framework/audio/tests/AudioTestSupport.h"
#include "tools/soundgen/Synth.h"

namespace qvutil {
namespace test {
namespace {

std::vector<unsigned char> encodeTone(int channels, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The integer division gives both channels of a frame the same value: in stereo, samples 6
        // and 7 both belong to frame 3.
        samples[i] = 0.4f * static_cast<float>(std::sin(0.05 * static_cast<double>(i / channels)));
    }
    return soundgen::encodeOggVorbis(samples, channels, kRate, 3);
}

TEST(OggVorbisTest, AWholeDecodeGivesTheFilesOwnChannelsRateAndLength)
{
    for (int channels : {1, 2}) {
        const std::vector<unsigned char> file = encodeTone(channels, 5000);
        qvinternal::DecodedSound sound;
        ASSERT_TRUE(qvinternal::decodeOggWhole(file.data(), static_cast<long>(file.size()), "tone", &sound));
        EXPECT_EQ(sound.channels, channels);
        EXPECT_EQ(sound.sampleRate, kRate);
        // Length counts frames, not samples, so stereo also gives 5000 although 10000 samples went
        // in.
        EXPECT_EQ(sound.frames, 5000);
        delete[] sound.samples;
    }
}

TEST(OggVorbisTest, ALoopingPieceAtTheEndRewindsAndANonLoopingOneThenGivesNothing)
{
    const std::vector<unsigned char> file = encodeTone(1, 10000);
    std::vector<int16_t> scratch(8192);
    for (bool loop : {true, false}) {
        stb_vorbis* decoder = qvinternal::openOggStream(file.data(), static_cast<long>(file.size()), "tone");
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(qvinternal::decodeOggPiece(decoder, scratch.data(), 8192, loop, 10000), 8192);
        // A piece stops at the end of the sound instead of wrapping: 8192 frames, then the
        // remaining 1808. Only the call after that rewinds or gives 0.
        EXPECT_EQ(qvinternal::decodeOggPiece(decoder, scratch.data(), 8192, loop, 10000), 10000 - 8192);
        EXPECT_EQ(qvinternal::decodeOggPiece(decoder, scratch.data(), 8192, loop, 10000), loop ? 8192 : 0);
        qvinternal::closeOggStream(decoder);
    }
}

TEST(OggVorbisTest, DamagedFilesAreRefusedOrDecodedWithoutHarm)
{
    const std::vector<unsigned char> original = encodeTone(2, 3000);
    soundgen::Random random(12345);
    std::vector<int16_t> scratch(8192);
    testing::internal::CaptureStdout();
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> file = original;
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i) {
            // The mask runs from 1 to 255 and is never 0, so each XOR really changes its byte.
            file[static_cast<size_t>(random.unit() * (file.size() - 1))] ^= static_cast<unsigned char>(1 + round % 255);
        }
        if (round % 5 == 0) {
            file.resize(static_cast<size_t>(random.unit() * file.size()));
        }
        qvinternal::DecodedSound sound;
        if (qvinternal::decodeOggWhole(file.data(), static_cast<long>(file.size()), "damaged", &sound)) {
            EXPECT_TRUE(sound.channels == 1 || sound.channels == 2);
            // The caller owns the samples, but only after a successful decode.
            delete[] sound.samples;
        }
        if (stb_vorbis* decoder = qvinternal::openOggStream(file.data(), static_cast<long>(file.size()), "damaged")) {
            for (int piece = 0; piece < 4; ++piece) {
                qvinternal::decodeOggPiece(decoder, scratch.data(), 8192, true, 3000);
            }
            qvinternal::closeOggStream(decoder);
        }
    }
    testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace test
} // namespace qvutil
