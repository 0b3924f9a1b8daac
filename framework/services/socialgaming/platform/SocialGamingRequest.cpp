/*
 * Assembles a game request and replays it as callbacks through SocialGamingManager. Recipients
 * have to be added before createNativeRequest, which sends the state of that moment.
 */
#include "framework/services/socialgaming/platform/SocialGamingRequest.h"

#include "framework/services/socialgaming/platform/SocialGamingManager.h"

namespace qvplatform {

std::shared_ptr<SocialGamingRequest> SocialGamingRequest::createWithData(const std::string& moduleId,
                                                                         const std::string& requestId,
                                                                         const std::string& senderId, unsigned type,
                                                                         ByteBuffer data)
{
    auto request = std::make_shared<SocialGamingRequest>();
    request->mModuleIdentifier = moduleId;
    request->mRequestIdentifier = requestId;
    request->mSender = senderId;
    request->mRequestType = type;
    request->mRequestData = std::move(data);
    return request;
}

void SocialGamingRequest::addRecipient(const std::string& recipientId, unsigned status, bool consumed)
{
    // Finds the entry or inserts a new one, so adding the same recipient twice overwrites status
    // and consumed instead of producing a second record.
    RecipientData& recipient = mReceiverData[recipientId];
    recipient.recipientId = recipientId;
    recipient.status = status;
    recipient.consumed = consumed;
}

void SocialGamingRequest::createNativeRequest() const
{
    // The request goes first because the recipient records refer to it by its identifier. The
    // recipients follow in the map's order, sorted by id, not in the order they were added.
    SocialGamingManager::fireOnCreateNativeRequest(mModuleIdentifier, mRequestIdentifier, mSender, mRequestType,
                                                   mRequestData);
    for (const auto& entry : mReceiverData) {
        SocialGamingManager::fireOnAddNativeRequestRecipient(mModuleIdentifier, mRequestIdentifier,
                                                             entry.second.recipientId, entry.second.status,
                                                             entry.second.consumed);
    }
}

}  // namespace qvplatform
