#pragma once

#include "framework/services/socialgaming/SocialGamingBackend.h"

#include <map>
#include <memory>
#include <string>

namespace qvplatform {

// A recipient of a platform game request.
struct RecipientData {
    bool consumed = false;
    std::string recipientId;
    unsigned status = 0;
};

// A game request as a backend reports it: fired as a request record and one record per recipient.
class SocialGamingRequest {
public:
    using ByteBuffer = qvinternal::SocialGamingBackend::ByteBuffer;

    static std::shared_ptr<SocialGamingRequest> createWithData(const std::string& moduleId, const std::string& requestId,
                                                               const std::string& senderId, unsigned type,
                                                               ByteBuffer data);
    void addRecipient(const std::string& recipientId, unsigned status, bool consumed);
    // The request's record (callback 15), then one recipient record (16) per recipient.
    void createNativeRequest() const;
    const std::string& requestIdentifier() const { return mRequestIdentifier; }

private:
    std::string mModuleIdentifier;
    std::string mRequestIdentifier;
    std::string mSender;
    unsigned mRequestType = 0;
    ByteBuffer mRequestData;
    std::map<std::string, RecipientData> mReceiverData;
};

// One entry of a score list as a backend reports it; the name is not sent with the list.
class SocialGamingScore {
public:
    SocialGamingScore(const std::string& playerIdentifier, const std::string& playerName, int64_t score)
        : mPlayerIdentifier(playerIdentifier), mPlayerName(playerName), mScore(score)
    {
    }
    const std::string& playerIdentifier() const { return mPlayerIdentifier; }
    const std::string& playerName() const { return mPlayerName; }
    int64_t score() const { return mScore; }

private:
    std::string mPlayerIdentifier;
    std::string mPlayerName;
    int64_t mScore;
};

}  // namespace qvplatform
