/*
 * Reads whole files through the engine's shared file utilities and hands over the buffer, which
 * the caller holds until destroyFileData.
 */
#include "framework/core/Compatibility.h"

#include "engine/platform/KTFileUtils.h"

namespace qvutil {

unsigned char* Compatibility::readFileData(const std::string& path, long* size, bool silent)
{
    unsigned long byteCount = 0;
    unsigned char* data = nullptr;
    if (!path.empty()) {
        kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
        // The flag is state of the shared object, so the saved value is put back, not true:
        // notices already off before the call stay off.
        const bool notify = fileUtils->isPopupNotify();
        if (silent) {
            fileUtils->setPopupNotify(false);
        }
        data = fileUtils->getFileData(path.c_str(), "rb", &byteCount);
        if (silent) {
            fileUtils->setPopupNotify(notify);
        }
    }
    if (size != nullptr) {
        *size = data != nullptr ? static_cast<long>(byteCount) : 0;
    }
    return data;
}

void Compatibility::destroyFileData(unsigned char* data)
{
    delete[] data;
}

}  // namespace qvutil
