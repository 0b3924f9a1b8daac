#pragma once

#include "engine/base/KTObject.h"

#include <string>
#include <vector>

namespace kite {
class KTNode;
class KTSprite;
class KTTexture2D;
}  // namespace kite

namespace qvutil {

// A player of the social gaming service, kept by the manager's player cache.
class SocialGamingPlayer : public kite::KTObject {
public:
    SocialGamingPlayer();
    ~SocialGamingPlayer() override;

    static SocialGamingPlayer* createWithName(const std::string& playerId, const std::string& name,
                                              const std::string& imageLocation);
    bool initWithName(const std::string& playerId, const std::string& name, const std::string& imageLocation);

    const std::string& getPlayerIdentifier() const { return playerIdentifier; }
    const std::string& getPlayerName() const { return playerName; }
    void setPlayerName(const std::string& name) { playerName = name; }

    // A container showing the player's picture now, or the placeholder until the picture arrives.
    kite::KTNode* getAvatar(kite::KTSprite* placeholder, kite::KTSprite* loadingSprite, const std::string& moduleId);
    // The picture, or null when it could not be had.
    void receivedTextureData(kite::KTTexture2D* texture);

private:
    std::string playerIdentifier;
    std::string playerName;
    std::string imageLocation;
    std::vector<kite::KTNode*> avatarNodes;
    kite::KTTexture2D* texture = nullptr;
    bool imageRequested = false;
};

}  // namespace qvutil
