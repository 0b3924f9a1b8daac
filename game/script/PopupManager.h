#ifndef ASHVALE_SCRIPT_POPUPMANAGER_H
#define ASHVALE_SCRIPT_POPUPMANAGER_H

#include <map>
#include <string>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "game/script/Subtitle.h"

namespace ashvale {

class IScriptPopup;

// Named text parameters for mission popups and subtitles. Callers clear them, add their own, then
// build a popup or subtitle from a text key; "PLAYERNAME" and "PLAYERRANK" are always filled, and
// building empties the parameters again.
class PopupManager : public qvutil::KTSingleton<PopupManager>, public kite::KTObject {
public:
    void preparePopupText();
    // The first value added under a name stays until the parameters are emptied.
    void addTextParameter(const std::string& name, const std::string& value);
    // The player's name and rank text (of "T_RANK_<rank>") from the profile.
    void addDefaultParameter();

    // The caller shows the popup; `okCallback` and `cancelCallback` run on `target`. Null in a
    // program without the popups (IScriptPopup).
    IScriptPopup* createPopup(const std::string& textKey, kite::KTObject* target, kite::SEL_CallFunc okCallback,
                              kite::SEL_CallFunc cancelCallback, const std::string& acceptFunction,
                              const std::string& cancelFunction);
    Subtitle* createSubtitle(const std::string& textKey, SubtitleType type);

    const std::map<std::string, std::string>& getTextParameters() const { return textParameters; }

private:
    // The key's text with the parameters and the defaults filled in; the parameters are emptied.
    std::string takeText(const std::string& textKey);

    std::map<std::string, std::string> textParameters;
};

} // namespace ashvale

#endif
