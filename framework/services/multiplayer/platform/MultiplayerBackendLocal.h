#pragma once

#include "framework/services/multiplayer/MultiplayerBackend.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "framework/services/multiplayer/platform/LocalMatchKeep.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
// Every write is a new revision with an identity of its own (LocalMatchFile), and revisions only go
// forward along one line. Each copy keeps the revision it holds of each of its player's matches in
// its own data folder (LocalMatchKeep); a revision of the folder is taken only when it descends
// from the kept one. A damaged, older or forged file (one reusing a revision's identity with other
// contents, or claiming a revision the line cannot have reached) is never taken: the copy writes
// its kept revision back (or a later one of its line the folder held meanwhile), so that the sync
// heals the other machine too, and tells the player once. A file cut short may still be arriving:
// it is written over only once it stayed so for kDamagedGrace. A sync tool keeps one of two
// revisions written over the same one on two machines, and every copy lets the folder's line
// stand: this copy keeps its last write of each match until a later revision shows it was kept.
// When the folder holds another revision over the same one, the write is made again on it where
// it still fits (a join and the first turn of one match, for instance); otherwise the player is
// told (Notice) and the match goes on from the folder's revision. A write is kept before its file
// goes to the folder, so that a kill between the two loses nothing. A conflict copy a sync tool leaves beside a match file
// is read: the later descendant of the two becomes the match file. Writes the game waits for are
// tried again while the folder's lock cannot be had; a turn the folder does not take at all is
// kept, unsent, and written by itself once the folder takes it (also after a restart).
//
// The game may check the other player's turns before they are taken (setChecksTurns): a revision
// that hands this player the turn with new data, or ends the match in his loss, is then a claim.
// It is reported as the folder has it, but the kept revision stays until the game settles the
// claim; a turn the game refuses goes back to its player in a revision that names it, with the
// data it was played on.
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
    // A match file cut short may be one a sync tool is still writing (it copies in place, over a
    // slow link): it is written over only once it has stayed so, unchanged, this many seconds (of
    // the main queue's clock). Any other bad file is dealt with at once.
    static constexpr double kDamagedGrace = 30.0;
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
            // The folder held a damaged, older or forged file of the match; his copy wrote the
            // revision it holds back.
            FILE_REPAIRED,
            // His turn, kept while the folder did not take it, has now been written there.
            TURN_SENT,
            // The other player's copy found that his last turn does not follow from the match and
            // gave it back: the match is on his turn again, from the state he played it on.
            TURN_RETURNED,
            // A sync tool left a second version of the match beside its file that neither follows
            // from nor leads to the match as it stands; it was not taken.
            CONFLICT_NOT_TAKEN,
            // His turn and another copy's change were both written over the same revision and the
            // folder kept the other; his turn could not be made again on it, and the match is on
            // his turn again from there.
            TURN_OFFERED_AGAIN,
        };
        Kind kind = CHANGE_NOT_KEPT;
        std::string matchId;
        std::string replacedId;
        // The other player of the match, as the folder names him; empty when it names nobody.
        std::string opponent;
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

    // The path with a trailing slash (an empty one stays empty).
    static std::string asFolder(const std::string& path);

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

    // Whether turns of other copies wait for the game's check before they are taken (off by
    // default: they are taken as they come; the game turns it on where it starts the service).
    void setChecksTurns(bool enabled) { mChecksTurns = enabled; }
    // A turn of another copy that waits for the check: the data of the state it must follow
    // from (empty when this copy holds none: the match's first turn, or a match it first saw with
    // a turn played) and the revision as the folder has it.
    struct Claim {
        std::vector<char> agreed;
        LocalMatchFile claimed;
    };
    // False when no claim of the match waits.
    bool pendingClaim(const std::string& matchId, Claim& claim);
    // The game's answer to the claim of `revision` and `writeId`: a turn that follows is taken;
    // one that does not goes back to its player, and the match is reported as it then stands.
    // False when that claim no longer waits.
    bool settleClaim(const std::string& matchId, int64_t revision, uint64_t writeId, bool follows);
    // Whether this player's turn in the match is kept because the folder did not take it yet.
    bool hasUnsentTurn(const std::string& matchId) const;

    // The side (1 or 2) a start of `variant` would take now by joining an open match, as the
    // folder was last read, and in `match`, when given, the match it would join; 0 when it would
    // open a match of its own.
    int64_t joinableSide(int variant, LocalMatchFile* match = nullptr);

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

    // The steps of one write of this copy, in their order: the revision kept as unsent, its file
    // renamed into the folder, the revision kept as sent. A copy killed after any of them goes on
    // at its next start from what its keep and the folder hold, sending the revision if the folder
    // does not hold it yet.
    enum class WriteStep { KEPT_UNSENT, FOLDER_WRITTEN, KEPT_SENT };
    // For tests: a write stops after the step for which `stop` answers true, as a kill there would
    // stop it; the copy then does nothing more (it is signed out without a callback). Empty: every
    // write runs whole.
    void setWriteStop(std::function<bool(WriteStep)> stop) { mWriteStop = std::move(stop); }

    // One look at the folder: reports every match of this player whose revision moved on since it
    // was last reported, and every such match whose file went away, once the changed files are
    // read (on the worker when the folder reads in the background); an invitation is reported
    // once as received (22) and once as removed (23) when it is answered or gone. Files that did not change
    // since the last look are not read.
    void poll();

