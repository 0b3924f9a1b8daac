/*
 * Schedules notifications with explicit clock values, so due times are checked without waiting,
 * and looks both at what takeDue returns and at the text of the store file. Taking a notification
 * removes it from the schedule, so the order of the takeDue calls matters in these tests.
 */
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/tests/TemporaryWritableFolder.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"

#include <fstream>
#include <iterator>

namespace qvinternal {
namespace {

using LocalNotificationsTest = qvtest::TemporaryWritableFolderTest;

TEST_F(LocalNotificationsTest, DueNotificationIsTakenOnceWithItsData)
{
    // The delay counts from the last argument: this one is due at 1000 + 10 = 1010, the next at
    // 1000 + 100 = 1100.
    LocalNotifications::schedule("Your reward is ready", "ding", true, 10, "reward", 1000);
    LocalNotifications::schedule("Come back", "chime.ogg", true, 100, "", 1000);
    EXPECT_EQ(LocalNotifications::scheduledCount(), 2u);

    std::ifstream in(LocalNotifications::storePath());
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A sound name without an extension is stored with ".aiff" added; one that has an extension is
    // stored unchanged.
    EXPECT_NE(stored.find("ding.aiff"), std::string::npos);
    EXPECT_NE(stored.find("chime.ogg"), std::string::npos);
    EXPECT_EQ(stored.find("chime.ogg.aiff"), std::string::npos);

    // The due time itself counts as due: nothing at 1009, the first notification at 1010.
    EXPECT_EQ(LocalNotifications::takeDue(1009), nullptr);
    kite::KTDictionary* userInfo = LocalNotifications::takeDue(1010);
    ASSERT_NE(userInfo, nullptr);
    EXPECT_TRUE(userInfo->valueForKey(LocalNotifications::kStartedFromNotificationKey)->boolValue());
    EXPECT_STREQ(userInfo->valueForKey(LocalNotifications::kNotificationDataKey)->getCString(), "reward");
    // The same moment gives nothing more, since the first is used up and the second waits until
    // 1100.
    EXPECT_EQ(LocalNotifications::takeDue(1010), nullptr);
    EXPECT_EQ(LocalNotifications::scheduledCount(), 1u);

    kite::KTDictionary* withoutData = LocalNotifications::takeDue(2000);
    ASSERT_NE(withoutData, nullptr);
    // Empty data leaves the key out of the dictionary instead of storing an empty string.
    EXPECT_EQ(withoutData->objectForKey(LocalNotifications::kNotificationDataKey), nullptr);
}

TEST_F(LocalNotificationsTest, RemoveAllCancelsEverything)
{
    // With no delay at time 0 this is due at once, so takeDue(10) would return it had removeAll
    // left it behind.
    LocalNotifications::schedule("a", "", false, 0, "", 0);
    LocalNotifications::removeAll();
    EXPECT_EQ(LocalNotifications::scheduledCount(), 0u);
    EXPECT_EQ(LocalNotifications::takeDue(10), nullptr);
}

}  // namespace
}  // namespace qvinternal
