/*
 * Takes a sound's length from the header of a CAF image and then counts scheduler time against it.
 * Both factories go through initWithImage, which keeps only the duration, so the image may be
 * freed afterwards. play registers update with the scheduler, update advances the clock, and
 * reaching the end either wraps it or stops and calls the delegate.
 */
#include "framework/audio/PlatformAudioPlayer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/audio/CoreAudioDelegate.h"
#include "framework/audio/OggVorbis.h"
#include "framework/core/KTData.h"

namespace qvinternal {

namespace {

// The first byte is the most significant: 0x01 0x02 gives 258. Beyond 8 bytes the leading ones
// would be shifted out.
uint64_t readBigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

constexpr unsigned long kCafHeaderSize = 68;

kite::KTScheduler* scheduler()
{
    return kite::KTDirector::sharedDirector()->getScheduler();
}

} // namespace

PlatformAudioPlayer* PlatformAudioPlayer::createWithData(qvutil::KTData* data)
{
    if (data == nullptr) {
        return nullptr;
    }
    auto* player = new PlatformAudioPlayer();
    if (!player->initWithImage(reinterpret_cast<const unsigned char*>(data->getData()), data->getSize())) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

PlatformAudioPlayer* PlatformAudioPlayer::createWithContentsOfFile(const std::string& path)
{
    long size = 0;
    std::unique_ptr<unsigned char[]> bytes(readSoundFile(path, &size));
    if (bytes == nullptr) {
        return nullptr;
    }
    auto* player = new PlatformAudioPlayer();
    if (!player->initWithImage(bytes.get(), static_cast<unsigned long>(size))) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

bool PlatformAudioPlayer::initWithImage(const unsigned char* image, unsigned long size)
{
    // The size is tested before any offset is read, so a short image fails without reading past
    // its end.
    if (image == nullptr || size < kCafHeaderSize || std::memcmp(image, "caff", 4) != 0 ||
        readBigEndian(image + 4, 2) != 1 || std::memcmp(image + 8, "desc", 4) != 0 ||
        readBigEndian(image + 12, 8) != 32 || std::memcmp(image + 28, "lpcm", 4) != 0 ||
        std::memcmp(image + 52, "data", 4) != 0) {
        return false;
    }
    double rate = 0.0;
    const uint64_t rateBits = readBigEndian(image + 20, 8);
    std::memcpy(&rate, &rateBits, sizeof rate);
    const uint64_t bytesPerPacket = readBigEndian(image + 36, 4);
    const uint64_t framesPerPacket = readBigEndian(image + 40, 4);
    const uint64_t dataSize = readBigEndian(image + 56, 8);
    // The data chunk counts a 4-byte edit count before its samples. Testing dataSize < 4 first
    // keeps the subtraction from wrapping, and the negated comparison also rejects a NaN rate.
    if (!(rate > 0.0) || !std::isfinite(rate) || bytesPerPacket == 0 || framesPerPacket != 1 || dataSize < 4 ||
        dataSize - 4 > size - kCafHeaderSize) {
        return false;
    }
    // 88200 bytes in 2-byte packets at 44100 Hz last 1 second; an incomplete last packet is
    // dropped.
    duration = static_cast<double>((dataSize - 4) / bytesPerPacket) / rate;
    return true;
}

bool PlatformAudioPlayer::play()
{
    if (duration <= 0.0) {
        return false;
    }
    playing = true;
    scheduler()->scheduleUpdateForTarget(this, 0, false);
    return true;
}

void PlatformAudioPlayer::pause()
{
    playing = false;
    scheduler()->unscheduleUpdateForTarget(this);
}

void PlatformAudioPlayer::stop()
{
    pause();
}

void PlatformAudioPlayer::update(float dt)
{
    if (!playing) {
        return;
    }
    currentTime += dt;
    if (currentTime < duration) {
        return;
    }
    if (numberOfLoops < 0) {
        // Keeps the overshoot, so loops do not drift: 2.05 in a 2-second sound becomes 0.05.
        currentTime = std::fmod(currentTime, duration);
        return;
    }
    // Rewinds and stops before the call, so the delegate may start the player again.
    currentTime = 0.0;
    stop();
    if (delegate != nullptr) {
        delegate->audioPlayerDidFinishPlaying(this, true);
    }
}

} // namespace qvinternal
