#ifndef ASHVALE_CORE_INOTIFICATIONLAYER_H
#define ASHVALE_CORE_INOTIFICATIONLAYER_H

namespace ashvale {

class Subtitle;

// What the mission scripts ask of the layer over every scene that shows the popups, overlays and
// subtitles (the shell's NotificationManager), so that they name no scene.
class INotificationLayer {
public:
    // The layer, made on first use (by game/scenes/NotificationManager.cpp).
    static INotificationLayer* shared();

    virtual ~INotificationLayer() = default;
    // A popup or overlay is up: what the script waits for holds back under it.
    virtual bool isActive() = 0;
    // The subtitle shown over the scene and under the popups; the old one is cleaned up.
    virtual void setSubtitle(Subtitle* subtitle) = 0;
    virtual void removeSubtitle() = 0;
    virtual Subtitle* getSubtitle() const = 0;
};

} // namespace ashvale

#endif
