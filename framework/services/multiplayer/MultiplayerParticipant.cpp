/*
 * Holds one player's record and fetches the avatar image lazily. While no texture is held,
 * getAvatar keeps each container it hands out in waitingNodes and asks the manager for the image;
 * receivedTextureData then stores the texture and fills those containers. Texture and containers
 * are retained here, so the destructor has to give the references back.
 */
#include "framework/services/multiplayer/MultiplayerParticipant.h"

#include "engine/base/KTNode.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/socialgaming/SocialGamingImageNodes.h"

namespace qvutil {

using namespace kite;
using namespace qvinternal::SocialGamingImageNodes;

MultiplayerParticipant::MultiplayerParticipant() = default;

MultiplayerParticipant::~MultiplayerParticipant()
{
    if (avatarTexture != nullptr) {
        avatarTexture->release();
    }
    // Balances the retain in getAvatar; containers stay listed even after they were filled.
    for (KTNode* node : waitingNodes) {
        node->release();
    }
}

MultiplayerParticipant* MultiplayerParticipant::create(const std::string& moduleId, const std::string& matchId,
                                                       const std::string& playerId, const std::string& playerName,
                                                       const std::string& avatarReference)
{
    MultiplayerParticipant* participant = new MultiplayerParticipant();
    participant->init(moduleId, matchId, playerId, playerName, avatarReference);
    return participant;
}

bool MultiplayerParticipant::init(const std::string& moduleId, const std::string& matchId,
                                  const std::string& playerId, const std::string& name,
                                  const std::string& reference)
{
    matchIdentifier = matchId;
    moduleIdentifier = moduleId;
    playerIdentifier = playerId;
    playerName = name;
    avatarReference = reference;
    return true;
}

void MultiplayerParticipant::updateRecord(const std::string& name, const std::string& reference)
{
    playerName = name;
    avatarReference = reference;
}

KTNode* MultiplayerParticipant::getAvatar(KTSprite* placeholder, KTSprite* busySprite, bool flag)
{
    KTNode* container = createContainer(placeholder);
    if (avatarTexture != nullptr) {
        showTexture(container, avatarTexture);
        return container;
    }
    // Keeps the container alive while it waits, even if the caller drops it. It must be listed
    // before the request, because receivedTextureData ignores a texture when nobody waits.
    container->retain();
    waitingNodes.push_back(container);
    if (avatarReference.empty()) {
        return container;
    }
    if (busySprite != nullptr) {
        const KTSize& size = container->getContentSize();
        const KTSize& busySize = busySprite->getContentSize();
        busySprite->setPosition(size.width / 2 + busySize.width / 2, size.height / 2 + busySize.height / 2);
        container->addChild(busySprite, 0, kLoadingTag);
    }
    if (!avatarRequested) {
        // Set before the call, so that an answer arriving during requestAvatar can clear it; until
        // then further getAvatar calls only add a waiting container.
        avatarRequested = true;
        MultiplayerManager::sharedInstance()->requestAvatar(playerIdentifier, avatarReference, flag,
                                                            moduleIdentifier);
    }
    return container;
}

void MultiplayerParticipant::receivedTextureData(KTTexture2D* texture)
{
    if (texture == nullptr) {
        // The containers stay listed, so a later successful request fills them too.
        removeLoadingSprites(waitingNodes);
        avatarRequested = false;
        return;
    }
    if (waitingNodes.empty()) {
        return;
    }
    // Retained before the old one is released, in case both are the same texture and this object
    // holds its last reference.
    texture->retain();
    if (avatarTexture != nullptr) {
        avatarTexture->release();
    }
    avatarTexture = texture;
    for (KTNode* container : waitingNodes) {
        showTexture(container, avatarTexture);
    }
    avatarRequested = false;
}

}  // namespace qvutil
