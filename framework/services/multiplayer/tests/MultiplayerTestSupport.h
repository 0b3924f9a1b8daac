/*
 * Shared helpers for the multiplayer tests, which observe the manager from its two sides.
 * MultiplayerRecorder turns delegate callbacks into text lines, and RecordingConnector does the
 * same for operations that reach a module. makeRecordingManager joins them around a fresh manager;
 * registerRecordingConnector has to run before it, or the "recording" type is unknown. The
 * connector keeps its list and its pending match id in statics, shared by all instances and
 * cleared for each new manager. Two scope guards change something outside the test and put it
 * back: one swaps a backend type, the other makes a folder unwritable.
 */
#pragma once

#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/MultiplayerParticipantResult.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

using Strings = std::vector<std::string>;

// A null pointer becomes the text "null", so a missing record can be compared like a name instead
// of crashing the test.
inline std::string name(qvutil::MultiplayerParticipant* player)
{
    return player != nullptr ? player->getPlayerName() : "null";
}

inline std::string name(qvutil::TurnbasedMatch* match)
{
    return match != nullptr ? match->getMatchIdentifier() : "null";
}

// Writes every callback as one line: its name and its values.
class MultiplayerRecorder : public qvutil::MultiplayerDelegate {
public:
    using Player = qvutil::MultiplayerParticipant;
    using Match = qvutil::TurnbasedMatch;
    using Text = const std::string&;

    // The module identifier is left out of the lines in all these overrides, so a test cannot tell
    // from them which module called.
    void onLoginSuccess(Text, Player* p) override { add("loginSuccess " + name(p)); }
    void onLoginFailed(Text) override { add("loginFailed"); }
    void onLogout(Text) override { add("logout"); }
    void onResumableMatchesLoaded(Text, int count) override { add("resumable " + std::to_string(count)); }
    void onFailedToLoadResumableMatches(Text) override { add("failedResumable"); }
    void onTurnBasedMatchInitialized(Text, Match* m) override { add("initialized " + name(m)); }
    void onFailedToInitializeTurnBasedMatch(Text, bool f) override { add("failedInitialize " + flag(f)); }
    void onRematchInitialized(Text, Match* m) override { add("rematch " + name(m)); }
    void onFailedToInitializeRematch(Text, Text id) override { add("failedRematch " + id); }
    void onResumeTurnBasedGame(Text, Match* m) override { add("resumed " + name(m)); }
    void onFailedToResumeTurnBasedGame(Text, bool f) override { add("failedResume " + flag(f)); }
    void onTurnDataSent(Text, Match* m) override { add("sent " + name(m)); }
    void onFailedToSendTurnData(Text, Text id) override { add("failedSend " + id); }
    void onFinishedMatch(Text, Match* m) override { add("finished " + name(m)); }
    void onFailedToFinishMatch(Text, Text id) override { add("failedFinish " + id); }
    void onLeftMatch(Text, Match* m) override { add("left " + name(m)); }
    void onFailedToLeaveMatch(Text, Text id) override { add("failedLeave " + id); }
    void onCancelledMatch(Text, Match* m) override { add("cancelled " + name(m)); }
    void onFailedToCancelMatch(Text, Text id) override { add("failedCancel " + id); }
    void onTurnbasedMatchReceived(Text, Match* m) override { add("received " + name(m)); }
    void onTurnbasedMatchRemoved(Text, Text id) override { add("removed " + id); }
    void onInvitationReceived(Text, Player* p) override { add("invitation " + name(p)); }
    void onInvitationRemoved(Text, Text id) override { add("invitationRemoved " + id); }

    // The lines so far, emptied.
    Strings take() { return std::exchange(lines, {}); }

private:
    static std::string flag(bool value) { return value ? "1" : "0"; }
    void add(const std::string& line) { lines.push_back(line); }

    Strings lines;
};

// A connector of backend type "recording": writes the calls that reach it into `calls` and
// answers the queries from its fields.
class RecordingConnector : public qvinternal::MultiplayerConnector {
public:
    // The type name matches the one in registerRecordingConnector.
    explicit RecordingConnector(const std::string& moduleIdentifier)
        : MultiplayerConnector(moduleIdentifier, "recording", "", qvinternal::PlatformData())
    {
    }

