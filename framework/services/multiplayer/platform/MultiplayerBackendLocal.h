#pragma once

#include "framework/services/multiplayer/MultiplayerBackend.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qvplatform {

class MainQueueTimer;

// The multiplayer backend of type "local": turn-based matches between the copies of the game of
// this account, over a shared match folder (by default "matches" in the user's data folder, which
// the copies of one user share; the setting "multiplayer.folder" names another, such as a network
// share or a folder synchronised between two machines). The player is the local game service's. Automatch joins an open match of the
// same variant whose players chose another faction, else opens one its creator plays first.
// While signed in the folder is looked at each second; a match of this player that another copy
// changed is reported as received. Each player's picture is shared in the folder too. Main
// thread only, but for the fire operations.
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
    const std::string& playerId() const { return mPlayer.playerID; }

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
    // The player's picture as the folder holds it (callback 26); empty when it has none fit to show.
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

    // Every match of this player in the folder that he has not removed: the invitations first,
    // then the matches waiting for him, those waiting for the other player, those waiting for a
    // second player, and the ended ones; each group by id.
    std::vector<LocalMatchFile> playerMatches();
    // Opens a match of this player as the lobby does, whoever holds the turn, ended or not:
    // reported, then resumed (10), else the resume fails (11).
    void showMatch(const std::string& matchId);
    // Takes an ended match off this player's list; its file goes once every player has taken it
    // off. False for a running match or one that is not his.
    bool removeMatch(const std::string& matchId);

    // A player met in the folder: one who plays or played a match in it.
    struct KnownPlayer {
        std::string playerId;
        std::string displayName;
    };
    // The players of the folder's matches but this one, by name.
    std::vector<KnownPlayer> knownPlayers();
    // The next match this player starts is offered to this player only, not to anyone; the
    // next start uses it up. An empty id offers it to anyone again.
    void setInvitee(const KnownPlayer& player) { mInvitee = player; }
    const KnownPlayer& invitee() const { return mInvitee; }
    // Whether the match waits for this player's answer to an invitation: its first turn is
    // played and his place is kept for him.
    bool isInvitedTo(const LocalMatchFile& match) const;
    // Takes the kept place with the faction the inviting player left free; the match then runs
    // as any other. False when no invitation of this player waits in it.
    bool acceptInvitation(const std::string& matchId);
    // Gives the kept place up: the match waits for anyone, as an automatch one does.
    bool declineInvitation(const std::string& matchId);

    // One look at the folder: reports every match of this player whose revision moved on since it
    // was last reported, and every such match whose file went away, once the changed files are
    // read (on the worker when the folder reads in the background); an invitation is reported
    // once as received (22) and once as removed (23) when it is answered or gone. Files that did not change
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
    bool removedByPlayer(const LocalMatchFile& match) const;
    // Whether the match keeps a place for this player who has not answered its invitation.
    bool keptFor(const LocalMatchFile& match) const;
    // Answers the invitation of `matchId` with `answer` (given the match and this player's place)
    // under the folder's lock; the match as written is left in `match`.
    bool answerInvitation(const std::string& matchId, const std::function<void(LocalMatchFile&, int)>& answer,
                          LocalMatchFile& match);
    void dropInvitation(const std::string& matchId);
    void remember(const LocalMatchFile& match) { mReported[match.matchId] = match.revision; }
    void debugLog(const std::string& operation, const std::string& detail) const;
    std::string shownName() const;
    // The name of the player's picture in the folder; empty when there is none.
    std::string avatarReference(const std::string& playerId) const;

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
    // Matches whose invitation of this player was reported, not yet answered.
    std::set<std::string> mInvitations;
    KnownPlayer mInvitee;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace qvplatform
