/*
 * Tests the trigger list itself: deferred removal while the list is locked, and reading sections
 * of saved triggers. Each test fills the shared manager with hand-made records and compares the
 * list with the expected names, where a trailing dash marks a record that is removed but still
 * present. The loading tests write a section to a temporary file, read it back as bytes and pass
 * those to loadTriggers with a version number. Manager, streams and directory last for one test
 * only.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/script/TriggerManager.h"

namespace ashvale {
namespace {

// The six parameters get the fixed values 1 to 6, as these tests look at other fields. The record
// is handed to the manager, which deletes it on removal, so callers must not.
LevelDataTrigger* trigger(int kind, const std::string& function, const std::string& identifier, bool replay = false,
                          bool stop = false)
{
    return new LevelDataTrigger(kind, 1, 2, 3, 4, 5, 6, function, identifier, replay, stop);
}

std::vector<std::string> functions(const TriggerManager* manager)
{
    std::vector<std::string> names;
    for (const LevelDataTrigger* record : manager->getAllTriggers()) {
        names.push_back(record->functionName + (record->removed ? "-" : ""));
    }
    return names;
}

class TriggerManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/ashvale-triggers-XXXXXX";
        root = mkdtemp(pattern);
        // The streams come from create functions and are not released by the tests; this pool
        // holds them until TearDown pops it.
        kite::KTPoolManager::sharedPoolManager()->push();
        manager = TriggerManager::sharedInstance();
    }
    void TearDown() override
    {
        TriggerManager::purgeInstance();
        kite::KTPoolManager::sharedPoolManager()->pop();
        std::filesystem::remove_all(root);
    }

    // The bytes that `write` puts in a file, read back through an input stream.
    DataInputStream* roundTrip(const std::function<void(DataOutputStream*)>& write)
    {
        // The output must be closed before the file is read, or its last bytes might not be there
        // yet. The buffer is a fixture member, so it outlasts this call and stays unchanged until
        // the next round trip. A plain EXPECT is used because a fatal assertion cannot stand in a
        // function that returns a value.
        const std::string path = root + "/section.bin";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        write(out);
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return DataInputStream::createWithData(bytes.data(), bytes.size(), "section.bin");
    }

    std::string root;
    std::vector<unsigned char> bytes;
    TriggerManager* manager = nullptr;
};

TEST_F(TriggerManagerTest, RemovalsUnderANestedLockWaitForTheOutermostUnlock)
{
    manager->addScriptTrigger(trigger(0, "a", "x"));
    manager->addScriptTrigger(trigger(1, "b", "y"));
    manager->addScriptTrigger(trigger(2, "c", "x"));
    manager->lock();
    manager->lock();
    // Both records named x are only marked, and they keep their places. The first unlock brings
    // the depth from 2 to 1 and changes nothing; the second brings it to 0 and deletes them.
    manager->removeTrigger("x");
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"a-", "b", "c-"}));
    manager->unlock();
    EXPECT_TRUE(manager->isLocked());
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"a-", "b", "c-"}));
    manager->unlock();
    EXPECT_FALSE(manager->isLocked());
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"b"}));
    // Unlocked, a removal deletes at once; unknown and empty identifiers do nothing.
    manager->removeTrigger("");
    manager->removeTrigger("nothing");
    manager->removeTrigger("y");
    EXPECT_TRUE(manager->getAllTriggers().empty());
}

TEST_F(TriggerManagerTest, AWalkThatRemovesAndAddsTheSameIdentifierKeepsTheNewTrigger)
{
    manager->addScriptTrigger(new LevelDataTrigger(4, -1, -1, -1, -1, -1, -1, "level", "", false, false));
    manager->addScriptTrigger(trigger(0, "old", "x"));
    manager->lock();
    // A copy of the pointers, so the addition below cannot shift what the walk sees. Entry 1 may
    // still be read after its removal only because the lock puts off the deletion.
    const std::vector<LevelDataTrigger*> walk = manager->getAllTriggers();
    manager->removeTrigger("x");
    manager->addScriptTrigger(trigger(0, "new", "x"));
    EXPECT_TRUE(walk[1]->removed);
    // The sweep has to go by the mark on each record and not by the identifier, or it would take
    // the new trigger named x as well.
    manager->unlock();
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"level", "new"}));

    // Removing all from inside a walk takes the level triggers too, but not those added after it.
    manager->lock();
    manager->removeAllTriggers();
    manager->addScriptTrigger(trigger(5, "later", "z"));
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"level-", "new-", "later"}));
    manager->unlock();
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"later"}));
}

TEST_F(TriggerManagerTest, AVersion8SectionReadsBackTheSameRecordsWithoutTheRemovedMark)
{
    manager->addScriptTrigger(trigger(0, "enter", "x", false, true));
    manager->addScriptTrigger(trigger(15, "attacked", "", true, false));
    // The parameters cover both ends of the int range, the lowest written as a subtraction because
    // 2147483648 does not fit in an int. Kind 99 has to come back unchanged too.
    manager->addScriptTrigger(new LevelDataTrigger(99, -1, 7, -1, 0, 2147483647, -2147483647 - 1, "odd kind", "y",
                                                   true, true));
    manager->lock();
    manager->removeTrigger("y");
    // Saved while the lock is held: the record marked as removed is still in the list and gets
    // written, whereas unlocking first would delete it.
    DataInputStream* in = roundTrip([this](DataOutputStream* out) { manager->saveTriggers(out); });
    manager->unlock();
    // Purging forces the load into a fresh manager. The fixture's own pointer is stale from here
    // on, so the rest uses loaded.
    TriggerManager::purgeInstance();

    TriggerManager* loaded = TriggerManager::sharedInstance();
    ASSERT_TRUE(loaded->loadTriggers(in, 8));
    // The reader has to consume the section to its last byte.
    EXPECT_EQ(in->remaining(), 0);
    const std::vector<LevelDataTrigger*> records = loaded->getAllTriggers();
    ASSERT_EQ(records.size(), 3u);
    const int kinds[] = {0, 15, 99};
    const bool replays[] = {false, true, true};
    const bool stops[] = {true, false, true};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->type, kinds[i]);
        EXPECT_EQ(records[i]->firesDuringReplay, replays[i]);
        EXPECT_EQ(records[i]->stopsUnit, stops[i]);
        EXPECT_FALSE(records[i]->removed);
    }
    EXPECT_EQ(records[1]->functionName, "attacked");
    EXPECT_EQ(records[2]->triggerName, "y");
    EXPECT_EQ(std::vector<int>(records[2]->parameters, records[2]->parameters + 6),
              (std::vector<int>{-1, 7, -1, 0, 2147483647, -2147483647 - 1}));
}

TEST_F(TriggerManagerTest, AVersion1SectionStopsOnlyOnEnterTileAndNeverOnlyInReplays)
{
    // An old record is its kind, six parameters and two strings, with no replay or stop flags. The
    // loader fills those in: stopping is on for kind 0 alone, and replay is off.
    DataInputStream* in = roundTrip([](DataOutputStream* out) {
        out->writeInt32(3);
        for (int kind : {0, 17, 4}) {
            out->writeInt32(kind);
            for (int i = 0; i < 6; ++i) {
                out->writeInt32(-1);
            }
            out->writeSizedString("f" + std::to_string(kind));
            out->writeSizedString("");
        }
        // A marker behind the section. A loader that looked for the newer flags in a version 1
        // record would run past the end and swallow it.
        out->writeInt32(42);
    });
    // Loading replaces the list, so this record must be gone afterwards.
    manager->addScriptTrigger(trigger(1, "replaced", ""));
    ASSERT_TRUE(manager->loadTriggers(in, 1));
    EXPECT_EQ(in->readInt32(), 42);
    EXPECT_EQ(functions(manager), (std::vector<std::string>{"f0", "f17", "f4"}));
    const std::vector<LevelDataTrigger*> records = manager->getAllTriggers();
    EXPECT_TRUE(records[0]->stopsUnit);
    EXPECT_FALSE(records[1]->stopsUnit);
    EXPECT_FALSE(records[2]->stopsUnit);
    for (const LevelDataTrigger* record : records) {
        EXPECT_FALSE(record->firesDuringReplay);
    }
}

TEST_F(TriggerManagerTest, CorruptSectionsFailAndLeaveNoTriggers)
{
    struct Case {
        const char* name;
        std::function<void(DataOutputStream*)> write;
    };
    const std::vector<Case> cases = {
        {"empty", [](DataOutputStream*) {}},
        {"huge count", [](DataOutputStream* out) { out->writeInt32(0x7fffffff); }},
        {"cut record",
         [](DataOutputStream* out) {
             // The kind, six parameters and two zero string lengths use up nine of the ten values,
             // so the data ends inside the record.
             out->writeInt32(1);
             for (int i = 0; i < 10; ++i) {
                 out->writeInt32(0);
             }
         }},
        {"string longer than the file",
         [](DataOutputStream* out) {
             out->writeInt32(1);
             for (int i = 0; i < 7; ++i) {
                 out->writeInt32(0);
             }
             // The string claims 1000 bytes, but only 16 follow.
             out->writeInt32(1000);
             for (int i = 0; i < 4; ++i) {
                 out->writeInt32(0);
             }
         }},
    };
    for (const Case& c : cases) {
        // Gives each case something to lose: a failed load must clear the earlier triggers too,
        // not keep them.
        manager->addScriptTrigger(trigger(1, "before", ""));
        DataInputStream* in = roundTrip(c.write);
        EXPECT_FALSE(manager->loadTriggers(in, 8)) << c.name;
        EXPECT_TRUE(manager->getAllTriggers().empty()) << c.name;
    }
    // A count of 0 or less is an empty section.
    DataInputStream* in = roundTrip([](DataOutputStream* out) { out->writeInt32(-3); });
    EXPECT_TRUE(manager->loadTriggers(in, 8));
    EXPECT_TRUE(manager->getAllTriggers().empty());
}

} // namespace
} // namespace ashvale