    void login() override { calls().push_back("login"); }
    void logout() override { calls().push_back("logout"); }
    void checkGames() override { calls().push_back("checkGames"); }
    void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, unsigned long long exclusiveMask,
                            int variant) override
    {
        // Flags go through std::to_string as numbers, so true is written as 1.
        calls().push_back("start " + std::to_string(automatch) + " " + std::to_string(minOpponents) + " " +
                          std::to_string(maxOpponents) + " " + std::to_string(exclusiveMask) + " " +
                          std::to_string(variant));
    }
    void requestResumableMatches() override { calls().push_back("resumable"); }
    void cancelTurnBasedGame(const std::string& matchId) override { calls().push_back("cancel " + matchId); }
    void leaveTurnBasedGame(const std::string& matchId) override { calls().push_back("leave " + matchId); }
    void finishTurnBasedGame(const std::string& matchId, unsigned long dataLength, const char* data,
                             const std::vector<qvutil::MultiplayerParticipantResult*>& results) override
    {
        // The length bounds the copy, so the data needs no terminator.
        std::string line = "finish " + matchId + " " + std::string(data, dataLength);
        for (auto* result : results) {
            // Results follow in the order given, as participant id and numeric result, for
            // instance "pa=3 pb=1".
            line += " " + result->getParticipantId() + "=" + std::to_string(result->getMatchResult());
        }
        calls().push_back(line);
    }
    void sendTurnData(const std::string& matchId, const std::string& participantId, unsigned long dataLength,
                      const char* data) override
    {
        calls().push_back("send " + matchId + " " + participantId + " " + std::string(data, dataLength));
    }
    void requestAvatar(const std::string& playerId, const std::string& reference, bool flag) override
    {
        calls().push_back("avatar " + playerId + " " + reference + " " + std::to_string(flag));
    }
    int getParticipantState(const std::string& matchId, std::string participantId) override
    {
        calls().push_back("state " + matchId + " " + participantId);
        // A fixed value that tests compare with, which shows that an answer came from here and not
        // from a fallback.
        return 4;
    }
    bool canRematch(const std::string& matchId) override
    {
        calls().push_back("canRematch " + matchId);
        return true;
    }
    void requestRematch(const std::string& matchId) override { calls().push_back("rematch " + matchId); }
    // Answers without adding a line to calls(), unlike the other queries, so tests can ask
    // repeatedly without changing the expected list.
    std::string getPendingMatch() override { return pendingMatch(); }

    // The list is static, so a test reads it without a pointer to the connector, and it outlives
    // the manager. Lines stay until someone clears them.
    static Strings& calls()
    {
        static Strings list;
        return list;
    }
    // Returned by reference so that a test can assign the id that the next query will report.
    static std::string& pendingMatch()
    {
        static std::string id;
        return id;
    }
};

// Registers the "recording" backend type once per test binary.
inline void registerRecordingConnector()
{
    // The factory takes just the module name; its second argument has no use here.
    qvutil::MultiplayerManager::registerModuleType(std::make_shared<qvutil::MultiplayerManager::Descriptor>(
        "recording", [](const std::string& module, const std::string&) -> qvinternal::MultiplayerConnector* {
            return new RecordingConnector(module);
        }));
}

// A running manager whose only module "Rec" records its calls, with `recorder` as global delegate.
inline qvutil::MultiplayerManager* makeRecordingManager(MultiplayerRecorder& recorder)
{
    // Purging first ensures that sharedInstance does not hand back a manager with the modules,
    // delegates and cache of an earlier test.
    qvutil::MultiplayerManager::purgeInstance();
    qvutil::MultiplayerManager* manager = qvutil::MultiplayerManager::sharedInstance();
    manager->createModule("Rec", "recording", qvutil::Framework::PLATFORM_ALL);
    // The manager gets the address, so `recorder` has to live until the manager is purged.
    manager->addDelegate(&recorder, "");
    manager->init();
    // Cleared after init, so the list starts empty whatever earlier tests or the startup itself
    // put into it.
    RecordingConnector::calls().clear();
    RecordingConnector::pendingMatch().clear();
    return manager;
}

