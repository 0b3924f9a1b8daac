/*
 * Gives a module that shows nothing the same operations as a real one: requests and checks both
 * answer false, and button presses sent from code are dropped.
 */
#include "framework/services/dialog/DialogBackendDummy.h"

#include "framework/services/dialog/DialogManager.h"

namespace qvinternal {

DialogBackendDummy::DialogBackendDummy(const std::string& moduleIdentifier)
    : DialogConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

bool DialogBackendDummy::requestDialog(qvutil::DialogRequestType /*type*/)
{
    return false;
}

bool DialogBackendDummy::checkShowDialog(qvutil::DialogRequestType /*type*/)
{
    return false;
}

void DialogBackendDummy::sendDialogButtonPressed(int /*button*/) {}

}  // namespace qvinternal
