// The old dialog state files "rateme.cfg" and "fb.cfg" in the writable folder, carried over into
// the dialog modules' backend data while the dialog manager starts; both hold the input.
#include "FuzzSupport.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/services/dialog/DialogManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        setenv("XDG_DATA_HOME", fuzzsupport::folder().c_str(), 1);
        setenv("XDG_CACHE_HOME", fuzzsupport::folder().c_str(), 1);
        qvinternal::registerDialogBackends();
        return true;
    }();
    (void)prepared;
    const std::string folder = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    for (const char* name : {"rateme.cfg", "fb.cfg"}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qvutil::DialogManager* manager = qvutil::DialogManager::sharedInstance();
    manager->createModule("Like", "facebooklike", qvutil::Framework::PLATFORM_ALL);
    manager->init();
    fuzzsupport::keep(manager->getBackendData("RateMe").size() + manager->getBackendData("Like").size());
    qvutil::DialogManager::purgeInstance();
    fuzzsupport::drainPool();
    return 0;
}
