/*
 * Swaps a group of files in one folder so that a process killed midway can pick the work up again.
 * `stage` writes new contents beside the targets, `remove` only notes names, and `commit` writes a
 * journal of both lists before handing them to `apply`, which renames and unlinks. `recover`
 * parses a journal left behind and runs the same `apply`, so the steps there must tolerate being
 * repeated. The destructor and `sweepStaged` clear away staged files that no journal stands for.
 */
#include "game/util/FileSetReplacement.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "game/util/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ostrevia {

namespace {

// Compared as a whole line by `readJournal`. If the layout of the journal changes, this text must
// change with it, or old journals would be read by the new rules.
const char* const kJournalHead = "replacement 1";
// The space at the end belongs to the word: the name starts right after it and runs to the end of
// the line, so a name may itself contain spaces.
const char* const kReplaceWord = "replace ";
const char* const kRemoveWord = "remove ";

// One hook for the whole process, shared by every replacement. Being static inside a function, it
// is built on first use, so it exists however early it is set.
FileSetReplacement::StepHook& stepHook()
{
    static FileSetReplacement::StepHook hook;
    return hook;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

enum class JournalRead { OK, MISSING, REFUSED };

// The journal as a regular file of the folder within its size: nothing planted under its name is
// followed or read long.
JournalRead readJournalFile(const std::string& path, std::string& text)
{
    // O_NOFOLLOW makes a symbolic link fail to open, which ends as REFUSED, and O_NONBLOCK keeps
    // the open from hanging when the name belongs to a FIFO without a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // No journal is the normal case at start and is kept apart from an unreadable one:
        // `recover` reports success for the first and failure for the second.
        if (errno == ENOENT) {
            return JournalRead::MISSING;
        }
        qvutil::logError("Replacement journal " + path + " cannot be read: " + std::strerror(errno));
        return JournalRead::REFUSED;
    }
    struct stat info {};
    // Checked on the open descriptor, not on the path, so the file measured is the file read. The
    // size limit comes before the resize, which bounds the memory taken.
    bool good = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<size_t>(info.st_size) <= FileSetReplacement::kMaxJournalSize;
    if (good) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // A read may deliver fewer bytes than asked for or be interrupted by a signal, so it goes
        // on until the measured size is filled. Meeting the end early leaves `done` short, and the
        // journal is refused.
        while (done < text.size()) {
            const ssize_t step = ::read(descriptor, &text[done], text.size() - done);
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step <= 0) {
                break;
            }
            done += static_cast<size_t>(step);
        }
        good = done == text.size();
    }
    ::close(descriptor);
    if (!good) {
        qvutil::logError("Replacement journal " + path + " is no regular file of at most " +
                         std::to_string(FileSetReplacement::kMaxJournalSize) + " bytes");
        return JournalRead::REFUSED;
    }
    return JournalRead::OK;
}

// Removes every staged file of the folder: what a replacement that never committed left.
void sweepStaged(const std::string& folder)
{
    for (const std::string& path : FileUtils::listFiles(folder)) {
        if (endsWith(path, FileSetReplacement::kStagedSuffix) && ::unlink(path.c_str()) == 0) {
            qvutil::logWarning("Removed " + path + ", staged by a replacement that never committed");
        }
    }
}

} // namespace

void FileSetReplacement::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

// Called after the work it names has been done. The test is needed because calling an empty
// std::function throws.
void FileSetReplacement::step(Step done, const std::string& name)
{
    if (stepHook()) {
        stepHook()(done, name);
    }
}

FileSetReplacement::FileSetReplacement(std::string folder) : folder(std::move(folder)) {}

// After a commit the staged files belong to the journal, which may still need them, so they are
// left alone. Without one, including when `commit` refused or could not write the journal, they
// are deleted here.
FileSetReplacement::~FileSetReplacement()
{
    if (!committed) {
        for (const std::string& name : staged) {
            std::remove((folder + name + kStagedSuffix).c_str());
        }
    }
}

// The length 4 is given because the set ends in a NUL, which a plain C string would drop. Line
// breaks are barred since the journal holds one name a line. The journal's own name and staged
// names are barred so that a replacement cannot overwrite its own working files: "a.sav" passes,
// "a.sav.incoming" and "x/a.sav" do not.
bool FileSetReplacement::isPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\n\r\0", 4)) == std::string::npos && name != kJournal &&
           !endsWith(name, kStagedSuffix);
}

bool FileSetReplacement::stage(const std::string& name, const void* data, size_t size)
{
    if (!isPlainName(name)) {
        qvutil::logError("Replacement: refused to stage the file " + name);
        return false;
    }
    if (!kite::KTFileUtils::writeFileAtomically(folder + name + kStagedSuffix, data, size)) {
        qvutil::logError("Replacement: the new " + name + " could not be written");
        return false;
    }
    // Staging a name again overwrites its staged file but lists it once, as `readJournal` refuses
    // a journal that names a file twice.
    if (std::find(staged.begin(), staged.end(), name) == staged.end()) {
        staged.push_back(name);
    }
    step(Step::STAGED, name);
    return true;
}

// Nothing is checked or deleted yet; a bad name comes to light in `commit`.
void FileSetReplacement::remove(const std::string& name)
{
    if (std::find(removed.begin(), removed.end(), name) == removed.end()) {
        removed.push_back(name);
    }
}

