/*
 * Declares four modules and sets a few keys for two of them; InfoDialog's texts stay unset here,
 * so its decorator fills them in.
 */
#include "framework/services/dialog/DialogManager.h"

namespace qvinternal {

void readDialogManagerConfiguration(qvutil::DialogManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("InfoDialog", "info", all);
    manager->setBackendData("InfoDialog", "info.debug.logs", "none", all);
    manager->setBackendData("InfoDialog", "info.disable.policy", "none", all);
    manager->createModule("RateMe", "rateme", all);
    manager->setBackendData("RateMe", "rateme.debug.logs", "none", all);
    // Modules of type "dummy" are skipped when a pool lists them as children.
    manager->createModule("RemoveAds", "dummy", all);
    manager->createModule("DialogPool", "dummy", all);
}

}  // namespace qvinternal
