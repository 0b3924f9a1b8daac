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

// One player of a turn-based match, kept by the manager's player cache, with an avatar image that
// is asked for on the first getAvatar and handed to every container waiting for it.
class MultiplayerParticipant : public kite::KTObject {
public:
    MultiplayerParticipant();
    ~MultiplayerParticipant() override;

    // A new participant holding one reference, not autoreleased.
    static MultiplayerParticipant* create(const std::string& moduleId, const std::string& matchId,
                                          const std::string& playerId, const std::string& playerName,
                                          const std::string& avatarReference);
    bool init(const std::string& moduleId, const std::string& matchId, const std::string& playerId,
              const std::string& playerName, const std::string& avatarReference);

    const std::string& getMatchIdentifier() const { return matchIdentifier; }
    const std::string& getPlayerIdentifier() const { return playerIdentifier; }
    const std::string& getPlayerName() const { return playerName; }
    const std::string& getAvatarReference() const { return avatarReference; }
    bool isAvatarRequested() const { return avatarRequested; }
    // A later record of the same player: its display name and avatar reference hold from now on.
    void updateRecord(const std::string& name, const std::string& reference);

    // An autoreleased container the size of the placeholder, showing the avatar fitted to that size
    // when it is known, else the placeholder and the busy sprite until it arrives.
    kite::KTNode* getAvatar(kite::KTSprite* placeholder, kite::KTSprite* busySprite, bool flag);
    // The arrived avatar; null when it could not be had, which ends the request so that a later
    // getAvatar asks again.
    void receivedTextureData(kite::KTTexture2D* texture);

private:
    std::string matchIdentifier;
    std::string moduleIdentifier;
    std::string playerIdentifier;
    std::string playerName;
    std::string avatarReference;
    std::vector<kite::KTNode*> waitingNodes;
    kite::KTTexture2D* avatarTexture = nullptr;
    bool avatarRequested = false;
};

}  // namespace qvutil
