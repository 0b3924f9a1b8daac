/*
 * Wraps a label node in a menu item that takes the label's size. A press starts a zoom to 1.2
 * times the resting scale, a release zooms back, and activation jumps to the resting scale before
 * the target is called. Both zooms share one tag, by which a running zoom is found and replaced.
 * Disabling swaps the label's colour and enabling restores it.
 */
#include "engine/menus/KTMenuItemLabel.h"

#include "engine/actions/KTScaleTo.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/text/KTLabelProtocol.h"

namespace kite {

KTMenuItemLabel::KTMenuItemLabel()
    : disabledColor{126, 126, 126}, label(nullptr), colorBackup(ktWHITE), originalScale(1.0f)
{
}

KTMenuItemLabel* KTMenuItemLabel::create(KTNode* label)
{
    return create(label, nullptr, nullptr);
}

KTMenuItemLabel* KTMenuItemLabel::create(KTNode* label, KTObject* target, SEL_MenuHandler selector)
{
    auto* item = new KTMenuItemLabel();
    item->initWithLabel(label, target, selector);
    item->autorelease();
    return item;
}

bool KTMenuItemLabel::initWithLabel(KTNode* newLabel, KTObject* target, SEL_MenuHandler selector)
{
    KTMenuItem::initWithTarget(target, selector);
    originalScale = 1.0f;
    colorBackup = ktWHITE;
    setDisabledColor(ktColor3B{126, 126, 126});
    setLabel(newLabel);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void KTMenuItemLabel::setLabel(KTNode* newLabel)
{
    if (newLabel) {
        addChild(newLabel);
        // With its anchor at zero, the label covers the item's box exactly when placed at the
        // item's origin.
        newLabel->setAnchorPoint(KTPointZero);
        setContentSize(newLabel->getContentSize());
    }
    if (label) {
        removeChild(label, true);
    }
    label = newLabel;
}

void KTMenuItemLabel::setString(const char* text)
{
    // Text is set only on nodes that implement the label protocol; for other nodes just the size
    // is refreshed.
    if (auto* protocol = dynamic_cast<KTLabelProtocol*>(label)) {
        protocol->setString(text);
    }
    if (label) {
        setContentSize(label->getContentSize());
    }
}

void KTMenuItemLabel::activate()
{
    if (enabled) {
        // Stops every action on the item, not only the zoom, so that no running zoom changes the
        // scale again after it is reset.
        stopAllActions();
        setScale(originalScale);
        KTMenuItem::activate();
    }
}

void KTMenuItemLabel::selected()
{
    if (!enabled) {
        return;
    }
    KTMenuItem::selected();
    if (KTAction* zoom = getActionByTag(kKTZoomActionTag)) {
        // A zoom still running keeps the scale from before it started.
        stopAction(zoom);
    } else {
        originalScale = getScale();
    }
    // An item resting at 1.0 that is pressed again while zooming out at 1.1 still aims for 1.2,
    // because originalScale stays 1.0; reading the current scale would give 1.32.
    KTAction* zoomIn = KTScaleTo::create(0.1f, originalScale * 1.2f);
    zoomIn->setTag(kKTZoomActionTag);
    runAction(zoomIn);
}

void KTMenuItemLabel::unselected()
{
    if (!enabled) {
        return;
    }
    KTMenuItem::unselected();
    // The zoom in has to stop first, or both actions would set the scale at the same time.
    stopActionByTag(kKTZoomActionTag);
    KTAction* zoomOut = KTScaleTo::create(0.1f, originalScale);
    zoomOut->setTag(kKTZoomActionTag);
    runAction(zoomOut);
}

void KTMenuItemLabel::setEnabled(bool value)
{
    // Acts only on a real change. Disabling twice would otherwise save the disabled colour as the
    // backup and lose the label's own colour.
    if (enabled != value) {
        if (auto* rgba = dynamic_cast<KTRGBAProtocol*>(label)) {
            if (value) {
                rgba->setColor(colorBackup);
            } else {
                colorBackup = rgba->getColor();
                rgba->setColor(disabledColor);
            }
        }
    }
    KTMenuItem::setEnabled(value);
}

} // namespace kite
