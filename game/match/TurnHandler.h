#ifndef ASHVALE_MATCH_TURNHANDLER_H
#define ASHVALE_MATCH_TURNHANDLER_H

#include <cstdint>
#include <string>

#include "engine/base/KTObject.h"
#include "game/core/IGameEventReceiver.h"

namespace kite {
class KTArray;
class KTLabelTTF;
class KTMenuItemSprite;
}

namespace ashvale {

class DataInputStream;
class DataOutputStream;
class GameScene;
class MatchOverlay;
class Player;

// Keeps the order of play: who moves, the turn count and the round. An ended turn (event 9) is
// saved and covered by the player-switch overlay, whose play button hands the turn on.
class TurnHandler : public kite::KTObject, public IGameEventReceiver {
public:
    TurnHandler();
    ~TurnHandler() override;

    static TurnHandler* createWithPlayers(GameScene* scene, kite::KTArray* players);
    bool initWithPlayers(GameScene* scene, kite::KTArray* players);

    void handleEvent(const Message& message) override;

    int getTurnCount() const { return turnCount; }
    int getRound() const { return round; }
    bool isCurrentlyVisible() const { return overlayShowing; }
    void resetHasInterstitial() { interstitialPending = false; }
    // The player whose turn it is.
    Player* getCurrentPlayer() const;

    void removeSwitchPlayerLayer();
    void disable();
    void write(DataOutputStream* stream);
    void read(DataInputStream* stream, int version);

    void schedulePlayerSwitch(float dt);
    void switchPlayer();
    void enablePlayButton();

    void onSwitchPlayerButtonClicked(kite::KTObject* sender);

    MatchOverlay* getOverlay() const { return overlay; }
    kite::KTMenuItemSprite* getPlayButton() const { return playButton; }
    kite::KTLabelTTF* getHeadline() const { return headline; }
    kite::KTLabelTTF* getRoundLine() const { return roundLine; }
    bool isPlayButtonActive() const { return playButtonActive; }

private:
    // The round the overlay announces: the next one when the last side of a round has ended.
    int roundToShow() const;
    // In a campaign the human side, player 0, is on turn; the turn order may put the computer first.
    bool isHumanCampaignTurn() const;
    void setText(kite::KTLabelTTF* line, const std::string& text);
    void hideMap(float delay);

    int32_t round;
    int32_t turnCount;
    int32_t currentIndex;
    kite::KTArray* turnOrder;
    MatchOverlay* overlay;
    kite::KTMenuItemSprite* playButton;
    kite::KTLabelTTF* headline;
    kite::KTLabelTTF* roundLine;
    GameScene* scene;
    bool overlayShowing;
    bool playButtonActive;
    bool interstitialPending;
    bool overlayReady;
    bool endTurnHandled;
};

} // namespace ashvale

#endif