bool FileSetReplacement::commit()
{
    // Runs before the journal exists, so a refusal changes no target. A name both staged and
    // removed is refused because the journal could not be read back with it in both lists.
    for (const std::string& name : removed) {
        if (!isPlainName(name) || std::find(staged.begin(), staged.end(), name) != staged.end()) {
            qvutil::logError("Replacement: refused to remove the file " + name);
            return false;
        }
    }
    const std::string journal = journalText(staged, removed);
    if (!kite::KTFileUtils::writeFileAtomically(folder + kJournal, journal.data(), journal.size())) {
        qvutil::logError("Replacement: the journal could not be written; no file changed");
        return false;
    }
    // Set before `apply`, so that the destructor no longer deletes staged files the journal
    // promises to put in place, even if `apply` fails.
    committed = true;
    step(Step::COMMITTED, std::string());
    return apply(folder, staged, removed);
}

// Serves both a fresh commit and a replay after a crash. One failed file does not stop the others:
// the rest is still carried out and the result turns false.
bool FileSetReplacement::apply(const std::string& folder, const std::vector<std::string>& replaced,
                               const std::vector<std::string>& removed)
{
    bool whole = true;
    for (const std::string& name : replaced) {
        const std::string source = folder + name + kStagedSuffix;
        // A staged file that is gone was put in place before a crash.
        if (std::rename(source.c_str(), (folder + name).c_str()) != 0 && errno != ENOENT) {
            qvutil::logError("Replacement: the new " + name + " could not replace the old: " + std::strerror(errno));
            // The replacement of this file is given up: the target keeps its old contents, and no
            // staged copy outlives the journal.
            std::remove(source.c_str());
            whole = false;
        }
        step(Step::REPLACED, name);
    }
    for (const std::string& name : removed) {
        // A file that is already gone counts as removed, which is what a replay meets when the
        // crash came after this unlink.
        if (::unlink((folder + name).c_str()) != 0 && errno != ENOENT) {
            qvutil::logError("Replacement: " + name + " could not be removed: " + std::strerror(errno));
            whole = false;
        }
        step(Step::REMOVED, name);
    }
    // The renames reach the disk before the journal that would finish them goes.
    kite::KTFileUtils::syncFolderOf(folder + kJournal);
    if (::unlink((folder + kJournal).c_str()) != 0) {
        qvutil::logError("Replacement: the journal of " + folder + " could not be removed");
        return false;
    }
    // Syncs again for the removal of the journal itself. Were it to reappear after a crash, a
    // replay would delete files created since under the removed names.
    kite::KTFileUtils::syncFolderOf(folder + kJournal);
    step(Step::DONE, std::string());
    return whole;
}

bool FileSetReplacement::recover(const std::string& folder)
{
    const std::string path = folder + kJournal;
    std::string text;
    const JournalRead read = readJournalFile(path, text);
    if (read == JournalRead::MISSING) {
        sweepStaged(folder);
        return true;
    }
    std::vector<std::string> replaced;
    std::vector<std::string> removed;
    if (read == JournalRead::OK && readJournal(text, path, replaced, removed)) {
        qvutil::logWarning("Replacement of " + std::to_string(replaced.size()) + " files in " + folder +
                           " was cut short after its commit; it is finished now");
        // `apply` has to run before the sweep, which would otherwise delete the very files waiting
        // to be renamed.
        const bool finished = apply(folder, replaced, removed);
        // A staged file the journal does not name belongs to no replacement.
        sweepStaged(folder);
        return finished;
    }
    // Not written by us: whatever it names stays as it is.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        qvutil::logError("Replacement journal " + path + " cannot be removed");
    }
    sweepStaged(folder);
    return false;
}

// Replacing "a.sav" and removing "b.sav" gives three lines: "replacement 1", "replace a.sav" and
// "remove b.sav", each ended by a line feed.
std::string FileSetReplacement::journalText(const std::vector<std::string>& replaced,
                                            const std::vector<std::string>& removed)
{
    std::string text = std::string(kJournalHead) + "\n";
    for (const std::string& name : replaced) {
        text += kReplaceWord + name + "\n";
    }
    for (const std::string& name : removed) {
        text += kRemoveWord + name + "\n";
    }
    return text;
}

bool FileSetReplacement::readJournal(const std::string& text, const std::string& source,
                                     std::vector<std::string>& replaced, std::vector<std::string>& removed)
{
    replaced.clear();
    removed.clear();
    // Empties both lists on the way out, so a caller never receives the first half of a refused
    // journal.
    const auto refuse = [&](const std::string& reason) {
        qvutil::logError("Replacement journal " + source + " refused: " + reason);
        replaced.clear();
        removed.clear();
        return false;
    };
    if (text.size() > kMaxJournalSize) {
        return refuse("too long");
    }
    // Without its final line feed the last name may be cut, and "a.sa" could pass as a name in
    // place of "a.sav".
    if (text.empty() || text.back() != '\n') {
        return refuse("cut short");
    }
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kJournalHead) {
        return refuse("not a journal of this version");
    }
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        std::vector<std::string>* list = nullptr;
        std::string name;
        // For "replace a.sav" the first 8 characters match and the name is "a.sav". A line shorter
        // than the word simply compares unequal.
        if (line.compare(0, std::strlen(kReplaceWord), kReplaceWord) == 0) {
            list = &replaced;
            name = line.substr(std::strlen(kReplaceWord));
        } else if (line.compare(0, std::strlen(kRemoveWord), kRemoveWord) == 0) {
            list = &removed;
            name = line.substr(std::strlen(kRemoveWord));
        } else {
            return refuse("a line is neither a replacement nor a removal");
        }
        if (!isPlainName(name)) {
            return refuse("it names a file outside the folder or of its own");
        }
        // One set covers both lists, so a name that is replaced and also removed is refused like
        // one listed twice.
        if (!names.insert(name).second) {
            return refuse("it names " + name + " twice");
        }
        list->push_back(name);
    }
    return true;
}

} // namespace ostrevia
