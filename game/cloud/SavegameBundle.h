#ifndef ASHVALE_CLOUD_SAVEGAMEBUNDLE_H
#define ASHVALE_CLOUD_SAVEGAMEBUNDLE_H

#include "game/cloud/CloudSavegameData.h"

#include <string>
#include <vector>

namespace qvutil {
class KTData;
} // namespace qvutil

namespace ashvale {

// The player's progress as one byte block for the cloud: the slot-0 save of every campaign level
// and the profile "user.sav". Written as "#head", then a CloudDataContainer; an older record chain
// ("next" records) is still read. A bundle comes from another device, so it is checked whole
// before any local file changes.
class SavegameBundle
{
public:
    static const char* const PROFILE_FILE;

    // A new buffer of the bundle, autoreleased with one further reference the caller owns. The
    // description travels beside the bundle and does not change it.
    static qvutil::KTData* packAllSavegames(const std::string& description);
    // Replaces the saves with the files of the bundle and removes the local level saves it lacks,
    // all or nothing (ostrevia::FileSetReplacement: a crash at any point leaves this device's
    // saves or the cloud's), then reloads and saves the profile when the bundle holds one. False,
    // logged, when the bundle is refused or a file could not be written (no save changed), or a
    // save could not be put in place after the commit (that save keeps its old contents).
    static bool downloadSavegame(qvutil::KTData* data);
    // Writes one file of the writable folder; the profile is then reloaded from it and saved.
    // False for a name that is no save of the bundle, or when writing or reloading failed.
    static bool unpackSavegame(const char* data, int size, const std::string& name, bool isProfile);

    // Whether the bundle holds exactly the saves of this device, byte for byte: the same profile
    // and the same level saves, none more or fewer. False for a bundle that cannot be read.
    static bool matchesLocalSaves(const char* bytes, size_t size);

    // "user.sav" or "level<digits>-0.sav", the only files a bundle may hold.
    static bool isBundleFileName(const std::string& name);
    // The files of a bundle, checked whole and nothing written: false, logged, when it is too
    // short, of neither format, cut short, names a file it may not hold or one twice, or holds a
    // damaged profile or a level save that cannot be continued. An empty profile (packed on a device that had none) is left out.
    static bool readBundle(const char* bytes, size_t size, std::vector<CloudSavegameData>& files);

    // Whether a level save of a bundle can be continued: the save is read whole as the game would
    // load it and must be of the level its name gives. Tests of the container put a stand-in
    // here; null restores this one.
    using SaveCheck = bool (*)(const std::string& name, const std::string& bytes);
    static void setSaveCheck(SaveCheck check);
    static bool checkLevelSave(const std::string& name, const std::string& bytes);

private:
    static bool readCurrent(const char* bytes, size_t size, std::vector<CloudSavegameData>& files);
    static bool readLegacy(const char* bytes, size_t size, std::vector<CloudSavegameData>& files);
    static bool checkFiles(const std::vector<CloudSavegameData>& files);
    static bool reloadProfile();

    static SaveCheck saveCheck;
};

} // namespace ashvale

#endif
