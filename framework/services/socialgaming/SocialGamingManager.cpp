#include "framework/services/socialgaming/SocialGamingManager.h"

#include "framework/services/socialgaming/SocialGamingBackendDummy.h"

namespace qvutil {

SocialGamingManager::SocialGamingManager() : AbstractManager("SocialGamingManager")
{
    qvinternal::readSocialGamingManagerConfiguration(this);
}

qvinternal::SocialGamingConnector* SocialGamingManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::SocialGamingBackendDummy(moduleIdentifier);
}

bool SocialGamingManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                           const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                           char* /*data*/)
{
    return false;
}

}  // namespace qvutil