private:
    // What a write of this copy did, so that a lost one can be made again or told.
    enum WriteKind { WRITE_OPEN, WRITE_JOIN, WRITE_TURN, WRITE_RESULT, WRITE_LEAVE, WRITE_OTHER, WRITE_RETURN };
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

    // Whether a player may take the open slot of the match: one of `variant` waiting for a second
    // player, whichever side its opener took.
    static bool joinable(const LocalMatchFile& match, const std::string& playerId, int variant);
    // The side nobody in the match has taken yet.
    static int64_t freeSide(const LocalMatchFile& match);
    static int64_t secondsNow();

    void signIn(const LocalPlayer& player);
    // Every match id of the folder and of the keep, sorted.
    std::vector<std::string> matchIds() const;
    // The match as this copy holds it: the folder's revision when it descends from the kept one
    // (taken, or a claim or a state of the other's turn), else the kept one; the folder's for a
    // match this copy keeps nothing of.
    const LocalMatchFile* view(const std::string& matchId) const;
    // How far the data of a kept revision is agreed: checked (or this copy's own), taken without a
    // check (a join, or a match first seen with a turn played), or as agreed as the data of the
    // revision kept before when it is the same.
    enum DataState { DATA_CHECKED, DATA_UNCHECKED, DATA_CARRIED };
    // Holds the match's revision in the keep; `unsent` when the folder does not hold it yet. The
    // last turn of the entry before stays unless `turnBase` is given: then the revision is this
    // copy's turn, played on data of that digest.
    void keepRevision(const LocalMatchFile& match, DataState data, bool unsent = false,
                      const uint64_t* turnBase = nullptr);
    // Sets the folder's revision of the match against the kept one: takes it, holds it as a claim,
    // writes the kept one back over it, or sends a kept revision the folder does not hold yet.
    void settle(const std::string& matchId);
    // A revision that descends from the kept one: taken, unless it is a claim.
    void takeDescendant(const LocalMatchFile& found);
    // A revision of another line than the kept one's, parting where the kept one was written (a
    // second write over the same revision, or a later revision of that line), where the kept one
    // is not this copy's own write: the folder's line stands, as it does for every copy of the
    // match, and is taken (its data unchecked unless it is the kept data).
    void takeOtherLine(const LocalMatchFile& found);
    // Whether the revision waits for the game's check.
    bool isClaim(const LocalMatchFile& match) const;
    // Whether the match is over or withdrawn, and this player did not win it.
    bool endsPlayer(const LocalMatchFile& match) const;
    // Writes the kept revision's state over the folder's revision `refused` of another copy,
    // naming it (a refused `firstTurn` as the match without a turn played); false when it was not
    // written now.
    bool giveBack(const std::string& matchId, uint64_t refused, bool firstTurn);
    // Writes the kept revision over the folder's file of the match, which is damaged, missing,
    // older or forged (or the newer revision of its line the folder held before, when it saw one);
    // the player is told when it was written, once for each revision written back.
    void repair(const std::string& matchId);
    // Whether the folder's file of the match, which does not read whole, may still be arriving: it
    // is the start of a match file, cut short, that changed or has not stayed as it is for
    // kDamagedGrace yet.
    bool mayBeArriving(const std::string& matchId);
    // The newest revision of the match the folder was seen to hold that descends from the kept
    // one and is not kept (a claim, a state of the other player's turn); null when none does.
    const LocalMatchFile* latestSeen(const std::string& matchId) const;
    // Writes the kept revision the folder does not hold yet.
    void sendKept(const std::string& matchId);
    // Whether a write that failed for this match may be tried again at this look.
    bool mayRetry(const std::string& matchId);
    void delayRetry(const std::string& matchId);
    // A match whose file goes once every player is done with it.
    static bool isFinishedForGood(const LocalMatchFile& match);
    // Replaces the match file with a conflict copy a sync tool left beside it when the copy is its
    // later descendant; removes the copies that are read.
    void resolveConflictCopies(const std::string& matchId);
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
    // Leaves or cancels, which differ only in the callbacks they fire: an open match nobody joined
    // is withdrawn, another ends with this player gone; the match is reported, then `succeeded`
    // fires, or `failed` when the folder did not take it.
    using Fire = void (*)(const std::string& moduleId, const std::string& matchId);
    void endMatch(const std::string& matchId, Fire succeeded, Fire failed);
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
    // kWriteAttempts; `done` gets the last outcome. A written change is this copy's own write; a
    // turn gives the digest of the data it was played on.
    void writeWithRetries(const std::string& matchId, bool create, WriteKind kind, const LocalMatchFile::Change& change,
                          const Done& done, int attempt = 1, std::optional<uint64_t> turnBase = std::nullopt);
    // One write of `change`, under the folder's lock unless `locked`; recorded as this copy's own,
    // and kept.
    LocalMatchFile::Result write(const std::string& matchId, bool create, WriteKind kind,
                                 const LocalMatchFile::Change& change, LocalMatchFile& match, bool locked = false,
                                 const uint64_t* turnBase = nullptr);
    // Whether the write stop asks to stop after `step`; the copy is then halted.
    bool stopsAfter(WriteStep step);
    // The digest of the data the turn `written` started from, given that of the revision it was
    // written over; null without one.
    const uint64_t* turnStart(const LocalMatchFile& written, const uint64_t* turnBase) const;
    // The turn `change` that the folder did not take, made as the next revision of the match as
    // held and kept unsent.
    void keepUnsentTurn(const std::string& matchId, const LocalMatchFile::Change& change,
                        std::optional<uint64_t> turnBase);
    // The folder's revision `found` of a match took the place of this copy's last write of it (a
    // sync kept another copy's write over the same revision): the folder's line stands, as for
    // every copy. The change is made again on it, or the player is told and the match goes on
    // from it (on his turn again, when it gives him the turn his lost turn was). A change that
    // cannot be written now is made again at the next look.
    void settleOwnWrite(const LocalMatchFile& found);
    // Gives up this player's younger open match (or rematch) for an older one of another player.
    void meetOlderMatches();
    LocalMatchFile::Change joinChange(int variant) const;
    void tell(Notice notice);
    // The player's id as a file name of the data folder.
    std::string playerFileName() const;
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
    LocalMatchKeep mKeep;
    bool mChecksTurns = false;
    // Looks of the folder so far, and the look from which a failed write of a match is tried again.
    int64_t mLooks = 0;
    std::map<std::string, int64_t> mRetryAt;
    KnownPlayer mInvitee;
    // Files of the folder that did not read whole: the file's version and when it was first so.
    struct Damaged {
        uint64_t version = 0;
        double since = 0.0;
    };
    std::map<std::string, Damaged> mDamaged;
    // By match, the revision `latestSeen` answers (once it descends from the kept one).
    std::map<std::string, LocalMatchFile> mLatest;
    // By match, the write identity of the revision last written back and told of.
    std::map<std::string, uint64_t> mRepairTold;
    std::function<bool(WriteStep)> mWriteStop;
    // Stopped by the write stop, as a killed program: nothing more runs.
    bool mHalted = false;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace qvplatform
