/*
 * Builds the text of script popups and subtitles from a text key and a map of named parameters,
 * then hands it to the popup or subtitle factory. A caller clears the map, adds its own names and
 * asks for one object. Both ways of building go through takeText, which empties the map, so the
 * next text needs its parameters added anew.
 */
#include "game/script/PopupManager.h"

#include "framework/core/Language.h"
#include "game/core/IPlayerProfile.h"
#include "game/core/IScriptPopup.h"
#include "game/core/Utility.h"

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
    IPlayerProfile* profile = IPlayerProfile::shared();
    const std::string name = profile->getName();
    const std::string rank =
        qvutil::Language::getString("T_RANK_" + std::to_string(Utility::getRank(profile->getXp())));
    addTextParameter("PLAYERNAME", name);
    addTextParameter("PLAYERRANK", rank);
}

std::string PopupManager::takeText(const std::string& textKey)
{
    // The defaults go in last and emplace keeps an entry that is already there, so a caller's own
    // PLAYERNAME or PLAYERRANK wins over the profile's.
    addDefaultParameter();
    std::string text = qvutil::Language::getStringWithParams(textKey, textParameters);
    textParameters.clear();
    return text;
}

IScriptPopup* PopupManager::createPopup(const std::string& textKey, kite::KTObject* target,
                                        kite::SEL_CallFunc okCallback, kite::SEL_CallFunc cancelCallback,
                                        const std::string& acceptFunction, const std::string& cancelFunction)
{
    return IScriptPopup::create(takeText(textKey), target, okCallback, cancelCallback, acceptFunction,
                                cancelFunction);
}

Subtitle* PopupManager::createSubtitle(const std::string& textKey, SubtitleType type)
{
    return Subtitle::createWithText(takeText(textKey), type, true, 9.0f, true, 0.0f);
}

} // namespace ashvale
