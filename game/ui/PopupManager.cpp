/*
 * Turns a text key into a ScriptPopup or a Subtitle whose text has its parameters filled in.
 * Callers collect parameters first, then one of the create functions passes the key through
 * takeText, which adds the player's name and rank, resolves the text and empties the shared
 * parameter set. Parameters therefore serve one text only and must be added again for the next.
 */
#include "game/ui/PopupManager.h"

#include "framework/core/Language.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/script/ScriptPopup.h"

namespace ashvale {

void PopupManager::preparePopupText()
{
    textParameters.clear();
}

void PopupManager::addTextParameter(const std::string& name, const std::string& value)
{
    textParameters.emplace(name, value);
}

void PopupManager::addDefaultParameter()
{
    // The defaults stand when there is no profile yet.
    std::string name = qvutil::Language::getString("T_PLAYERNAME_DEFAULT");
    std::string rank = qvutil::Language::getString("T_RANK_0");
    if (PlayerProfile* profile = PlayerProfile::sharedInstance()) {
        name = profile->getName();
        // The rank number completes the key, so rank 3 looks up T_RANK_3.
        rank = qvutil::Language::getString("T_RANK_" + std::to_string(Utility::getRank(profile->getXp())));
    }
    addTextParameter("PLAYERNAME", name);
    addTextParameter("PLAYERRANK", rank);
}

std::string PopupManager::takeText(const std::string& textKey)
{
    addDefaultParameter();
    std::string text = qvutil::Language::getStringWithParams(textKey, textParameters);
    // Cleared here too, so that leftovers don't reach a later text whose caller skipped
    // preparePopupText.
    textParameters.clear();
    return text;
}

ScriptPopup* PopupManager::createPopup(const std::string& textKey, kite::KTObject* target,
                                       kite::SEL_CallFunc okCallback, kite::SEL_CallFunc cancelCallback,
                                       const std::string& acceptFunction, const std::string& cancelFunction)
{
    return ScriptPopup::createWithText(takeText(textKey), target, okCallback, cancelCallback, acceptFunction,
                                       cancelFunction);
}

Subtitle* PopupManager::createSubtitle(const std::string& textKey, SubtitleType type)
{
    return Subtitle::createWithText(takeText(textKey), type, true, 9.0f, true, 0.0f);
}

} // namespace ashvale
