/*
 * Adds the engine's scale factor to a banner module's backend data just before the common
 * connector code creates the backend.
 */
#include "framework/services/ad/AdConnector.h"

#include "framework/core/Convert.h"
#include "framework/services/ad/AdManager.h"

namespace qvinternal {

const char* const BACKEND_KEY_KITE_SCALE_FACTOR = "admanager.internal.kite.scalefactor";

bool AdConnector::create()
{
    // Must precede the base create(), or the backend would be made without this value. The number
    // is stored as text and for all platforms.
    qvutil::AdManager::sharedInstance()->setBackendData(moduleIdentifier, BACKEND_KEY_KITE_SCALE_FACTOR,
                                                        qvutil::toString(qvutil::AdManager::getScaleFactor()),
                                                        qvutil::Framework::PLATFORM_ALL);
    return AbstractBackendConnector<qvutil::AdManager>::create();
}

}  // namespace qvinternal
