/*
 * Keeps the scheduled notifications as a list of dictionaries in one property list file. No copy
 * stays in memory between calls: each operation reads the store afresh, and those that change it
 * write a whole list back. Numbers are stored as text and parsed again when read. At launch,
 * takeDue removes the entries whose time has come and turns the last one into user info.
 */
#include "framework/platform/LocalNotifications.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"

#include <cstdlib>

namespace qvinternal {

namespace {

const char* const kScheduledKey = "scheduled";

// The scheduled notifications, oldest first; an unreadable store counts as empty.
kite::KTArray* readScheduled()
{
    kite::KTArray* scheduled = kite::KTArray::create();
    std::string path = LocalNotifications::storePath();
    if (!kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        return scheduled;
    }
    kite::KTDictionary* store = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    // A missing key and a value of another type both end as null here, and so as an empty list.
    kite::KTArray* stored = store != nullptr ? dynamic_cast<kite::KTArray*>(store->objectForKey(kScheduledKey)) : nullptr;
    if (stored == nullptr) {
        return scheduled;
    }
    for (unsigned int i = 0; i < stored->count(); ++i) {
        // Entries that are not dictionaries are dropped, which is what lets the other methods
        // static_cast each entry without a check.
        if (dynamic_cast<kite::KTDictionary*>(stored->objectAtIndex(i)) != nullptr) {
            scheduled->addObject(stored->objectAtIndex(i));
        }
    }
    return scheduled;
}

void writeScheduled(kite::KTArray* scheduled)
{
    kite::KTDictionary* store = kite::KTDictionary::create();
    store->setObject(scheduled, kScheduledKey);
    if (!store->writeToFile(LocalNotifications::storePath().c_str())) {
        qvutil::logError("Could not write the local notifications to " + LocalNotifications::storePath());
    }
}

// A null value becomes empty text, which atoi and strtoll read as 0.
std::string textFor(kite::KTDictionary* notification, const char* key)
{
    const kite::KTString* value = notification->valueForKey(key);
    return value != nullptr ? value->getCString() : std::string();
}

}  // namespace

std::string LocalNotifications::storePath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "notifications.plist";
}

void LocalNotifications::schedule(const std::string& message, const std::string& soundName, bool badge,
                                  int delaySeconds, const std::string& data, int64_t now, const std::string& title)
{
    kite::KTArray* scheduled = readScheduled();
    int badgeNumber = 0;
    if (badge) {
        // The new number is one more than the count of stored entries with a badge above 0: beside
        // badges 1, 0 and 2 it becomes 3.
        badgeNumber = 1;
        for (unsigned int i = 0; i < scheduled->count(); ++i) {
            auto* other = static_cast<kite::KTDictionary*>(scheduled->objectAtIndex(i));
            if (atoi(textFor(other, "badge").c_str()) > 0) {
                ++badgeNumber;
            }
        }
    }
    kite::KTDictionary* notification = kite::KTDictionary::create();
    // The absolute time is stored, not the delay, so it still holds after a restart: now 1000 and
    // a delay of 60 give "1060".
    notification->setObject(kite::KTString::create(std::to_string(now + delaySeconds)), "fireDate");
    notification->setObject(kite::KTString::create(message), "message");
    if (!title.empty()) {
        notification->setObject(kite::KTString::create(title), "title");
    }
    if (!soundName.empty()) {
        // "ding" becomes "ding.aiff", while "ding.wav" stays as it is.
        std::string sound = soundName.find('.') == std::string::npos ? soundName + ".aiff" : soundName;
        notification->setObject(kite::KTString::create(sound), "sound");
    }
    notification->setObject(kite::KTString::create(std::to_string(badgeNumber)), "badge");
    if (!data.empty()) {
        notification->setObject(kite::KTString::create(data), "data");
    }
    // Appending keeps the list in the order of scheduling, not of fire time; takeDue relies on
    // this order to pick its last entry.
    scheduled->addObject(notification);
    writeScheduled(scheduled);
}

void LocalNotifications::removeAll()
{
    // The store is overwritten with an empty list; the file itself stays.
    writeScheduled(kite::KTArray::create());
}

kite::KTDictionary* LocalNotifications::takeDue(int64_t now)
{
    kite::KTArray* scheduled = readScheduled();
    kite::KTArray* remaining = kite::KTArray::create();
    kite::KTDictionary* due = nullptr;
    for (unsigned int i = 0; i < scheduled->count(); ++i) {
        auto* notification = static_cast<kite::KTDictionary*>(scheduled->objectAtIndex(i));
        // With now at 100 and fire times 90, 150 and 80 in stored order, 90 and 80 are both taken
        // and 80 is reported, being the later in the list. An entry without a fire time reads as 0
        // and so counts as due.
        if (strtoll(textFor(notification, "fireDate").c_str(), nullptr, 10) <= now) {
            due = notification;
        } else {
            remaining->addObject(notification);
        }
    }
    // With nothing due the list is unchanged, so the file is not rewritten.
    if (due == nullptr) {
        return nullptr;
    }
    writeScheduled(remaining);
    kite::KTDictionary* userInfo = kite::KTDictionary::create();
    userInfo->setObject(kite::KTString::create("true"), kStartedFromNotificationKey);
    // The data key is set only when the entry carries data, so its absence tells the receiver
    // there was none.
    if (due->objectForKey("data") != nullptr) {
        userInfo->setObject(kite::KTString::create(textFor(due, "data")), kNotificationDataKey);
    }
    return userInfo;
}

unsigned int LocalNotifications::scheduledCount()
{
    return readScheduled()->count();
}

std::vector<LocalNotifications::Scheduled> LocalNotifications::getScheduled()
{
    kite::KTArray* stored = readScheduled();
    std::vector<Scheduled> scheduled;
    for (unsigned int i = 0; i < stored->count(); ++i) {
        auto* notification = static_cast<kite::KTDictionary*>(stored->objectAtIndex(i));
        // Fields left out when scheduling, such as an empty title, come back as empty text.
        scheduled.push_back({textFor(notification, "title"), textFor(notification, "message"),
                             strtoll(textFor(notification, "fireDate").c_str(), nullptr, 10)});
    }
    return scheduled;
}

}  // namespace qvinternal
