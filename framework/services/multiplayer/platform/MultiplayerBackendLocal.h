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

// The multiplayer backend of type "local": turn-based matches between copies of the game over a
// shared match folder (by default "matches" in the user's data folder, which the copies of one
// user share; the setting "multiplayer.folder" names another, such as a network share or a folder
// a sync tool keeps equal on two machines). The player is the local game service's. Automatch
// joins the oldest open match of the same variant, taking the side its opener left free, else
// opens one its opener plays first; of two open matches of one variant opened before either copy
// saw the other's, the younger one's opener gives his up and joins the older. While signed in the
// folder is looked at each second; a match of this player that another copy changed is reported
// as received. Each player's picture is shared in the folder too. Main thread only, but for the
// fire operations.
//
// Every write is a new revision with an identity of its own (LocalMatchFile). A sync tool keeps one
// of two revisions written over the same one on two machines; this copy keeps its last write of
// each match until a later revision shows it was kept. When the folder holds another line, the
// write is made again on the kept revision where it still fits (a join and the first turn of one
// match, for instance); otherwise the player is told (Notice) and the match goes on from the kept
// revision. Writes the game waits for are tried again while the folder's lock cannot be had.
class MultiplayerBackendLocal : public qvinternal::MultiplayerBackend {
public:
    static constexpr const char* kClassName = "MultiplayerBackendLocal";
    static constexpr const char* kBackendType = "local";
    static constexpr const char* kFolderSetting = "multiplayer.folder";
    // The name this player shows in the matches it opens or joins; the game's own player name.
    // Empty: the game service's name.
    static constexpr const char* kNameSetting = "multiplayer.name";
    static constexpr double kPollInterval = 1.0;
    // A write that could not be made (the lock was held elsewhere, the disk refused it) is tried
    // this many times in all, this far apart, before its failure is reported.
    static constexpr int kWriteAttempts = 6;
    static constexpr double kWriteRetryDelay = 1.0;
    // A match nobody plays or lists any more (withdrawn, or removed by every player) stays in the
    // folder this long, in seconds, before a sign-in deletes it: a sync tool that passes no
    // deletions on would bring a deleted file back, as it was before its last change.
    static constexpr int64_t kFinishedFileAge = 7 * 24 * 3600;
    // The record of this copy's writes not yet seen kept, in the writable folder; the player's id
    // follows, as hex.
    static constexpr const char* kWritesFile = "multiplayer-writes";

    // What the player is told of a change to his matches that no callback of the service carries.
    struct Notice {
        enum Kind {
            // His last change to the match (`matchId`) did not survive the folder's sync: the other
            // player's change to the same revision was kept, and the match goes on from there.
            CHANGE_NOT_KEPT,
            // His match `replacedId`, open for a second player, was given up for the older open
            // match `matchId` of the same map, which he joined; the two players meet there.
            JOINED_INSTEAD,
        };
        Kind kind = CHANGE_NOT_KEPT;
        std::string matchId;
        std::string replacedId;
    };
    using NoticeHandler = std::function<void(const Notice&)>;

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
    // Told on the GL thread, after the match's records have reached the manager; replaces the
    // handler before.
    void setNoticeHandler(NoticeHandler handler) { mNoticeHandler = std::move(handler); }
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

    // The side (1 or 2) a start of `variant` would take now by joining an open match, as the
    // folder was last read; 0 when it would open a match of its own.
    int64_t joinableSide(int variant);

    // A match another player opened and nobody joined yet, and the side (1 or 2) a join takes in it.
    struct OpenMatch {
        LocalMatchFile match;
        int64_t side = 0;
    };
    // The open matches a start would join now, as the folder was last read: of each variant the
    // oldest one this player may join (the one a start of the variant takes), oldest first.
    std::vector<OpenMatch> openMatches();

