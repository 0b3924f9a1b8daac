// Zip archives: opening, indexing under a filter and reading entries.

#include "FuzzSupport.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/ZipFile.h"

// Feeds arbitrary bytes to the zip reader as an archive on disk, looking up and reading entries
// first through a filtered ZipFile, then after changing its filter, and finally through the file
// utilities by path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzsupport::writeFile("input.zip", data, size);
    kite::ZipFile zip(path, "assets/");
    static const char* const names[] = {"assets/a.txt", "assets/b.bin", "assets/", "a.txt"};
    for (const char* name : names) {
        if (zip.fileExists(name)) {
            unsigned long length = 0;
            // The caller owns the returned array; delete[] accepts null, so a failed read needs no
            // check.
            delete[] zip.getFileData(name, &length);
        }
    }
    if (zip.setFilter("")) {
        unsigned long length = 0;
        delete[] zip.getFileData("a.txt", &length);
    }
    unsigned long length = 0;
    unsigned char* entry = kite::KTFileUtils::sharedFileUtils()->getFileDataFromZip(path.c_str(), "assets/a.txt", &length);
    delete[] entry;
    return 0;
}
