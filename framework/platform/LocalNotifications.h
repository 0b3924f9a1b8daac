#ifndef QVINTERNAL_PLATFORM_LOCALNOTIFICATIONS_H
#define QVINTERNAL_PLATFORM_LOCALNOTIFICATIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
class KTDictionary;
}

namespace qvinternal {

// Local notifications kept in the writable folder ("notifications.plist"): scheduled with a fire
// time, and taken when the application starts after that time, as a launch from the notification.
class LocalNotifications {
public:
    static constexpr const char* kStartedFromNotificationKey = "com.qv.framework.STARTED_FROM_NOTIFICATION";
    static constexpr const char* kNotificationDataKey = "com.qv.framework.NOTIFICATION_DATA";

    // The store's file in the writable folder.
    static std::string storePath();

    // One scheduled notification as the store keeps it.
    struct Scheduled {
        std::string title;
        std::string message;
        // Seconds since 1970.
        int64_t fireDate = 0;
    };

    // Schedules one notification `delaySeconds` after `now` (seconds since 1970). A sound name
    // without a "." gets ".aiff"; with `badge` it is counted on the application badge.
    static void schedule(const std::string& message, const std::string& soundName, bool badge, int delaySeconds,
                         const std::string& data, int64_t now, const std::string& title = "");
    // Cancels every scheduled notification.
    static void removeAll();
    // Removes the notifications due at `now` and returns the user info of the last of them, as a new
    // autoreleased dictionary, or null when none is due.
    static kite::KTDictionary* takeDue(int64_t now);
    // The number of scheduled notifications.
    static unsigned int scheduledCount();
    // The scheduled notifications, oldest first.
    static std::vector<Scheduled> getScheduled();
};

}  // namespace qvinternal

#endif
