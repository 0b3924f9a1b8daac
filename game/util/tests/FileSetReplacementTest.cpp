/*
 * Runs FileSetReplacement against a real temporary folder: staging and committing, recovery from
 * what a crash leaves behind, and the parsing of the journal. The fixture fills the folder with
 * the files of oldSet, and the tests compare the whole folder with oldSet or newSet, so a leftover
 * staged file or journal fails a test just as wrong text does. The recovery test never commits
 * anything itself; it plants staged files and journals by hand and then calls recover.
 */
#include "game/util/FileSetReplacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ostrevia::FileSetReplacement;

namespace {

namespace fs = std::filesystem;

// A folder of saves among other files, with a file outside it that nothing may touch.
class FileSetReplacementTest : public ::testing::Test
{
protected:
    // The files written here must match oldSet name by name and text by text, because the tests
    // take oldSet as the starting state.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "replacement-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real path afterwards.
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        root = pattern;
        // The trailing slash matters: put and the tests append file names directly to folder.
        folder = root + "/saves/";
        fs::create_directory(folder);
        put("a.sav", "old a");
        put("b.sav", "old b");
        put("gone.sav", "old gone");
        put("notes.txt", "not a save");
        std::ofstream(root + "/outside") << "kept";
    }
    void TearDown() override { fs::remove_all(root); }

    void put(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the caller goes on. An existing file of that name is overwritten.
        std::ofstream(folder + name, std::ios::binary | std::ios::trunc) << text;
    }
    // Every file of the folder with its text.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Opening a link reads its target, so a link left in the folder shows up as an extra
            // entry and breaks the comparison.
            found[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return found;
    }

    std::string root;
    std::string folder;
    const std::map<std::string, std::string> oldSet{
        {"a.sav", "old a"}, {"b.sav", "old b"}, {"gone.sav", "old gone"}, {"notes.txt", "not a save"}};
    // Against oldSet, a.sav and b.sav have new text, c.sav is added, gone.sav is missing and
    // notes.txt is unchanged.
    const std::map<std::string, std::string> newSet{
        {"a.sav", "new a"}, {"b.sav", "new b"}, {"c.sav", "new c"}, {"notes.txt", "not a save"}};
};

TEST_F(FileSetReplacementTest, ACommitReplacesAndRemovesAndAnUncommittedOneChangesNothing)
{
    {
        // Leaving this scope destroys the object without a commit, which has to take the staged
        // copy of a.sav with it.
        FileSetReplacement dropped(folder);
        ASSERT_TRUE(dropped.stage("a.sav", "new a", 5));
        // A name that leads out of the folder is refused, and so is the journal's own name on the
        // next line; neither refusal may disturb the file already staged.
        EXPECT_FALSE(dropped.stage("../outside", "x", 1));
        EXPECT_FALSE(dropped.stage(FileSetReplacement::kJournal, "x", 1));
    }
    EXPECT_EQ(oldSet, files()) << "what was staged and never committed goes";

    FileSetReplacement replacement(folder);
    for (const char* name : {"a.sav", "b.sav", "c.sav"}) {
        // The first letter of the name completes the text, so "a.sav" gets "new a", as newSet
        // expects.
        const std::string text = std::string("new ") + name[0];
        ASSERT_TRUE(replacement.stage(name, text.data(), text.size()));
    }
    replacement.remove("gone.sav");
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(newSet, files());
}

