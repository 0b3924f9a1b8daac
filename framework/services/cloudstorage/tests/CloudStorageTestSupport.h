/*
 * Shared helpers that turn cloud storage traffic into lines of text which tests compare as lists.
 * recordingManager builds a manager whose connector logs operations, CloudStorageRecorder logs
 * what delegates are told, and RawReceiver logs native callbacks before any manager sees them.
 * runFrame moves queued work along, so a test usually acts, runs a frame where delivery is
 * deferred, and then takes the lines.
 */
#pragma once

#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/NativeMessageReceiverInterface.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageConnector.h"
#include "framework/services/cloudstorage/CloudStorageManager.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

using Strings = std::vector<std::string>;

// One frame as the frame driver runs it: the per-frame queue, then the platform's main queue.
inline void runFrame()
{
    // The order counts: work that the first queue hands to the main queue still runs in this
    // frame, while work going the other way waits for the next one.
    qvutil::Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
}

// Null data reads "null" and empty data reads as an empty text, so tests can tell them apart. The
// size sets the length, so zero bytes are kept.
inline std::string bytes(qvutil::KTData* data)
{
    return data != nullptr ? std::string(data->getData(), data->getSize()) : "null";
}

inline std::string name(qvutil::CloudStorageSnapshot* snapshot)
{
    return snapshot != nullptr ? snapshot->getSnapshotIdentifier() : "null";
}

// Writes every callback as one line: the module, its name and its values.
class CloudStorageRecorder : public qvutil::CloudStorageDelegate {
public:
    using Snapshot = qvutil::CloudStorageSnapshot;

    void onLogin(const std::string& m) override { add(m, "login"); }
    void onLoginFailed(const std::string& m) override { add(m, "loginFailed"); }
    void onLogout(const std::string& m) override { add(m, "logout"); }
    void onReceivedSnapshots(const std::string& m, const std::vector<Snapshot*>& list) override
    {
        // An empty list still gives the line "received", which shows that the delegate was called.
        std::string text = "received";
        for (Snapshot* snapshot : list) {
            text += " " + name(snapshot);
        }
        add(m, text);
    }
    void onFailedToReceiveSnapshots(const std::string& m) override { add(m, "failedToReceive"); }
    // The snapshot must not be null, as its fields are read directly. A created one reads "Rec
    // opened a created [about a|12|fresh]".
    void onSnapshotOpened(const std::string& m, Snapshot* s, bool created) override
    {
        add(m, "opened " + name(s) + (created ? " created" : "") + " [" + s->getDescription() + "|" +
                   std::to_string(s->getPlaytime()) + "|" + bytes(s->getDataObject()) + "]");
    }
    void onFailedToOpenSnapshot(const std::string& m, const std::string& id) override { add(m, "failedToOpen " + id); }
    void onSnapshotOpenConflict(const std::string& m, Snapshot* s) override
    {
        // Needs a snapshot that has conflict data. A version that never came shows as "[|0|null]":
        // no description, playtime 0 and null data.
        qvutil::CloudStorageConflictData* conflict = s->getConflictData();
        add(m, "conflict " + name(s) + " " + conflict->getConflictIdentifier() + " local [" +
                   conflict->getLocalDescription() + "|" + std::to_string(conflict->getLocalPlaytime()) + "|" +
                   bytes(conflict->getLocalData()) + "] remote [" + conflict->getRemoteDescription() + "|" +
                   std::to_string(conflict->getRemotePlaytime()) + "|" + bytes(conflict->getRemoteData()) + "]");
    }
    void onSnapshotSaved(const std::string& m, Snapshot* s) override { add(m, "saved " + name(s)); }
    void onFailedToSaveSnapshot(const std::string& m, const std::string& id) override { add(m, "failedToSave " + id); }
    void onSnapshotDeleted(const std::string& m, Snapshot* s) override { add(m, "deleted " + name(s)); }
    void onFailedToDeleteSnapshot(const std::string& m, const std::string& id) override
    {
        add(m, "failedToDelete " + id);
    }
    void onSnapshotSelected(const std::string& m, Snapshot* s, bool flag) override
    {
        add(m, "selected " + name(s) + (flag ? " 1" : " 0"));
    }
    void onUIClosed(const std::string& m) override { add(m, "uiClosed"); }

    // The lines so far, emptied.
    Strings take() { return std::exchange(lines, {}); }

private:
    // The module goes in front of every line, so an event sent for the wrong module fails the
    // comparison.
    void add(const std::string& module, const std::string& line) { lines.push_back(module + " " + line); }

    Strings lines;
};

// A connector without a platform half that writes each operation it is asked for as one line.
class RecordingConnector : public qvinternal::CloudStorageConnector {
public:
    // The base class gets default platform data. The overrides below write their line without
    // calling it, so these operations never go on to a platform.
    RecordingConnector(const std::string& module, const std::string& type, Strings* calls)
        : CloudStorageConnector(module, type, "", qvinternal::PlatformData()), calls(calls)
    {
    }

