#ifndef ASHVALE_CONTENT_TESTS_CONTENTCHECKER_H
#define ASHVALE_CONTENT_TESTS_CONTENTCHECKER_H

// Checks a built bundle against content/inventory.list, the list of every name the code and the
// data look up. The bundle is loaded the way the game loads it (sheets into the frame cache, the
// data files through LevelData, sounds through the sound system, the string table through
// Language, config.plist as a dictionary); patterns are expanded over their ranges and over the
// names the data files define. Needs a GL context (sheet textures) and the sound engine.

#include <string>
#include <vector>

namespace ashvale {
namespace content {

struct InventoryEntry {
    std::string kind;
    std::string name;
    // "", "not needed", "never reached", "gap: <why>" (a name known to be missing until the
    // work that brings it lands) or, for sprite frames, "group always|game|mission".
    std::string note;
};

struct ContentReport {
    // "kind name: what is wrong", one line per missing or misplaced name.
    std::vector<std::string> missing;
    // Entries marked "not needed" or "never reached": left out on purpose.
    std::vector<std::string> omitted;
    // Missing names the list marks as known gaps, with the mark.
    std::vector<std::string> gaps;
    // "kind name: why", entries that are no bundle content and that no code check covers.
    std::vector<std::string> skipped;

    // The missing lines, one per line, for a failure message.
    std::string missingText() const;
};

class ContentChecker {
public:
    // Reads the tab-separated list; false (logged) when the file cannot be read.
    static bool readInventory(const std::string& path, std::vector<InventoryEntry>& entries);

    // `bundle`: the resources folder; `sources`: the tree whose engine/, framework/, game/ and
    // content/ hold the names that are no bundle content (ids, user-defaults keys, files written).
    ContentChecker(std::string bundle, std::string sources);

    ContentReport check(const std::vector<InventoryEntry>& entries);

private:
    std::string bundle;
    std::string sources;
};

} // namespace content
} // namespace ashvale

#endif
