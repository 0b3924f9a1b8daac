// The downloaded more-games archive: checking its entries and unpacking it into a content folder.

#include "FuzzSupport.h"

#include "framework/services/moregames/platform/MoreGamesArchive.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeFile("ios.zip", data, size);
    const std::filesystem::path content = fuzzsupport::folder() / "mg";
    qvplatform::MoreGamesArchive::unpack(path, content.string() + "/");
    std::error_code ignored;
    std::filesystem::remove_all(content, ignored);
    return 0;
}
