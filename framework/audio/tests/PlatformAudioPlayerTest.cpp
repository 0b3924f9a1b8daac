/*
 * Checks the CAF image built from 16-bit samples, and the player that takes such an image and
 * keeps time without making sound. The image is inspected byte by byte, then damaged in several
 * ways that the player must refuse. Playback time comes from the scheduler, which the fixture's
 * ticks advance by a sixtieth of a second each.
 */
#include <cstring>

#include "framework/audio/PlatformAudioPlayer.h"
#include "framework/audio/SoundResourceAVAudioPlayer_Buffer.h"
#include "framework/audio/tests/AudioTestSupport.h"
#include "framework/core/KTData.h"

namespace qvutil {
namespace test {
namespace {

using qvinternal::PlatformAudioPlayer;

uint64_t bigEndian(const char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // overwrite the higher bits.
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

class PlatformAudioPlayerTest : public AudioTest {};

TEST_F(PlatformAudioPlayerTest, TheCafImageOfOneSecondOfMonoHoldsItsSamplesAfterA68ByteHeader)
{
    std::vector<int16_t> samples(kRate, 0);
    // The two bytes differ, so the checks at 68 and 69 show that samples are stored low byte
    // first.
    samples[0] = 0x1234;
    KTData* image = SoundResourceAVAudioPlayer_Buffer::createCafImage(samples.data(), kRate, 1, kRate);
    ASSERT_EQ(image->getSize(), 68u + 44100u);
    const char* bytes = image->getData();
    EXPECT_EQ(std::string(bytes, 4), "caff");
    EXPECT_EQ(std::string(bytes + 28, 4), "lpcm");
    EXPECT_EQ(bigEndian(bytes + 36, 4), 2u);
    EXPECT_EQ(bigEndian(bytes + 44, 4), 1u);
    // The chunk size covers a four-byte edit count as well as the 44100 bytes of samples.
    EXPECT_EQ(bigEndian(bytes + 56, 8), 44104u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[68]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(bytes[69]), 0x12);

    PlatformAudioPlayer* player = PlatformAudioPlayer::createWithData(image);
    ASSERT_NE(player, nullptr);
    EXPECT_DOUBLE_EQ(player->getDuration(), 1.0);

    // A damaged header or a data chunk longer than the image is refused.
    image->getData()[29] = 'x';
    EXPECT_EQ(PlatformAudioPlayer::createWithData(image), nullptr);
    // The format is repaired first, so that the next refusal can only come from the size. Its
    // lowest byte goes from 0x48 to 0x7f, which makes 44104 into 44159.
    image->getData()[29] = 'p';
    image->getData()[63] = 0x7f;
    EXPECT_EQ(PlatformAudioPlayer::createWithData(image), nullptr);
    KTData* cut = KTData::create(40, image->getData(), true);
    EXPECT_EQ(PlatformAudioPlayer::createWithData(cut), nullptr);
}

TEST_F(PlatformAudioPlayerTest, TheSilentPlayerKeepsTimeOnTheSchedulerAndStopsAtTheEndUnlessItRepeats)
{
    std::vector<int16_t> samples(kRate / 4, 0);
    PlatformAudioPlayer* player = PlatformAudioPlayer::createWithData(
        SoundResourceAVAudioPlayer_Buffer::createCafImage(samples.data(), kRate / 4, 1, kRate));
    ASSERT_NE(player, nullptr);
    // Each tick pops the autorelease pool, so the player needs a reference of its own to last
    // through the test.
    player->retain();

    // A quarter of a second is 15 frames.
    ASSERT_TRUE(player->play());
    // Frames 14 and 16 lie on either side of the end (0.233 and 0.267 seconds), so rounding at
    // frame 15 cannot decide the result.
    ticks(14);
    EXPECT_TRUE(player->isPlaying());
    ticks(2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentTime(), 0.0);

    player->setNumberOfLoops(-1);
    player->play();
    ticks(40);
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    const double pausedAt = player->getCurrentTime();
    ticks(5);
    EXPECT_EQ(player->getCurrentTime(), pausedAt);
    player->stop();
    player->release();
}

} // namespace
} // namespace test
} // namespace qvutil
