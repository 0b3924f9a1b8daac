/*
 * Gives components their default behaviour: enabled, without an owner, and with hooks that do
 * nothing or report success, so a subclass overrides only those it needs.
 */
#include "engine/base/KTComponent.h"

namespace kite {

KTComponent::KTComponent() : owner(nullptr), enabled(true)
{
}

KTComponent* KTComponent::create()
{
    KTComponent* component = new KTComponent();
    component->init();
    component->autorelease();
    return component;
}

void KTComponent::update(float)
{
}

bool KTComponent::init()
{
    return true;
}

void KTComponent::onEnter()
{
}

void KTComponent::onExit()
{
}

bool KTComponent::serialize(void*)
{
    return true;
}

bool KTComponent::isEnabled() const
{
    return enabled;
}

void KTComponent::setEnabled(bool value)
{
    enabled = value;
}

} // namespace kite