    void login() override { calls->push_back("login"); }
    void logout() override { calls->push_back("logout"); }
    bool isCloudStorageAvailable() override { return true; }
    void showSnapshots(const std::string& title, bool add, bool remove) override
    {
        // Each flag has its own space here, "show title 1 0", unlike the "10" of the dispatcher
        // test's backend.
        calls->push_back("show " + title + (add ? " 1" : " 0") + (remove ? " 1" : " 0"));
    }
    void loadSnapshots(bool force) override { calls->push_back(std::string("load ") + (force ? "1" : "0")); }
    void openSnapshot(const std::string& id, bool create) override
    {
        calls->push_back("open " + id + (create ? " 1" : " 0"));
    }
    void takeSnapshot(const std::string& id) override { calls->push_back("take " + id); }
    void saveSnapshot(const std::string& id, const std::string& description, long long playtime,
                      unsigned long size, const char* data) override
    {
        // Exactly size bytes are copied, so the data needs no terminator. A null pointer must come
        // with size 0.
        calls->push_back("save " + id + " " + description + " " + std::to_string(playtime) + " " +
                         std::string(data != nullptr ? data : "", size));
    }
    void deleteSnapshot(const std::string& id) override { calls->push_back("delete " + id); }
    void resolveSnapshotConflict(qvutil::CloudStorageSnapshot* snapshot) override
    {
        // Reads the conflict id directly, so it relies on the manager to forward only snapshots
        // that have conflict data.
        calls->push_back("resolve " + name(snapshot) + " " + snapshot->getConflictData()->getConflictIdentifier());
    }
    void requestCoverImage(qvutil::CloudStorageSnapshot* snapshot) override
    {
        calls->push_back("cover " + name(snapshot));
    }

private:
    // Not owned. The list must live until the manager holding this connector is purged.
    Strings* calls;
};

// Hands the manager a byte block as the native message handler does: a new array it may keep.
inline char* block(const std::string& text)
{
    // Made with new[], so whoever ends up owning it must use delete[]. It has no terminator, so
    // the length has to travel beside it.
    char* copy = new char[text.size()];
    std::copy(text.begin(), text.end(), copy);
    return copy;
}

// Registers the module type "recording" (once) and makes a fresh manager with the module "Rec"
// whose operations land in `calls`.
inline qvutil::CloudStorageManager* recordingManager(Strings* calls)
{
    // The factory is registered only once but must serve every test. It reads this static when it
    // runs, so a new connector writes to the list of the latest call, while connectors already
    // built keep their old one.
    static Strings* sink = nullptr;
    sink = calls;
    static bool registered = false;
    if (!registered) {
        registered = true;
        qvutil::CloudStorageManager::registerModuleType(std::make_shared<qvutil::CloudStorageManager::Descriptor>(
            "recording", [](const std::string& module, const std::string& type) -> qvinternal::CloudStorageConnector* {
                return new RecordingConnector(module, type, sink);
            }));
    }
    // Drops the former instance with its modules, snapshots and delegates, so no test sees what
    // another left behind.
    qvutil::CloudStorageManager::purgeInstance();
    qvutil::CloudStorageManager* manager = qvutil::CloudStorageManager::sharedInstance();
    manager->createModule("Rec", "recording", qvutil::Framework::PLATFORM_ALL);
    // Before init the manager passes no operation on to the connector.
    manager->init();
    return manager;
}

}  // namespace qvtest

namespace qvtest {

// Receives answers as the native message handler hands them out, one line each: the callback id,
// the module, the texts and the bytes in brackets when some came.
class RawReceiver : public qvinternal::NativeMessageReceiverInterface {
public:
    RawReceiver() : receiverId(qvinternal::NativeMessageHandler::registerMessageReceiver(this)) {}
    // Unregisters the id, so the handler keeps no pointer to a destroyed receiver.
    ~RawReceiver() override { qvinternal::NativeMessageHandler::unregisterMessageReceiver(receiverId); }

    // The bytes are copied into the line, so the block is not needed afterwards. Returning false
    // leaves it with the caller to free.
    bool onNativeCallback(int callbackId, const std::string& module, const Strings& args, unsigned long dataLength,
                          char* data) override
    {
        std::string line = std::to_string(callbackId) + " " + module;
        for (const std::string& text : args) {
            line += " " + text;
        }
        // Brackets appear only when a block came, as in "16 M s [p]". Without one the line ends
        // after the texts, "16 M s".
        if (data != nullptr) {
            line += " [" + std::string(data, dataLength) + "]";
        }
        lines.push_back(line);
        return false;
    }

    // Returns the lines so far and leaves the list empty, so the next call shows only what came
    // after this one.
    Strings take() { return std::exchange(lines, {}); }

    // Set once by registration. Tests pass it to the dispatcher's configure so that fired
    // callbacks find this receiver.
    const int receiverId;

private:
    Strings lines;
};

}  // namespace qvtest
