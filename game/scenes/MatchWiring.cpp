#include "game/scenes/MatchWiring.h"

#include "game/core/IScriptPopup.h"
#include "game/ui/ScriptPopup.h"

namespace ashvale {

void MatchWiring::install()
{
    IScriptPopup::setMaker([](const std::string& text, kite::KTObject* target, kite::SEL_CallFunc onAccept,
                              kite::SEL_CallFunc onCancel, const std::string& acceptFunction,
                              const std::string& cancelFunction) -> IScriptPopup* {
        return ScriptPopup::createWithText(text, target, onAccept, onCancel, acceptFunction, cancelFunction);
    });
}

namespace {

struct MatchWiringAtStart {
    MatchWiringAtStart() { MatchWiring::install(); }
} matchWiringAtStart;

} // namespace

} // namespace ashvale
