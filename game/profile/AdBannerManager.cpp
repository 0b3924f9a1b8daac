/*
 * Answers the layout's banner questions with fixed values, whatever was bought.
 */
#include "game/profile/AdBannerManager.h"

namespace ashvale {

float AdBannerManager::getBannerSize()
{
    return 0.0f;
}

bool AdBannerManager::isBannerVisible()
{
    return false;
}

} // namespace ashvale
