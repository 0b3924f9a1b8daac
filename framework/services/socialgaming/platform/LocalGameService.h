#pragma once

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kite {
class KTDictionary;
}

namespace qvplatform {

// The signed-in player of the local game service, or a player of a leaderboard.
struct LocalPlayer {
    std::string playerID;
    std::string displayName;
};

// A player's state of one achievement; the percentage is kept between 0 and 100.
struct LocalAchievement {
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
};

// A player's best score of one leaderboard; the date in whole seconds since 1970.
struct LocalScore {
    std::string playerID;
    std::string playerName;
    int64_t value = 0;
    int64_t date = 0;
};

// A picture as 4-byte pixels R, G, B, A, alpha premultiplied, rows from the top.
struct LocalImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// One quest of the bundle's quest table with the local player's progress.
struct LocalQuest {
    std::string identifier;
    std::string name;
    std::string description;
    std::string eventIdentifier;
    int target = 1;
    std::string reward;
    int state = 0;
    int count = 0;
};

// The game service of this platform, in place of the phone's: one local player (an id made at the
// first sign-in, the game's default player name as alias), achievements, leaderboards, a photo and
// quests, kept as property lists in the folder "gameservice" of the writable folder. Answers come
// in a later main-queue task, as a network service's would. Changes are written at most once a
// second and once more when the service is released at exit. Main thread only.
class LocalGameService : public kite::KTObject, public qvutil::KTSingleton<LocalGameService> {
public:
    using Error = std::string;
    using AuthenticateHandler = std::function<void(const Error& error)>;
    using Completion = std::function<void(const Error& error)>;
    using AchievementsCompletion = std::function<void(const std::vector<LocalAchievement>& achievements,
                                                      const Error& error)>;
    using ScoresCompletion = std::function<void(const std::vector<LocalScore>& scores, const LocalScore* localScore,
                                                const Error& error)>;
    using PlayersCompletion = std::function<void(const std::vector<LocalPlayer>& players, const Error& error)>;
    using PhotoCompletion = std::function<void(const LocalImage* image, const Error& error)>;

    enum PlayerScope { PLAYER_SCOPE_GLOBAL = 0, PLAYER_SCOPE_FRIENDS = 1 };
    enum TimeScope { TIME_SCOPE_TODAY = 0, TIME_SCOPE_WEEK = 1, TIME_SCOPE_ALL_TIME = 2 };
    // Quest states as the quest records carry them.
    enum QuestState { QUEST_OPEN = 2, QUEST_ACCEPTED = 3, QUEST_COMPLETED = 4, QUEST_CLAIMED = 5 };

    struct ScoreQuery {
        std::string leaderboardID;
        PlayerScope playerScope = PLAYER_SCOPE_GLOBAL;
        TimeScope timeScope = TIME_SCOPE_ALL_TIME;
        // At most this many of the best entries; 0 for all.
        int range = 0;
    };

    static constexpr const char* kFolder = "gameservice/";
    static constexpr const char* kIdentityFile = "identity.plist";
    static constexpr const char* kAchievementsFile = "achievements.plist";
    static constexpr const char* kLeaderboardsFile = "leaderboards.plist";
    static constexpr const char* kQuestProgressFile = "quests.plist";
    static constexpr const char* kPhotoFile = "photo.png";
    // The quest table of the bundle.
    static constexpr const char* kQuestTableFile = "GameServiceQuests.plist";
    // Titles and descriptions of the achievements and leaderboards, in the bundle.
    static constexpr const char* kTitlesFile = "GameServiceTitles.plist";
    static constexpr double kWriteInterval = 1.0;
    static constexpr int kGeneratedPhotoSize = 64;
    // The largest quest target and count.
    static constexpr long long kMaxCount = 1000000;

    LocalGameService();
    ~LocalGameService() override;

    // The folder of the service's files, with a trailing slash.
    static std::string folderPath();

    // The service when it exists, else null (never makes one).
    static LocalGameService* existingInstance() { return sharedInstance_; }

    // Sign-in. The handler of `owner` is called in a later task and again whenever the sign-in
    // changes; it replaces the owner's earlier one. Each module has its own, where the phone's
    // service keeps one for the whole application.
    void setAuthenticateHandler(const void* owner, AuthenticateHandler handler);
    void removeAuthenticateHandler(const void* owner);
    bool isAuthenticated() const { return authenticated; }
    LocalPlayer localPlayer() const { return player; }
    // The switch of the service, kept with the identity: off signs the player out.
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on);

