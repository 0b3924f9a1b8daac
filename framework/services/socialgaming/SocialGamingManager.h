#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/socialgaming/SocialGamingConnector.h"
#include "framework/services/socialgaming/SocialGamingDelegate.h"

namespace qvutil {

// The social gaming service.
class SocialGamingManager
    : public qvinternal::AbstractManager<SocialGamingManager, qvinternal::SocialGamingConnector, SocialGamingDelegate> {
public:
    SocialGamingManager();

    qvinternal::SocialGamingConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the social gaming service, with their backend data.
void readSocialGamingManagerConfiguration(qvutil::SocialGamingManager* manager);

}  // namespace qvinternal
