#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/multiplayer/MultiplayerConnector.h"
#include "framework/services/multiplayer/MultiplayerDelegate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kite {
class KTImage;
}

namespace qvutil {

class MultiplayerParticipant;
class MultiplayerParticipantResult;
class TurnbasedMatch;

// The turn-based multiplayer service. Backends push match and participant records before the
// events that name them; the manager caches the records for its lifetime and hands the cached
// ones to its delegates. Operations before init() or for an unknown module do nothing.
class MultiplayerManager
    : public qvinternal::AbstractManager<MultiplayerManager, qvinternal::MultiplayerConnector, MultiplayerDelegate> {
public:
    MultiplayerManager();
    ~MultiplayerManager() override;

    void init() override;
    qvinternal::MultiplayerConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // Answers true only when a match record took over the bytes.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void login(const std::string& moduleId);
    void logout(const std::string& moduleId);
    void checkGames(const std::string& moduleId);
    void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, unsigned long long exclusiveMask,
                            int variant, const std::string& moduleId);
    void requestResumableMatches(const std::string& moduleId);
    void cancelTurnBasedGame(const std::string& matchId, const std::string& moduleId);
    void leaveTurnBasedGame(const std::string& matchId, const std::string& moduleId);
    // The bytes and the results stay the caller's.
    void finishTurnBasedGame(const std::string& matchId, unsigned long dataLength, const char* data,
                             std::vector<MultiplayerParticipantResult*> results, const std::string& moduleId);
    void sendTurnData(const std::string& matchId, const std::string& participantId, unsigned long dataLength,
                      const char* data, const std::string& moduleId);
    void requestAvatar(const std::string& playerId, const std::string& avatarReference, bool flag,
                       const std::string& moduleId);
    // 7 (unknown) before init() and when the module has no connector.
    int getParticipantState(const std::string& moduleIdentifier, const std::string& matchId,
                            const std::string& participantId);
    bool canRematch(const std::string& matchId, const std::string& moduleId);
    void requestRematch(const std::string& matchId, const std::string& moduleId);
    // The cached match the platform handed to the application, or null.
    TurnbasedMatch* getPendingMatch(const std::string& moduleId);

    // Whether an avatar's image is decoded on the worker thread (and handed to its participant on
    // the GL thread a few frames later) rather than in the callback; off until the game turns
    // it on, so that a test sees the image at once.
    static void setDecodesAvatarsInBackground(bool enabled);

    MultiplayerParticipant* getActivePlayer(const std::string& moduleId) const;
    MultiplayerParticipant* getPlayer(const std::string& playerId) const;
    MultiplayerParticipant* getPlayerFromParticipantId(const std::string& matchId,
                                                       const std::string& participantId) const;
    TurnbasedMatch* getMatch(const std::string& matchId) const;

private:
    void notify(const std::string& moduleId, const std::function<void(MultiplayerDelegate*)>& call);
    void storeMatch(const std::string& moduleId, const std::vector<std::string>& arguments, unsigned long dataLength,
                    char* data);
    void storeParticipant(const std::string& moduleId, const std::vector<std::string>& arguments);
    void deliverAvatar(const std::vector<std::string>& arguments, unsigned long dataLength, const char* data);
    // Hands the image (null when it could not be decoded) to the participant as a texture.
    void deliverAvatarImage(const std::string& playerId, kite::KTImage* image);

    std::map<std::string, TurnbasedMatch*> matchCache;
    std::map<std::string, MultiplayerParticipant*> playerCache;
    // Keyed by (match id, participant id); the entries belong to playerCache.
    std::map<std::pair<std::string, std::string>, MultiplayerParticipant*> matchParticipantIndex;
    MultiplayerParticipant* activePlayer = nullptr;
    // Gone with the manager: a decode finishing later finds no manager to hand its image to.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the turn-based multiplayer service, with their backend data.
void readMultiplayerManagerConfiguration(qvutil::MultiplayerManager* manager);

}  // namespace qvinternal