    void loadPhoto(const std::string& playerID, PhotoCompletion completion);
    // The photo of the player now; false when none can be made.
    bool photoFor(const std::string& playerID, LocalImage& image) const;

    void loadAchievements(AchievementsCompletion completion);
    void reportAchievements(const std::vector<LocalAchievement>& achievements, Completion completion);
    // Clears every achievement of the signed-in player (the developer's reset); the completion may
    // be empty.
    void resetAchievements(Completion completion);
    // The signed-in player's state of the achievement, for the service's own screen.
    LocalAchievement achievementState(const std::string& identifier) const;

    // Keeps the score when it beats the player's best.
    void reportScore(const std::string& leaderboardID, int64_t value, Completion completion);
    void loadScores(const ScoreQuery& query, ScoresCompletion completion);
    // The entries now, best first.
    std::vector<LocalScore> scoresFor(const ScoreQuery& query) const;
    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion);

    // Quests: false when the bundle has no quest table.
    bool hasQuests() const { return !questTable.empty(); }
    std::vector<LocalQuest> quests() const;
    // False when the quest is unknown or not open.
    bool acceptQuest(const std::string& identifier);
    // Counts the event for every accepted quest it drives; answers the quests it completed.
    std::vector<std::string> countQuestEvent(const std::string& eventIdentifier, int increment);
    // False when the quest is unknown or not completed.
    bool claimQuest(const std::string& identifier);

    // Readers of the service's files and the quest table: false and one error line on bad data,
    // nothing changed.
    bool readIdentity(kite::KTDictionary* data);
    bool readAchievements(kite::KTDictionary* data);
    bool readLeaderboards(kite::KTDictionary* data);
    bool readQuestProgress(kite::KTDictionary* data);
    bool readQuestTable(kite::KTDictionary* data);

    // Writes every file changed since the last write.
    void flush();
    int getWriteCount() const { return writeCount; }

    // The title and description of an achievement or leaderboard for the service's screens; the
    // identifier itself and no description when the titles file does not name it.
    struct Title {
        std::string title;
        std::string description;
    };
    // Titles and descriptions are string-table keys; these answer them in the player's language.
    Title achievementTitle(const std::string& identifier);
    Title leaderboardTitle(const std::string& identifier);

private:
    static Title translated(const Title& title);
    enum File : unsigned { FILE_IDENTITY = 1, FILE_ACHIEVEMENTS = 2, FILE_LEADERBOARDS = 4, FILE_QUESTS = 8 };

    // Reads a file of the service folder; one that cannot be read is set aside.
    void loadFile(const char* name, bool (LocalGameService::*reader)(kite::KTDictionary*));
    void loadQuestTable();
    // Reads the titles file once; a missing or malformed one leaves the identifiers as titles.
    void loadTitles();
    static bool readTitles(kite::KTDictionary* data, const char* section, std::map<std::string, Title>& titles);
    // Makes the identity at the first sign-in, then answers the handler of `owner`, or every
    // handler for null.
    void signIn(const void* owner);
    void changed(unsigned files);
    bool write(unsigned file);
    kite::KTDictionary* identityData() const;
    kite::KTDictionary* achievementData() const;
    kite::KTDictionary* leaderboardData() const;
    kite::KTDictionary* questProgressData() const;
    LocalQuest* findQuest(const std::string& identifier);
    static int64_t timeNow();

    std::map<const void*, AuthenticateHandler> authenticateHandlers;
    bool enabled = true;
    bool authenticated = false;
    LocalPlayer player;
    // Player id to achievement id to state.
    std::map<std::string, std::map<std::string, LocalAchievement>> achievements;
    // Leaderboard id to player id to best score.
    std::map<std::string, std::map<std::string, LocalScore>> leaderboards;
    std::vector<LocalQuest> questTable;
    bool titlesLoaded = false;
    std::map<std::string, Title> achievementTitles;
    std::map<std::string, Title> leaderboardTitles;
    // Player id to quest id to (state, count).
    std::map<std::string, std::map<std::string, std::pair<int, int>>> questProgress;
    unsigned dirtyFiles = 0;
    bool writeScheduled = false;
    int writeCount = 0;
};

}  // namespace qvplatform