// At start, a replacement cut short after its commit is finished, one cut short before it is
// undone; a journal that is not ours changes nothing it names. Files that are not the
// replacement's stay as they are, and so does everything outside the folder.
TEST_F(FileSetReplacementTest, RecoveryFinishesACommittedReplacementAndUndoesAnyOther)
{
    // This journal takes the folder from oldSet to newSet: three files to put in place, of which
    // c.sav has no older version, and one to remove.
    const std::string journal = FileSetReplacement::journalText({"a.sav", "b.sav", "c.sav"}, {"gone.sav"});
    const struct {
        const char* name;
        // What the crash left beside the old files.
        std::map<std::string, std::string> left;
        // When set, a link to the outside file stands where the journal would be; recover must
        // refuse it rather than read through it.
        bool plantedLink;
        const std::map<std::string, std::string>& expected;
        // The result recover must return. Undoing an uncommitted replacement counts as success;
        // false is for a journal that is refused, and even then the staged files are cleared away,
        // as the folder must equal oldSet.
        bool recovered;
    } cases[] = {
        {"staged, not committed", {{"a.sav.incoming", "new a"}, {"b.sav.incoming", "new b"}}, false, oldSet, true},
        {"committed",
         {{"a.sav.incoming", "new a"}, {"b.sav.incoming", "new b"}, {"c.sav.incoming", "new c"},
          {FileSetReplacement::kJournal, journal}},
         false, newSet, true},
        {"committed, two files in place",
         {{"a.sav", "new a"}, {"b.sav", "new b"}, {"c.sav.incoming", "new c"}, {FileSetReplacement::kJournal, journal}},
         false, newSet, true},
        {"committed, all in place", {{"a.sav", "new a"}, {"b.sav", "new b"}, {"c.sav", "new c"},
                                     {FileSetReplacement::kJournal, journal}},
         false, newSet, true},
        {"committed, beside a file staged by no replacement",
         {{"a.sav", "new a"}, {"b.sav", "new b"}, {"c.sav.incoming", "new c"}, {"stray.sav.incoming", "stray"},
          {FileSetReplacement::kJournal, journal}},
         false, newSet, true},
        {"a journal naming a file outside",
         {{"a.sav.incoming", "new a"}, {FileSetReplacement::kJournal, "replacement 1\nremove ../outside\n"}}, false,
         oldSet, false},
        {"a journal cut short", {{"a.sav.incoming", "new a"}, {FileSetReplacement::kJournal, journal.substr(0, 30)}},
         false, oldSet, false},
        {"a link planted as the journal", {{"a.sav.incoming", "new a"}}, true, oldSet, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : c.left) {
            // An entry such as a.sav with "new a" overwrites the old file, which imitates a crash
            // after that file had already been moved into place.
            put(entry.first, entry.second);
        }
        if (c.plantedLink) {
            fs::create_symlink(root + "/outside", folder + FileSetReplacement::kJournal);
        }
        EXPECT_EQ(c.recovered, FileSetReplacement::recover(folder));
        EXPECT_EQ(c.expected, files());
        // Checked after each case, because both the journal naming ../outside and the planted link
        // point at this file.
        std::ifstream outside(root + "/outside");
        EXPECT_EQ("kept", std::string(std::istreambuf_iterator<char>(outside), std::istreambuf_iterator<char>()));
        // Emptying the folder and writing oldSet again gives each case the same start. The loop
        // walks a copy of the listing, so removing files does not disturb it.
        for (const auto& entry : files()) {
            fs::remove(folder + entry.first);
        }
        for (const auto& entry : oldSet) {
            put(entry.first, entry.second);
        }
    }
}

TEST_F(FileSetReplacementTest, AJournalIsReadOnlyWholeAndNamingPlainFilesOnce)
{
    // Kept as an array so that sizeof counts the zero byte inside the name; a string built from
    // the bare pointer would end after "replace a". The size less one drops the closing zero.
    static const char kZeroByte[] = "replacement 1\nreplace a\0.sav\n";
    std::vector<std::string> replaced;
    std::vector<std::string> removed;
    // What journalText writes must come back from readJournal as the same two lists in the same
    // order.
    ASSERT_TRUE(FileSetReplacement::readJournal(FileSetReplacement::journalText({"a.sav", "b.sav"}, {"c.sav"}), "test",
                                                replaced, removed));
    EXPECT_EQ((std::vector<std::string>{"a.sav", "b.sav"}), replaced);
    EXPECT_EQ((std::vector<std::string>{"c.sav"}), removed);
    const struct {
        const char* name;
        // Each text breaks one rule. The cut one lacks only its final newline, the repeated name
        // appears once under replace and once under remove, and the last one exceeds
        // kMaxJournalSize by the 14 bytes of its first line.
        std::string text;
    } refused[] = {
        {"empty", ""},
        {"another version", "replacement 2\nreplace a.sav\n"},
        {"cut short", "replacement 1\nreplace a.sav"},
        {"an unknown line", "replacement 1\nrename a.sav\n"},
        {"an empty name", "replacement 1\nreplace \n"},
        {"a path", "replacement 1\nreplace sub/a.sav\n"},
        {"the parent folder", "replacement 1\nremove ..\n"},
        {"a name twice", "replacement 1\nreplace a.sav\nremove a.sav\n"},
        {"a staged name", "replacement 1\nremove a.sav.incoming\n"},
        {"the journal itself", std::string("replacement 1\nremove ") + FileSetReplacement::kJournal + "\n"},
        {"a zero byte", std::string(kZeroByte, sizeof(kZeroByte) - 1)},
        {"too long", "replacement 1\n" + std::string(FileSetReplacement::kMaxJournalSize, '\n')},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(FileSetReplacement::readJournal(r.text, "test", replaced, removed));
        // The lists still hold the names of the accepted journal when the first refused text is
        // read, so this also requires readJournal to clear them on failure.
        EXPECT_TRUE(replaced.empty() && removed.empty());
    }
}

} // namespace
