#ifndef ASHVALE_PROFILE_TESTS_PROFILETESTSUPPORT_H
#define ASHVALE_PROFILE_TESTS_PROFILETESTSUPPORT_H

#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/platform/KTFileUtils.h"
#include "game/profile/IProfileServices.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {
namespace test {

namespace fs = std::filesystem;

// Big-endian bytes put together by hand, independent of the game's writer.
class Bytes {
public:
    // Widening a negative number to 64 bits fills the upper bits with ones, and put keeps only the
    // low bytes, so i8(-1) gives FF and i16(-2) gives FF FE.
    Bytes& i8(int value) { return put(static_cast<uint64_t>(value), 1); }
    Bytes& i16(int value) { return put(static_cast<uint64_t>(value), 2); }
    Bytes& i32(int value) { return put(static_cast<uint64_t>(value), 4); }
    Bytes& i64(int64_t value) { return put(static_cast<uint64_t>(value), 8); }
    Bytes& f32(float value)
    {
        // The bit pattern is copied, not converted: 1.0f becomes 3F 80 00 00, while a cast to an
        // integer would give 1.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return put(bits, 4);
    }
    Bytes& str(const std::string& text)
    {
        // A four-byte length and then the raw characters, with no terminator: "AB" gives 00 00 00
        // 02 41 42, and an empty text just four zero bytes.
        i32(static_cast<int>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& append(const Bytes& other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    std::vector<unsigned char> data;

private:
    Bytes& put(uint64_t value, int width)
    {
        // Starts at the highest byte. For width 2 the shifts are 8 and 0, so 258 is stored as 01
        // 02.
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
            data.push_back(static_cast<unsigned char>(value >> shift));
        }
        return *this;
    }
};

// Time stands still until a test changes one of the two fields, so expected times can be worked
// out exactly.
class FakeClock : public PlayerProfile::Clock {
public:
    int64_t calendarNow() override { return now; }
    std::chrono::system_clock::time_point systemNow() override { return session; }
    int64_t now = 1700000000;
    std::chrono::system_clock::time_point session{std::chrono::seconds(1000)};
};

class FakeServices : public IProfileServices {
public:
    std::string getLanguageString(const std::string& key) override
    {
        const auto entry = texts.find(key);
        // A text that is not in the map comes back as its own key, so a test can tell which key
        // was asked for.
        return entry != texts.end() ? entry->second : key;
    }
    bool getActivePlayerName(std::string& name) override
    {
        // The name is written even when signedIn is false, so only the return value tells whether
        // a player is there.
        name = playerName;
        return signedIn;
    }
    void tellPlayer(const std::string& text) override { notices.push_back(text); }
    std::map<std::string, std::string> texts{{"T_PLAYERNAME_DEFAULT", "Commander"}};
    std::vector<std::string> notices;
    bool signedIn = false;
    std::string playerName;
};

// Each test gets its own writable folder, a fake clock and services, and a time zone.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kite::KTPoolManager::purgePoolManager();
        char pattern[] = "/tmp/ashvale-profile-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why pattern is a writable array
        // and not a pointer to a literal.
        root = mkdtemp(pattern);
        // Has to be set before the writable path is asked for on the next line, or the tests would
        // work in the user's real data folder.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
        setTimeZone("UTC0");
        PlayerProfile::setClock(&clock);
        PlayerProfile::setServices(&services);
    }
    void TearDown() override
    {
        // The clock and the services are members of this fixture, so the profile must let go of
        // them before the fixture is destroyed.
        PlayerProfile::setClock(nullptr);
        PlayerProfile::setServices(nullptr);
        kite::KTPoolManager::purgePoolManager();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
        setTimeZone("UTC0");
    }

    static void setTimeZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    // Seconds since 1970 of a local date and time in the current zone.
    static int64_t local(int year, int month, int day, int hour, int minute)
    {
        std::tm date{};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        date.tm_hour = hour;
        date.tm_min = minute;
        // Leaves it to mktime to work out whether summer time applies on that date, so the result
        // follows the zone last given to setTimeZone.
        date.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&date));
    }

    std::vector<unsigned char> readFile(const std::string& name) const
    {
        // The name is joined without a separator, so writable must end in a slash. A file that
        // cannot be opened gives an empty vector, the same as an empty file; use exists to tell
        // them apart.
        std::ifstream input(writable + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream output(writable + name, std::ios::binary);
        output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool exists(const std::string& name) const { return fs::exists(writable + name); }

    // A profile read from the writable folder, as the shared one is made.
    PlayerProfile* loaded()
    {
        PlayerProfile* profile = PlayerProfile::create();
        profile->loadPresets();
        return profile;
    }

    std::string root;
    std::string writable;
    FakeClock clock;
    FakeServices services;
};

} // namespace test
} // namespace ashvale

#endif
