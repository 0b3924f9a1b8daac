/*
 * Declares one module, "MyAds", with the backend type "dummy" on all platforms.
 */
#include "framework/services/ad/AdManager.h"

namespace qvinternal {

void readAdManagerConfiguration(qvutil::AdManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("MyAds", "dummy", all);
}

}  // namespace qvinternal
