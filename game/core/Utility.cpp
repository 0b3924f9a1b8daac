#include "game/core/Utility.h"

#include "game/core/Context.h"

#include <algorithm>

namespace ashvale {

Context* Utility::applicationContext = nullptr;
int Utility::uiBlockCount = 0;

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

void Utility::incrementBlockCount()
{
    ++uiBlockCount;
}

void Utility::decrementBlockCount()
{
    uiBlockCount = std::max(uiBlockCount - 1, 0);
}

bool Utility::isUIBlocked()
{
    return uiBlockCount > 0;
}

int Utility::getUIBlockCount()
{
    return uiBlockCount;
}

void Utility::resetBlockCount()
{
    uiBlockCount = 0;
}

} // namespace ashvale
