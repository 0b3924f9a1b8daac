#pragma once

#include "framework/services/multiplayer/MultiplayerBackend.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace qvplatform {

class MainQueueTimer;

// The multiplayer backend of type "local": turn-based matches between the copies of the game of
// this account, over a shared match folder (by default "matches" in the user's data folder, which
// the copies of one user share; the setting "multiplayer.folder" names another, such as a network
// share or a folder synchronised between two machines). The player is the local game service's. Automatch joins an open match of the
// same variant whose players chose another faction, else opens one its creator plays first.
// While signed in the folder is looked at each second; a match of this player that another copy
// changed is reported as received. Main thread only, but for the fire operations.
class MultiplayerBackendLocal : public qvinternal::MultiplayerBackend {
public:
    static constexpr const char* kClassName = "MultiplayerBackendLocal";
    static constexpr const char* kBackendType = "local";
    static constexpr const char* kFolderSetting = "multiplayer.folder";
    // The name this player shows in the matches it opens or joins; the game's own player name.
    // Empty: the game service's name.
    static constexpr const char* kNameSetting = "multiplayer.name";
    static constexpr double kPollInterval = 1.0;

    // Participant states of the match files (3, 4 and 6 as the game reads them).
    enum ParticipantState {
        PARTICIPANT_MATCHING = 1,
        PARTICIPANT_ACTIVE = 2,
        PARTICIPANT_LEFT = 3,
        PARTICIPANT_LOST = 4,
        PARTICIPANT_WON = 5,
        PARTICIPANT_LOST_COMPLETED = 6,
        PARTICIPANT_UNKNOWN = 7,
        PARTICIPANT_DRAWN = 8,
    };

    ~MultiplayerBackendLocal() override;

    static void registerBackendClass();

    const std::string& moduleIdentifier() const { return mModuleIdentifier; }
    const std::string& matchFolder() const { return mFolder; }
    // With a trailing slash.
    void setMatchFolder(const std::string& folder);
    // The folder the setting names, else the default; each sign-in looks there.
    static std::string configuredFolder();
    // Signs in as this player instead of the local game service's.
    void setIdentity(const LocalPlayer& player);
    bool isSignedIn() const { return mSignedIn; }

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;

    void login() override;
    void logout() override;
    // Resumes the first match where it is this player's turn, else the first match another copy
    // ended while this one looked at the folder (once, so that its player sees the result); else
    // closes the lobby at once.
    void checkGames() override;
    // Counts the running matches where it is this player's turn.
    void requestResumableMatches() override;
    void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, int64_t exclusiveMask,
                            int variant) override;
    // Refused (9) unless this player holds the turn of a running match.
    void sendTurnData(const std::string& matchId, const std::string& participantId, const ByteBuffer& data) override;
    // The players of the folder have no pictures: their records carry no avatar reference.
    void requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag) override;
    bool canRematch(const std::string& matchId) override;
    void requestRematch(const std::string& matchId) override;
    void leaveTurnBasedGame(const std::string& matchId) override;
    void cancelTurnBasedGame(const std::string& matchId) override;
    void finishTurnBasedGame(const std::string& matchId, const ByteBuffer& data, const Results& results) override;
    int getParticipantStatus(const std::string& matchId, const std::string& participantId) override;
    // The first match of the folder where it is this player's turn, reported to the manager so
    // that it can be opened at once; empty when signed out or when no match waits.
    std::string getPendingMatch() override;

    // One look at the folder: reports every match of this player whose revision moved on since it
    // was last reported, and every such match whose file went away, once the changed files are
    // read (on the worker when the folder reads in the background). Files that did not change
    // since the last look are not read.
    void poll();

private:
    void signIn(const LocalPlayer& player);
    void finishSignIn();
    void reportChanges();
    // Reports the first match waiting for this player and answers its id, or empty.
    std::string reportMatchOnTurn();
    void schedulePoll();
    // The match records (24, then 25) as this player sees the match.
    void report(const LocalMatchFile& match);
    int gameStateFor(const LocalMatchFile& match) const;
    // Leaves or cancels; an open match nobody joined is removed.
    bool endMatch(const std::string& matchId, LocalMatchFile& match);
    void remember(const LocalMatchFile& match) { mReported[match.matchId] = match.revision; }
    void debugLog(const std::string& operation, const std::string& detail) const;
    std::string shownName() const;

    std::string mModuleIdentifier;
    std::string mFolder;
    bool mEnableDebugLogs = false;
    bool mIdentityGiven = false;
    bool mLoginPending = false;
    bool mSignedIn = false;
    LocalPlayer mPlayer;
    // Counts sign-ins and sign-outs: a sign-in whose folder read ends after a sign-out is dropped.
    int mSignIns = 0;
    std::shared_ptr<MainQueueTimer> mTimer;
    // Match id to the revision last reported to the manager.
    std::map<std::string, int64_t> mReported;
    // The folder as last looked at; an unchanged file is not read again.
    LocalMatchFolder mMatches;
    // Matches of this player another copy ended, not yet resumed.
    std::set<std::string> mEndedElsewhere;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace qvplatform
