/*
 * Hands out avatar containers for one player and fills them once the picture is there. While no
 * texture is held, getAvatar stores the container with a retain and asks the manager for the
 * image; receivedTextureData then keeps the texture and puts it into the stored containers. With a
 * texture held, a new container shows it at once and is not stored.
 */
#include "framework/services/socialgaming/SocialGamingPlayer.h"

#include "engine/base/KTNode.h"
#include "engine/render/KTTexture2D.h"
#include "framework/services/socialgaming/SocialGamingImageNodes.h"
#include "framework/services/socialgaming/SocialGamingManager.h"

namespace qvutil {

using namespace kite;

using namespace qvinternal::SocialGamingImageNodes;

SocialGamingPlayer::SocialGamingPlayer() = default;

SocialGamingPlayer::~SocialGamingPlayer()
{
    if (texture != nullptr) {
        texture->release();
    }
    for (KTNode* node : avatarNodes) {
        node->release();
    }
}

SocialGamingPlayer* SocialGamingPlayer::createWithName(const std::string& playerId, const std::string& name,
                                                       const std::string& imageLocation)
{
    SocialGamingPlayer* player = new SocialGamingPlayer();
    player->initWithName(playerId, name, imageLocation);
    player->autorelease();
    return player;
}

bool SocialGamingPlayer::initWithName(const std::string& playerId, const std::string& name,
                                      const std::string& location)
{
    playerIdentifier = playerId;
    playerName = name;
    imageLocation = location;
    return true;
}

KTNode* SocialGamingPlayer::getAvatar(KTSprite* placeholder, KTSprite* loadingSprite, const std::string& moduleId)
{
    KTNode* container = createContainer(placeholder);
    if (texture != nullptr) {
        showTexture(container, texture);
        return container;
    }
    // This reference belongs to avatarNodes and keeps the container valid even if the caller drops
    // it before the picture arrives. The destructor gives it back.
    container->retain();
    avatarNodes.push_back(container);
    if (imageLocation.empty()) {
        return container;
    }
    addLoadingSprite(container, loadingSprite);
    // Avatars asked for while a request is open share it; the later containers just join
    // avatarNodes.
    if (!imageRequested) {
        imageRequested = true;
        SocialGamingManager::sharedInstance()->requestImage(playerIdentifier, SocialGamingTypes::PLAYER_IMAGE,
                                                           imageLocation, moduleId);
    }
    return container;
}

void SocialGamingPlayer::receivedTextureData(KTTexture2D* received)
{
    if (received == nullptr) {
        removeLoadingSprites(avatarNodes);
        return;
    }
    if (avatarNodes.empty()) {
        return;
    }
    // Retained before the old texture is released, so that receiving the texture already held
    // cannot destroy it in between.
    received->retain();
    if (texture != nullptr) {
        texture->release();
    }
    texture = received;
    for (KTNode* container : avatarNodes) {
        showTexture(container, texture);
    }
    imageRequested = false;
}

}  // namespace qvutil
