#include "game/core/Utility.h"

#include "game/core/Context.h"

namespace ashvale {

Context* Utility::applicationContext = nullptr;

Context* Utility::getApplicationContext()
{
    if (applicationContext == nullptr) {
        applicationContext = new Context();
        applicationContext->initWithParent(nullptr);
    }
    return applicationContext;
}

void Utility::purgeApplicationContext()
{
    if (applicationContext != nullptr) {
        Context* context = applicationContext;
        applicationContext = nullptr;
        context->clearValues();
        context->release();
    }
}

} // namespace ashvale
