/*
 * Keeps one quest's data and supplies its icon and banner, which take the same path with separate
 * lists and textures. getImage returns a container that shows the kept texture at once or waits in
 * a list for the manager's answer. received then fills the waiting containers, or removes their
 * loading sprites on failure, and empties the list. updateQuest replaces the record's data but
 * leaves textures and waiting containers alone.
 */
#include "framework/services/socialgaming/SocialGamingQuest.h"

#include "engine/base/KTNode.h"
#include "engine/render/KTTexture2D.h"
#include "framework/services/socialgaming/SocialGamingImageNodes.h"
#include "framework/services/socialgaming/SocialGamingManager.h"

namespace qvutil {

using namespace kite;

using namespace qvinternal::SocialGamingImageNodes;

SocialGamingQuest::SocialGamingQuest(const std::string& moduleId, const std::string& questId,
                                     const std::string& name, const std::string& description,
                                     const std::string& claimId, int64_t value1, int64_t value2,
                                     const std::string& iconLocation, const std::string& bannerLocation,
                                     int64_t /*value3*/, int64_t /*value4*/, int state, uint64_t size, char* data)
    : moduleIdentifier(moduleId),
      questIdentifier(questId),
      name(name),
      description(description),
      claimId(claimId),
      value1(value1),
      value2(value2),
      iconLocation(iconLocation),
      bannerLocation(bannerLocation),
      state(state),
      rewardDataSize(size),
      rewardData(data)
{
}

SocialGamingQuest::~SocialGamingQuest()
{
    // Deleting a null pointer does nothing, so a quest without reward data needs no check here.
    delete[] rewardData;
    for (KTNode* node : iconNodes) {
        node->release();
    }
    for (KTNode* node : bannerNodes) {
        node->release();
    }
    for (KTTexture2D* texture : {iconTexture, bannerTexture}) {
        if (texture != nullptr) {
            texture->release();
        }
    }
}

void SocialGamingQuest::updateQuest(const std::string& newName, const std::string& newDescription,
                                    const std::string& newClaimId, int64_t newValue1, int64_t newValue2,
                                    int newState, uint64_t size, char* data)
{
    name = newName;
    description = newDescription;
    claimId = newClaimId;
    value1 = newValue1;
    value2 = newValue2;
    state = newState;
    // The same buffer may be handed in again; deleting it first would leave rewardData pointing at
    // freed memory. A different buffer takes the place of the old one, which is freed here.
    if (data != rewardData) {
        delete[] rewardData;
    }
    rewardData = data;
    rewardDataSize = size;
}

KTNode* SocialGamingQuest::getIconImage(KTSprite* placeholder, KTSprite* loadingSprite)
{
    return getImage(placeholder, loadingSprite, iconTexture, iconNodes, iconLocation, SocialGamingTypes::QUEST_ICON);
}

KTNode* SocialGamingQuest::getBannerImage(KTSprite* placeholder, KTSprite* loadingSprite)
{
    return getImage(placeholder, loadingSprite, bannerTexture, bannerNodes, bannerLocation,
                    SocialGamingTypes::QUEST_BANNER);
}

// Serves both pictures. `nodes`, `texture` and `type` must belong to the same picture, because the
// container waits in `nodes` for the answer to a request of that `type`.
KTNode* SocialGamingQuest::getImage(KTSprite* placeholder, KTSprite* loadingSprite, KTTexture2D* texture,
                                    std::vector<KTNode*>& nodes, const std::string& location, int type)
{
    KTNode* container = createContainer(placeholder);
    if (texture != nullptr) {
        showTexture(container, texture);
        return container;
    }
    container->retain();
    nodes.push_back(container);
    // With no location there is nothing to ask for, so the container gets no loading sprite and no
    // request is made.
    if (location.empty()) {
        return container;
    }
    addLoadingSprite(container, loadingSprite);
    // The first waiting container asks; the others share its answer.
    if (nodes.size() == 1) {
        SocialGamingManager::sharedInstance()->requestImage(
            questIdentifier, static_cast<SocialGamingTypes::ImageRequestType>(type), location, moduleIdentifier);
    }
    return container;
}

void SocialGamingQuest::receivedIconImageData(KTTexture2D* texture)
{
    received(texture, iconTexture, iconNodes);
}

void SocialGamingQuest::receivedBannerImageData(KTTexture2D* texture)
{
    received(texture, bannerTexture, bannerNodes);
}

// `kept` is a reference to the pointer member, so the assignment below changes the quest's own
// icon or banner texture.
void SocialGamingQuest::received(KTTexture2D* texture, KTTexture2D*& kept, std::vector<KTNode*>& nodes)
{
    if (texture != nullptr) {
        // Taking the new reference first keeps the texture alive when it is the one already kept.
        texture->retain();
        if (kept != nullptr) {
            kept->release();
        }
        kept = texture;
        for (KTNode* container : nodes) {
            showTexture(container, texture);
        }
    } else {
        removeLoadingSprites(nodes);
    }
    // A container waits for one answer, good or bad. The release and the clear belong together: a
    // released node left in the list would be released again by the destructor, and a list that is
    // not empty would keep the next getImage from asking, as it asks only at size 1.
    for (KTNode* container : nodes) {
        container->release();
    }
    nodes.clear();
}

}  // namespace qvutil
