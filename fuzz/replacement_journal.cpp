// The journal of a replacement of saves, read at start from the writable folder: the input is the
// journal of a private folder holding one old file and one staged file, and the start's recovery
// runs on it. Whatever the journal says, nothing outside the folder is touched and every name it
// yields is a plain file name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/util/FileSetReplacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrevia::FileSetReplacement;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> replaced;
    std::vector<std::string> removed;
    if (FileSetReplacement::readJournal(text, "fuzz", replaced, removed)) {
        for (const std::vector<std::string>* names : {&replaced, &removed}) {
            for (const std::string& name : *names) {
                if (!FileSetReplacement::isPlainName(name)) {
                    __builtin_trap();
                }
            }
        }
    }
    const std::filesystem::path folder = fuzzsupport::folder() / "writable";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "level3-0.sav") << "old";
    std::ofstream(folder / "level3-0.sav.incoming") << "new";
    std::ofstream(fuzzsupport::folder() / "outside") << "kept";
    fuzzsupport::writeFile("writable/" + std::string(FileSetReplacement::kJournal), data, size);
    FileSetReplacement::recover(folder.string() + "/");
    if (!std::filesystem::exists(fuzzsupport::folder() / "outside") ||
        std::filesystem::exists(folder / FileSetReplacement::kJournal) ||
        std::filesystem::exists(folder / "level3-0.sav.incoming")) {
        __builtin_trap();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
