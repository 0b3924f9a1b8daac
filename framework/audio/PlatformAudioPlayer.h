#ifndef QVINTERNAL_PLATFORMAUDIOPLAYER_H
#define QVINTERNAL_PLATFORMAUDIOPLAYER_H

#include <string>

#include "engine/base/KTObject.h"

namespace qvutil {
class KTData;
}

namespace qvinternal {

class CoreAudioDelegate;

// The platform audio player of the fallback backend. This platform has none beside OpenAL, so it
// is silent: it keeps the time of its sound on the engine's scheduler (paused with the engine)
// and tells its delegate when a playback that is not repeated ends, like a real player would.
// It plays the in-memory CAF images of the fallback's decoded sounds.
class PlatformAudioPlayer : public kite::KTObject {
public:

    // Autoreleased; null when the data is not a 16-bit linear PCM CAF image.
    static PlatformAudioPlayer* createWithData(qvutil::KTData* data);
    // Autoreleased; null when the file does not open or holds no such image (compressed files
    // cannot be played here).
    static PlatformAudioPlayer* createWithContentsOfFile(const std::string& path);

    bool play();
    void pause();
    void stop();
    void setCurrentTime(double seconds) { currentTime = seconds; }
    double getCurrentTime() const { return currentTime; }
    void setNumberOfLoops(int loops) { numberOfLoops = loops; }
    void setVolume(float value) { volume = value; }
    float getVolume() const { return volume; }
    void setPan(float value) { pan = value; }
    float getPan() const { return pan; }
    double getDuration() const { return duration; }
    bool isPlaying() const { return playing; }
    // Not retained: the delegate's owner keeps it.
    void setDelegate(CoreAudioDelegate* value) { delegate = value; }
    CoreAudioDelegate* getDelegate() const { return delegate; }

    void update(float dt) override;

private:
    bool initWithImage(const unsigned char* image, unsigned long size);

    double duration = 0.0;
    double currentTime = 0.0;
    int numberOfLoops = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    bool playing = false;
    CoreAudioDelegate* delegate = nullptr;
};

} // namespace qvinternal

#endif
