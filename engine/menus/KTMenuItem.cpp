/*
 * Implements the base menu item, which holds the enabled and selected flags, a target with its
 * member-function selector, and the id of one script tap handler. An enabled item that is
 * activated calls the target first and the script engine second. Derived items call these versions
 * from their own overrides, so the two flags stay here.
 */
#include "engine/menus/KTMenuItem.h"

#include "engine/base/KTScriptSupport.h"

namespace kite {

// An item is disabled until initWithTarget runs, so activate does nothing before that.
KTMenuItem::KTMenuItem() : selectedFlag(false), enabled(false), target(nullptr), selector(nullptr), scriptTapHandler(0)
{
}

KTMenuItem::~KTMenuItem()
{
    unregisterScriptTapHandler();
}

KTMenuItem* KTMenuItem::create()
{
    return create(nullptr, nullptr);
}

KTMenuItem* KTMenuItem::create(KTObject* target, SEL_MenuHandler selector)
{
    auto* item = new KTMenuItem();
    item->initWithTarget(target, selector);
    item->autorelease();
    return item;
}

bool KTMenuItem::initWithTarget(KTObject* newTarget, SEL_MenuHandler newSelector)
{
    setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The target is kept as a plain pointer without a retain, so it must stay alive for as long as
    // the item can be activated.
    target = newTarget;
    selector = newSelector;
    enabled = true;
    selectedFlag = false;
    return true;
}

void KTMenuItem::activate()
{
    if (!enabled) {
        return;
    }
    if (target && selector) {
        (target->*selector)(this);
    }
    KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine();
    if (getScriptType() != kScriptTypeNone && engine) {
        engine->executeMenuItemEvent(this);
    }
}

void KTMenuItem::selected()
{
    selectedFlag = true;
}

void KTMenuItem::unselected()
{
    selectedFlag = false;
}

void KTMenuItem::registerScriptTapHandler(int handler)
{
    // Removes the old handler first, because overwriting its id would leave it registered in the
    // engine.
    unregisterScriptTapHandler();
    scriptTapHandler = handler;
}

void KTMenuItem::unregisterScriptTapHandler()
{
    // An id of 0 means that no handler is set, which makes a second call harmless.
    if (scriptTapHandler) {
        if (KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(scriptTapHandler);
        }
        scriptTapHandler = 0;
    }
}

bool KTMenuItem::isEnabled()
{
    return enabled;
}

void KTMenuItem::setEnabled(bool value)
{
    enabled = value;
}

bool KTMenuItem::isSelected()
{
    return selectedFlag;
}

// Works back from the anchor to the corner: size 100x40, anchor (0.5, 0.5) and position (200, 100)
// give the origin (150, 80). The item's scale is not applied.
KTRect KTMenuItem::rect()
{
    const KTSize& size = getContentSize();
    const KTPoint& anchor = getAnchorPoint();
    const KTPoint& position = getPosition();
    return KTRect(position.x - size.width * anchor.x, position.y - size.height * anchor.y, size.width, size.height);
}

void KTMenuItem::setTarget(KTObject* newTarget, SEL_MenuHandler newSelector)
{
    target = newTarget;
    selector = newSelector;
}

} // namespace kite
