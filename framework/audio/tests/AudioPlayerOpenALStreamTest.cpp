#include <algorithm>
#include <iterator>

#include "framework/audio/OggVorbis.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResourceOpenALStream.h"
#include "framework/audio/tests/AudioTestSupport.h"

namespace qvutil {
namespace test {
namespace {

// 441 Hz at 22050 Hz: a period of exactly 50 frames.
constexpr double kToneHz = 441.0;
constexpr int kPeriod = 50;
// Two seconds of stereo, longer than the eight queued buffers (8 x 4096 frames).
constexpr int kLongFrames = 2 * kRate;

class AudioPlayerOpenALStreamTest : public AudioTest {
protected:
    static void SetUpTestSuite()
    {
        AudioTest::SetUpTestSuite();
        writeSound("long_tone", 2, kLongFrames, [](int i, int) { return sine(kToneHz, i); });
        writeSound("short_tone", 2, kRate / 2, [](int i, int) { return sine(kToneHz, i); });
    }

    void SetUp() override
    {
        AudioTest::SetUp();
        engine->allocateSoundPool("music", 2, AUDIO_TYPE_MUSIC, kRate, 2);
        engine->setVolume(AUDIO_TYPE_MUSIC, 1.0f);
    }

    void TearDown() override
    {
        for (AudioPlayer* player : players) {
            player->setFinishCallback(nullptr, nullptr);
            player->release();
        }
        AudioTest::TearDown();
    }

    AudioPlayer* makePlayer(const char* name, bool loop)
    {
        AudioPlayer* player = keep(engine->createAudioPlayer("music", name));
        player->setIsLooping(loop);
        player->setFinishCallback(&finished, audioplayer_selector(FinishCounter::onFinished));
        players.push_back(player);
        return player;
    }

    std::vector<AudioPlayer*> players;
    FinishCounter finished;
};

// Phase (radians) and amplitude of the tone over one period of the left channel from `frame`.
std::pair<double, double> toneAt(const std::vector<float>& stereo, size_t frame)
{
    double s = 0.0;
    double c = 0.0;
    for (int i = 0; i < kPeriod; ++i) {
        const double x = stereo[2 * (frame + i)];
        const double angle = kTwoPi * static_cast<double>(frame + i) / kPeriod;
        s += x * std::sin(angle);
        c += x * std::cos(angle);
    }
    return {std::atan2(c, s), 2.0 * std::hypot(s, c) / kPeriod};
}

TEST_F(AudioPlayerOpenALStreamTest, ALoopingStreamLongerThanItsBuffersPlaysOnWithoutASeam)
{
    AudioPlayer* player = makePlayer("long_tone", true);
    player->play();
    std::vector<float> out;
    // Three and a half passes of the file.
    const int ticksNeeded = (7 * kLongFrames / 2) / kFramesPerTick;
    ticks(ticksNeeded, &out);
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PLAYING);
    EXPECT_EQ(finished.count, 0);

    // Every sample the file holds arrives once and in order: a lost or repeated sample at a
    // seam would shift the tone's phase by a fiftieth of a turn from there on.
    const size_t frames = out.size() / 2;
    ASSERT_GT(frames, static_cast<size_t>(3 * kLongFrames));
    const auto reference = toneAt(out, 1000);
    ASSERT_GT(reference.second, 0.1);
    double worstPhase = 0.0;
    double worstLevel = 0.0;
    for (size_t frame = 1000; frame + kPeriod < frames; frame += kPeriod) {
        const auto here = toneAt(out, frame);
        double phase = std::fabs(here.first - reference.first);
        phase = std::min(phase, kTwoPi - phase);
        worstPhase = std::max(worstPhase, phase);
        worstLevel = std::max(worstLevel, std::fabs(here.second / reference.second - 1.0));
    }
    EXPECT_LT(worstPhase, kTwoPi / kPeriod / 3);
    EXPECT_LT(worstLevel, 0.15);

    // Stopped and played again, it starts from the beginning: the tone's starting phase again.
    player->stop();
    ticks(1);
    player->play();
    std::vector<float> again;
    ticks(4, &again);
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PLAYING);
    EXPECT_GT(peak(again, 0), 0.1f);
}

TEST_F(AudioPlayerOpenALStreamTest, AShortTrackQueuesWhatItHasAndFinishesOnce)
{
    AudioPlayer* player = makePlayer("short_tone", false);
    player->play();
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PLAYING);
    EXPECT_NEAR(player->getDuration(), 0.5f, 0.01f);
    // Half a second is 30 frames.
    ticks(40);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_STOPPED);
    EXPECT_TRUE(engine->getSoundPool("music")->hasFreeAudioTrack());
    ticks(5);
    EXPECT_EQ(finished.count, 1);
}

