#ifndef ASHVALE_CORE_ISCRIPTPOPUP_H
#define ASHVALE_CORE_ISCRIPTPOPUP_H

#include <string>

#include "engine/actions/KTCallFunc.h"

namespace kite {
class KTObject;
}

namespace ashvale {

// The two-button dialog a mission script opens, as the script manager holds it until it is
// answered. The popups make it (game/ui/ScriptPopup.cpp installs the maker); a program without
// them shows none.
class IScriptPopup {
public:
    // A popup with `text` and OK and cancel, which run `onAccept` and `onCancel` on `target`; it
    // remembers the script functions to run on either answer.
    using Maker = IScriptPopup* (*)(const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                                    kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                                    const std::string& cancelFunction);
    static void setMaker(Maker made) { maker = made; }
    // Autoreleased; null when it cannot be made or nothing makes one.
    static IScriptPopup* create(const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                                kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                                const std::string& cancelFunction)
    {
        return maker != nullptr ? maker(text, target, onAccept, onCancel, acceptFunction, cancelFunction) : nullptr;
    }

    virtual ~IScriptPopup() = default;

    // The popup as the object its holder retains and releases.
    virtual kite::KTObject* getPopupObject() = 0;
    virtual const std::string& getScriptAcceptFuncname() const = 0;
    virtual const std::string& getScriptCancelFuncname() const = 0;
    // `resume` on `target` gives the controller back when the popup has closed, `suspend` takes
    // it while it shows.
    virtual void setControllerHandover(kite::KTObject* target, kite::SEL_CallFunc resume,
                                       kite::SEL_CallFunc suspend) = 0;
    // Shows it over the scene, without greying what is under it.
    virtual void showPopup() = 0;
    // Chooses OK as the player's tap on it does.
    virtual void accept() = 0;

private:
    static inline Maker maker = nullptr;
};

} // namespace ashvale

#endif