// While it lives, connectors made by `make` stand in for a backend type, so that a module the
// configuration declares with that type (the game's one module) reaches the test's connector.
class StandInModuleType {
public:
    using Make = std::function<qvinternal::MultiplayerConnector*(const std::string& module)>;

    // Remembers the descriptor registered for the type, if there is one, and then puts its own in
    // that place. `replaced` stays null when the type was not registered before.
    StandInModuleType(const std::string& backendType, Make make) : type(backendType)
    {
        auto& types = qvutil::MultiplayerManager::getModuleTypes();
        const auto found = types.find(type);
        if (found != types.end()) {
            replaced = found->second;
        }
        // The lambda holds its own copy of `make`, because the descriptor is used after this
        // constructor has returned.
        types[type] = std::make_shared<qvutil::MultiplayerManager::Descriptor>(
            type, [make](const std::string& module, const std::string&) { return make(module); });
    }
    ~StandInModuleType()
    {
        auto& types = qvutil::MultiplayerManager::getModuleTypes();
        // With nothing to restore, the entry is erased; assigning the null pointer would leave a
        // type without a descriptor in the map.
        if (replaced != nullptr) {
            types[type] = replaced;
        } else {
            types.erase(type);
        }
    }
    // A copy would restore the type a second time when destroyed, perhaps over a later
    // registration.
    StandInModuleType(const StandInModuleType&) = delete;
    StandInModuleType& operator=(const StandInModuleType&) = delete;

private:
    std::string type;
    std::shared_ptr<qvutil::MultiplayerManager::Descriptor> replaced;
};

// A copy in an array, as the native message handler hands bytes over.
inline char* bytes(const std::string& text)
{
    // Exactly text.size() bytes and no terminator, so the size must travel along. Whoever ends up
    // owning the array frees it with delete[]; that holds for an empty text too.
    char* copy = new char[text.size()];
    std::copy(text.begin(), text.end(), copy);
    return copy;
}

// While it lives nothing can be made in the folder, as in a folder of a share mounted read-only:
// it is read-only, and immutable for root, whom permissions do not stop. `refuses` tells whether
// the file system let it be made so.
class FolderRefusingWrites {
public:
    // `folder` must end with a slash, because refuses() appends the probe name directly: "dir/"
    // gives "dir/probe", but "dir" would give "dirprobe" beside the folder.
    explicit FolderRefusingWrites(const std::string& folder) : path(folder)
    {
        ::chmod(path.c_str(), 0555);
        // The mode is changed before the flag is set, since an immutable folder no longer accepts
        // chmod.
        if (::geteuid() == 0) {
            setImmutable(true);
        }
    }
    ~FolderRefusingWrites() { release(); }
    FolderRefusingWrites(const FolderRefusingWrites&) = delete;
    FolderRefusingWrites& operator=(const FolderRefusingWrites&) = delete;

    // Tries to create a file for real, as neither chmod nor the flag reports a failure. A file
    // that does get created is removed again, and the caller learns that the folder is still
    // writable.
    bool refuses() const
    {
        const std::string probe = path + "probe";
        // O_EXCL makes the open fail on an existing file, so the unlink below removes only a file
        // made here.
        const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0) {
            return true;
        }
        ::close(descriptor);
        ::unlink(probe.c_str());
        return false;
    }

    // May be called before the destructor, which then repeats it without further effect. The
    // immutable flag goes first, because chmod would fail while it is set. The folder ends with
    // mode 0700, whatever it had before.
    void release()
    {
        if (::geteuid() == 0) {
            setImmutable(false);
        }
        ::chmod(path.c_str(), 0700);
    }

private:
    void setImmutable(bool immutable) const
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The current flags are read first so that only the immutable bit changes. On a file
        // system without these flags the call fails and the folder stays as it is, which refuses()
        // then shows.
        if (descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }

    std::string path;
};

}  // namespace qvtest