TEST_F(AudioPlayerOpenALStreamTest, ASourceThatRanDryIsRefilledAndRestarted)
{
    AudioPlayer* player = makePlayer("long_tone", true);
    player->play();
    // Two seconds without the per-frame refill: the queued 1.5 s run out.
    for (int i = 0; i < 120; ++i) {
        tick(nullptr, false);
    }
    tick();
    std::vector<float> out;
    ticks(10, &out);
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PLAYING);
    EXPECT_EQ(finished.count, 0);
    EXPECT_GT(peak(std::vector<float>(out.end() - 2 * kFramesPerTick, out.end()), 0), 0.1f);
}

TEST_F(AudioPlayerOpenALStreamTest, APausedStreamIsNeitherRestartedNorFinished)
{
    AudioPlayer* player = makePlayer("short_tone", false);
    player->play();
    player->pause();
    std::vector<float> out;
    ticks(60, &out);
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PAUSED);
    EXPECT_EQ(finished.count, 0);
    EXPECT_EQ(peak(out, 0), 0.0f);
    player->resume();
    ticks(40);
    EXPECT_EQ(finished.count, 1);
}

TEST_F(AudioPlayerOpenALStreamTest, AFullPoolRefusesAStreamUntilOneStops)
{
    AudioPlayer* first = makePlayer("long_tone", true);
    AudioPlayer* second = makePlayer("long_tone", true);
    AudioPlayer* third = makePlayer("long_tone", true);
    first->play();
    second->play();
    third->play();
    EXPECT_EQ(third->getCurrentState(), AudioPlayer::STATE_STOPPED);
    second->stop();
    third->play();
    EXPECT_EQ(third->getCurrentState(), AudioPlayer::STATE_PLAYING);
}

// A looping track is decoded on its first pass only: two players' cursors, one started while the
// other is half way through its first pass, each read the file's samples in order pass after pass,
// across the seam where the kept track takes over from the decoder.
TEST_F(AudioPlayerOpenALStreamTest, ALoopingTrackIsDecodedOnceAndEveryCursorKeepsItsPlace)
{
    std::ifstream file(root() / "sounds" / "long_tone.ogg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    qvinternal::DecodedSound whole;
    ASSERT_TRUE(qvinternal::decodeOggWhole(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<long>(bytes.size()), "long_tone", &whole));
    const std::vector<int16_t> expected(whole.samples, whole.samples + whole.frames * whole.channels);
    delete[] whole.samples;

    engine->allocateResource("music", "long_tone");
    auto* track = dynamic_cast<SoundResourceOpenALStream*>(engine->getSoundResource("music", "long_tone"));
    ASSERT_NE(track, nullptr);
    // Pieces that do not divide the track, so that the seams fall inside the decoder's pieces.
    constexpr int kValues = 2 * 3000;
    std::vector<int16_t> piece(kValues);
    struct Reader {
        StreamCursor cursor;
        size_t at = 0;
        int mismatches = 0;
    };
    auto read = [&](Reader& reader) {
        const int frames = track->readPiece(reader.cursor, piece.data(), kValues, true);
        for (int i = 0; i < frames * 2; ++i) {
            reader.mismatches += piece[i] != expected[reader.at % expected.size()] ? 1 : 0;
            ++reader.at;
        }
        return frames;
    };
    Reader first;
    Reader second;
    ASSERT_TRUE(track->openCursor(first.cursor));
    while (first.at < expected.size() / 2) {
        ASSERT_GT(read(first), 0);
    }
    ASSERT_TRUE(track->openCursor(second.cursor));
    EXPECT_FALSE(track->isHeldDecoded());
    while (second.at < 3 * expected.size()) {
        ASSERT_GT(read(first), 0);
        ASSERT_GT(read(second), 0);
        if (first.at > expected.size()) {
            EXPECT_TRUE(track->isHeldDecoded());
        }
    }
    EXPECT_EQ(first.mismatches, 0);
    EXPECT_EQ(second.mismatches, 0);
    // Neither decodes any more.
    EXPECT_EQ(first.cursor.decoder, nullptr);
    EXPECT_EQ(second.cursor.decoder, nullptr);
    SoundResourceOpenALStream::closeCursor(first.cursor);
    SoundResourceOpenALStream::closeCursor(second.cursor);

    // A new play reads the kept track from its start; without a loop it ends with the track.
    Reader once;
    ASSERT_TRUE(track->openCursor(once.cursor));
    EXPECT_EQ(once.cursor.decoder, nullptr);
    for (int frames = 1; frames > 0;) {
        frames = track->readPiece(once.cursor, piece.data(), kValues, false);
        for (int i = 0; i < frames * 2; ++i) {
            once.mismatches += piece[i] != expected[once.at] ? 1 : 0;
            ++once.at;
        }
    }
    EXPECT_EQ(once.at, expected.size());
    EXPECT_EQ(once.mismatches, 0);
    SoundResourceOpenALStream::closeCursor(once.cursor);
}

} // namespace
} // namespace test
} // namespace qvutil
