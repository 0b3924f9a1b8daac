#include "framework/services/ad/AdManager.h"

#include "engine/platform/KTEGLView.h"
#include "framework/services/ad/AdBackendDummy.h"

namespace qvutil {

AdManager::AdManager() : AbstractManager("AdManager")
{
    qvinternal::readAdManagerConfiguration(this);
}

qvinternal::AdConnector* AdManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::AdBackendDummy(moduleIdentifier);
}

bool AdManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                 const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                 char* /*data*/)
{
    return false;
}

float AdManager::getScaleFactor()
{
    return kite::KTEGLView::sharedOpenGLView()->getScaleX();
}

}  // namespace qvutil
