#ifndef ASHVALE_CORE_INOTIFICATIONLAYER_H
#define ASHVALE_CORE_INOTIFICATIONLAYER_H

namespace ashvale {

class Subtitle;

// What the mission scripts ask of the layer over every scene that shows the popups, overlays and
// subtitles (the shell's NotificationManager), so that they name no scene.
class INotificationLayer {
public:
    // The layer, made on first use by what the shell installs (game/scenes/NotificationManager.cpp);
    // null in a program without the shell.
    using Getter = INotificationLayer* (*)();
    static void setGetter(Getter given) { getter = given; }
    static INotificationLayer* shared() { return getter != nullptr ? getter() : nullptr; }

    virtual ~INotificationLayer() = default;
    // A popup or overlay is up: what the script waits for holds back under it.
    virtual bool isActive() = 0;
    // The subtitle shown over the scene and under the popups; the old one is cleaned up.
    virtual void setSubtitle(Subtitle* subtitle) = 0;
    virtual void removeSubtitle() = 0;
    virtual Subtitle* getSubtitle() const = 0;

private:
    static inline Getter getter = nullptr;
};

} // namespace ashvale

#endif