    // Every match of this player in the folder that he has not removed: the invitations first,
    // then the matches waiting for him, those waiting for the other player, those waiting for a
    // second player, and the ended ones; each group by id.
    std::vector<LocalMatchFile> playerMatches();
    // Opens a match of this player as the lobby does, whoever holds the turn, ended or not:
    // reported, then resumed (10), else the resume fails (11).
    void showMatch(const std::string& matchId);
    // Takes an ended match off this player's list; its file goes at a sign-in long after every
    // player has taken it off. False for a running match or one that is not his.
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
    // What a write of this copy did, so that a lost one can be made again or told.
    enum WriteKind { WRITE_OPEN, WRITE_JOIN, WRITE_TURN, WRITE_RESULT, WRITE_LEAVE, WRITE_OTHER };
    struct OwnWrite {
        int64_t revision = 0;
        uint64_t writeId = 0;
        WriteKind kind = WRITE_OTHER;
        // The change, to be made again on another revision; empty for a write this copy made
        // before it was started.
        LocalMatchFile::Change redo;
    };
    // The revision of a match last reported to the manager, and a digest of its data: the game
    // plays on from that data, so a turn or result is written only over a revision that holds it.
    struct Seen {
        int64_t revision = 0;
        uint64_t writeId = 0;
        uint64_t data = 0;
    };
    using Done = std::function<void(LocalMatchFile::Result result, const LocalMatchFile& match)>;
    struct StartRequest {
        bool inviting = false;
        int variant = 0;
        std::string newId;
        LocalMatchParticipant me;
        LocalMatchParticipant second;
    };

    void signIn(const LocalPlayer& player);
    void finishSignIn();
    // Deletes the files of matches finished with long ago (kFinishedFileAge).
    void sweepFinishedMatches();
    void reportChanges();
    // Joins the oldest open match of the variant, else opens `newId`; tried again while the
    // folder's lock cannot be had.
    void startMatch(const StartRequest& request, int attempt);
    // Reports the first match waiting for this player and answers its id, or empty.
    std::string reportMatchOnTurn();
    void schedulePoll();
    // The match records (24, then 25) as this player sees the match.
    void report(const LocalMatchFile& match);
    int gameStateFor(const LocalMatchFile& match) const;
    // Leaves or cancels; an open match nobody joined is withdrawn. `done` gets the outcome.
    void endMatch(const std::string& matchId, const Done& done);
    bool removedByPlayer(const LocalMatchFile& match) const;
    // Whether the match keeps a place for this player who has not answered its invitation.
    bool keptFor(const LocalMatchFile& match) const;
    // Answers the invitation of `matchId` with `answer` (given the match and this player's place)
    // under the folder's lock; the match as written is left in `match`.
    bool answerInvitation(const std::string& matchId, const std::function<void(LocalMatchFile&, int)>& answer,
                          LocalMatchFile& match);
    void dropInvitation(const std::string& matchId);
    void remember(const LocalMatchFile& match);

    // Writes `change` to the match now, and again while the write fails for a passing reason, up to
    // kWriteAttempts; `done` gets the last outcome. A written change is this copy's own write.
    void writeWithRetries(const std::string& matchId, bool create, WriteKind kind, const LocalMatchFile::Change& change,
                          const Done& done, int attempt = 1);
    // One write of `change`, under the folder's lock unless `locked`; recorded as this copy's own.
    LocalMatchFile::Result write(const std::string& matchId, bool create, WriteKind kind,
                                 const LocalMatchFile::Change& change, LocalMatchFile& match, bool locked = false);
    // Against the folder's revision `found` of a match: forgets an own write that it keeps, or,
    // when it lost the write, makes the change again on it or tells the player. False when the
    // match must wait for the next look (the change could not be written now).
    bool settleOwnWrite(const LocalMatchFile& found);
    // Gives up this player's younger open match (or rematch) for an older one of another player.
    void meetOlderMatches();
    LocalMatchFile::Change joinChange(int variant) const;
    void tell(const Notice& notice);
    std::string ownWritesPath() const;
    void loadOwnWrites();
    void saveOwnWrites() const;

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
    std::map<std::string, Seen> mReported;
    // Match id to this copy's last write of it that no later revision has shown kept yet.
    std::map<std::string, OwnWrite> mOwnWrites;
    NoticeHandler mNoticeHandler;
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
