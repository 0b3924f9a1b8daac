/*
 * Fills in the information dialog's title, buttons, policy address and message before the wrapped
 * connector is created. Three defaults are texts looked up by language and the address is a
 * constant, while the message comes from the framework and can depend on the module's custom text,
 * so it is handled apart from the others.
 */
#include "framework/services/dialog/InfoDialogConnector.h"

#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/Locale.h"
#include "framework/services/dialog/DialogManager.h"

namespace qvinternal {

const std::string InfoDialogConnector::BACKEND_KEY_ENABLE_DEBUG_LOGS = "info.debug.logs";
const std::string InfoDialogConnector::BACKEND_KEY_TITLE = "info.title";
const std::string InfoDialogConnector::BACKEND_KEY_MESSAGE = "info.message";
const std::string InfoDialogConnector::BACKEND_KEY_BACK_BUTTON = "info.back.button";
const std::string InfoDialogConnector::BACKEND_KEY_POLICY_BUTTON = "info.policy.button";
const std::string InfoDialogConnector::BACKEND_KEY_POLICY_URL = "info.policy.url";
const std::string InfoDialogConnector::BACKEND_KEY_CUSOM_TEXT = "info.custom.text";
const std::string InfoDialogConnector::BACKEND_KEY_USE_PAGE = "info.use.page";

// One set serves every module of this type; the strings start empty, so generateDefaultValues()
// must run before they are read.
std::string InfoDialogConnector::defaultTitle;
std::string InfoDialogConnector::defaultBackButton;
std::string InfoDialogConnector::defaultPolicyButton;
std::string InfoDialogConnector::defaultPolicyUrl;

InfoDialogConnector::InfoDialogConnector(const std::string& moduleIdentifier, const std::string& backendType,
                                         DialogConnector* connector)
    : DialogDecorator(moduleIdentifier, backendType, connector)
{
}

void InfoDialogConnector::generateDefaultValues()
{
    // Made at every build of the manager, so that a rebuild after a change of language speaks it.
    defaultTitle = qvutil::Language::getString("T_INFO_HEADER");
    defaultBackButton = qvutil::Language::getString("T_INFO_OK");
    defaultPolicyButton = qvutil::Language::getString("T_INFO_PRIVACY_POLICY");
    defaultPolicyUrl = kPolicyPage;
}

void InfoDialogConnector::updateBackendData()
{
    generateDefaultValues();
    // The stores below do not change this copy, so the message too is decided on what was set
    // before this call.
    const BackendData copy = qvutil::DialogManager::sharedInstance()->getBackendData(moduleIdentifier);
    fillMissing(copy, {{BACKEND_KEY_TITLE, defaultTitle},
                       {BACKEND_KEY_BACK_BUTTON, defaultBackButton},
                       {BACKEND_KEY_POLICY_BUTTON, defaultPolicyButton},
                       {BACKEND_KEY_POLICY_URL, defaultPolicyUrl}});
    if (copy.count(BACKEND_KEY_MESSAGE) == 0) {
        auto custom = copy.find(BACKEND_KEY_CUSOM_TEXT);
        // A custom text "Hello" is passed on as "Hello", a missing one as an empty string. When
        // the message itself is set, the custom text is not read here.
        store(BACKEND_KEY_MESSAGE, qvutil::Framework::getDefaultInfoText(custom != copy.end() ? custom->second : ""));
    }
}

}  // namespace qvinternal
