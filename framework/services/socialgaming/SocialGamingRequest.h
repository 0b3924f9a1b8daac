#pragma once

#include "engine/base/KTObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvutil {

class SocialGamingPlayer;

// A game request between players (a gift or an invitation) with its payload and recipients.
class SocialGamingRequest : public kite::KTObject {
public:
    // The kind of request, passed through unchanged between game and backend.
    enum Type : int32_t {};
    // 0 answers for a recipient the request does not list; other values are the backend's.
    enum RecipientStatus : int32_t {};

    struct RecipientData {
        std::string recipientId;
        RecipientStatus status;
        bool consumed;
    };

    // Retains the sender; owns `data` (new[]).
    SocialGamingRequest(const std::string& identifier, SocialGamingPlayer* sender, Type type, char* data,
                        uint64_t size);
    ~SocialGamingRequest() override;

    std::string getIdentifier() const { return identifier; }
    SocialGamingPlayer* getSender() const { return sender; }
    Type getType() const { return type; }
    const char* getData() const { return data; }
    uint64_t getDataSize() const { return dataSize; }

    void updateRecipient(const std::string& recipientId, RecipientStatus status, bool consumed);
    // The recipient ids in ascending order.
    std::vector<std::string> getRecipients() const;
    bool isConsumed(const std::string& recipientId) const;
    RecipientStatus getRecipientStatus(const std::string& recipientId) const;

private:
    std::string identifier;
    std::map<std::string, RecipientData> recipients;
    Type type;
    SocialGamingPlayer* sender;
    char* data;
    uint64_t dataSize;
};

}  // namespace qvutil
