#ifndef OSTREVIA_FILESETREPLACEMENT_H
#define OSTREVIA_FILESETREPLACEMENT_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ostrevia {

// Replaces some files of one folder and removes others, all or nothing across a crash at any
// point. Each new file is first written whole beside its target, as "<name>.incoming"; then the
// journal, naming every file to replace and to remove, is written under a temporary name and
// renamed into place: that rename is the commit. Only then are the staged files renamed over
// their targets and the others removed, and the journal goes last. At start, `recover` finishes a
// replacement that a crash cut short after its commit, or sweeps the staged files of one that
// never committed, so the folder holds either all the old files or all the new ones. Other files
// of the folder are never touched. One replacement a folder at a time.
class FileSetReplacement
{
public:
    static constexpr const char* kJournal = "replacement.journal";
    static constexpr const char* kStagedSuffix = ".incoming";
    // More than any set of saves; a longer journal is no journal of ours.
    static constexpr size_t kMaxJournalSize = 64 * 1024;

    // What has just been done; a test stops the process there to see what a crash leaves.
    enum class Step { STAGED, COMMITTED, REPLACED, REMOVED, DONE };
    using StepHook = std::function<void(Step step, const std::string& name)>;
    static void setStepHook(StepHook hook);

    // `folder` ends with a slash.
    explicit FileSetReplacement(std::string folder);
    // Discards what was staged and not committed.
    ~FileSetReplacement();
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    // Whether `name` may name a file of the folder: one plain name, no path.
    static bool isPlainName(const std::string& name);

    // Writes the new file `name` beside its target now; false, logged, for a name that is not a
    // plain one or a file that could not be written.
    bool stage(const std::string& name, const void* data, size_t size);
    // Removes `name` with the commit.
    void remove(const std::string& name);
    // Writes the journal, replaces and removes the files and ends the journal. False, logged, when
    // the journal could not be written (nothing changed and the staged files are gone) or a file
    // could not be put in place after the commit (it keeps its old contents).
    bool commit();

    // At start: finishes a committed replacement or sweeps the staged files of one that did not
    // commit; no staged file is left either way. A journal that is not one of ours is refused, logged, and goes with the staged
    // files. False when something could not be finished.
    static bool recover(const std::string& folder);

    // The journal's text for these changes, and the changes of a journal's text; false, logged
    // with `source`, for a text that is not a whole journal.
    static std::string journalText(const std::vector<std::string>& replaced, const std::vector<std::string>& removed);
    static bool readJournal(const std::string& text, const std::string& source, std::vector<std::string>& replaced,
                            std::vector<std::string>& removed);

private:
    // Renames the staged files over their targets, removes the others and then the journal.
    static bool apply(const std::string& folder, const std::vector<std::string>& replaced,
                      const std::vector<std::string>& removed);
    static void step(Step done, const std::string& name);

    std::string folder;
    std::vector<std::string> staged;
    std::vector<std::string> removed;
    bool committed = false;
};

} // namespace ostrevia

#endif
