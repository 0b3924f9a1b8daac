/*
 * Holds a request's payload, its sender and the state of its recipients in a map keyed by
 * recipient id. updateRecipient writes the entries, and the queries answer an id that is not in
 * the map with false or status 0.
 */
#include "framework/services/socialgaming/SocialGamingRequest.h"

#include "framework/services/socialgaming/SocialGamingPlayer.h"

namespace qvutil {

SocialGamingRequest::SocialGamingRequest(const std::string& identifier, SocialGamingPlayer* sender, Type type,
                                         char* data, uint64_t size)
    : identifier(identifier), type(type), sender(sender), data(data), dataSize(size)
{
    // The sender may be null; the same check in the destructor keeps retain and release in
    // balance.
    if (sender != nullptr) {
        sender->retain();
    }
}

SocialGamingRequest::~SocialGamingRequest()
{
    if (sender != nullptr) {
        sender->release();
    }
    delete[] data;
}

void SocialGamingRequest::updateRecipient(const std::string& recipientId, RecipientStatus status, bool consumed)
{
    // Replaces the whole entry, so a second update for an id changes both status and consumed and
    // adds no duplicate.
    recipients[recipientId] = RecipientData{recipientId, status, consumed};
}

std::vector<std::string> SocialGamingRequest::getRecipients() const
{
    std::vector<std::string> ids;
    for (const auto& entry : recipients) {
        ids.push_back(entry.first);
    }
    return ids;
}

bool SocialGamingRequest::isConsumed(const std::string& recipientId) const
{
    auto found = recipients.find(recipientId);
    return found != recipients.end() && found->second.consumed;
}

SocialGamingRequest::RecipientStatus SocialGamingRequest::getRecipientStatus(const std::string& recipientId) const
{
    auto found = recipients.find(recipientId);
    return found != recipients.end() ? found->second.status : RecipientStatus(0);
}

}  // namespace qvutil
