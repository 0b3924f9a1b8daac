#ifndef ASHVALE_MATCH_TURNHANDLER_H
#define ASHVALE_MATCH_TURNHANDLER_H

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/KTObject.h"
#include "game/core/IGameEventReceiver.h"
#include "game/match/MyMultiplayerDelegate.h"

namespace kite {
class KTArray;
class KTLabelTTF;
class KTLayerColor;
class KTMenuItemSprite;
}

namespace ashvale {

class DataInputStream;
class DataOutputStream;
class GameScene;
class IMatchOverlay;
class Player;

// Keeps the order of play: who moves, the turn count and the round. An ended turn (event 9) is
// saved and covered by the player-switch overlay, whose play button hands the turn on. Online,
// the saved match file goes out as the turn data and the play button leads to the main menu.
class TurnHandler : public kite::KTObject, public IGameEventReceiver, public MyMultiplayerDelegate {
public:
    TurnHandler();
    ~TurnHandler() override;

    static TurnHandler* createWithPlayers(GameScene* scene, kite::KTArray* players);
    bool initWithPlayers(GameScene* scene, kite::KTArray* players);

    void handleEvent(const Message& message) override;

    int getTurnCount() const { return turnCount; }
    // The place in the turn order of the side whose turn it is.
    int getCurrentIndex() const { return currentIndex; }
    int getRound() const { return round; }
    bool isCurrentlyVisible() const { return overlayShowing; }
    // The turn the folder did not take, kept since, went by itself: the overlay says so and
    // follows the match as after any sent turn.
    void keptTurnSent();
    // An ended online turn is marked beside its match file, with a digest of the state it was
    // played on, until the service has it; a kill before the service kept it leaves the mark.
    static void markEndedTurn(const std::string& matchId, const char* base, size_t baseSize);
    static void clearEndedTurn(const std::string& matchId);
    // Whether the service lost this player's ended turn of the match: the match is on his turn
    // still at the state the marked turn was played on (`data`), and the service keeps no turn of
    // his to send. The mark goes unless the service still keeps the turn.
    static bool endedTurnWentMissing(const std::string& matchId, const char* data, size_t size, bool onTurn,
                                     bool keptUnsent);
    void resetHasInterstitial() { interstitialPending = false; }
    // The player whose turn it is.
    Player* getCurrentPlayer() const;

    void removeSwitchPlayerLayer();
    void disable();
    // The turn a save holds.
    void takeTurn(int index, int roundNumber, int turns);

    void schedulePlayerSwitch(float dt);
    void switchPlayer();
    void enablePlayButton();

    void onSwitchPlayerButtonClicked(kite::KTObject* sender);
    // The overlay's tap and focus reach its play button while the button can be pressed.
    void onSwitchPlayerLayerClicked();
    void onSwitchPlayerLayerFocusGained();
    void onSwitchPlayerLayerFocusLost();

    // Sends the online match file as turn data; an empty participant passes the turn on. With
    // `scheduleTimeout`, a send unanswered for kSendTimeoutSeconds counts as delivered.
    void sendTurnData(bool scheduleTimeout, const std::string& nextParticipantId);
    void checkSendTurnDataTimeout(float dt);
    void onTurnDataSent(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onFailedToSendTurnData(const std::string& moduleId, const std::string& error) override;
    // After a stored online match was built: the turn passes on when the match is completed, or
    // when this device is on turn but the stored turn is the other side's.
    void onTBMPMatchLoaded();
    // While the opponent's turn is watched, or after this player's turn went to him: once the
    // service holds the match past that turn (his turn done, or the match ended by him), the match
    // opens again as any match on this player's turn does, and the turn is replayed.
    void onTurnbasedMatchReceived(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void followWatchedMatch();
    void returnToMainMenu();
    bool isSendPending() const { return sendTime != 0; }
    // Longer than a service takes to try a turn again while its folder cannot be written.
    static constexpr int64_t kSendTimeoutSeconds = 30;
    // The wall clock in whole seconds; tests put their own.
    static void setClock(std::function<int64_t()> clock);
    // Autoplay hands the turn on at once; `handOver` hears each hand-over first, where an online copy
    // writes its state and sends it. When it answers true the turn is not handed on: the online
    // autoplay writes the side-turn there, then makes the match again from what it wrote, and that
    // match hands the turn on (it schedules the hand-over again as a loaded match does). Empty: none.
    static void setAutoplayHandOver(std::function<bool(GameScene*)> handOver);

    IMatchOverlay* getOverlay() const { return overlay; }
    kite::KTMenuItemSprite* getPlayButton() const { return playButton; }
    kite::KTLabelTTF* getHeadline() const { return headline; }
    kite::KTLabelTTF* getRoundLine() const { return roundLine; }
    bool isPlayButtonActive() const { return playButtonActive; }

private:
    // A line of 14-point text across the player-switch overlay at height y; null without one.
    kite::KTLabelTTF* addOverlayLine(const std::string& text, float y);
    // The round the overlay announces: the next one when the last side of a round has ended.
    int roundToShow() const;
    // In a campaign the human side, player 0, is on turn; the turn order may put the computer first.
    bool isHumanCampaignTurn() const;
    void setText(kite::KTLabelTTF* line, const std::string& text);
    void hideMap(float delay);
    // The turn data counts as delivered; only a confirmed send lets the match file go, so a
    // turn whose sending timed out can still be sent again.
    void turnDataDelivered(bool confirmed);

    int32_t round;
    int32_t turnCount;
    int32_t currentIndex;
    int64_t sendTime;
    kite::KTArray* turnOrder;
    IMatchOverlay* overlay;
    // The overlay's layer, retained.
    kite::KTLayerColor* overlayNode;
    kite::KTMenuItemSprite* playButton;
    kite::KTLabelTTF* headline;
    kite::KTLabelTTF* roundLine;
    GameScene* scene;
    bool overlayShowing;
    bool playButtonActive;
    bool interstitialPending;
    bool overlayReady;
    bool endTurnHandled;
    bool watchLeft;
    // This player's turn of the online match was confirmed sent: the overlay waits for the next.
    bool turnHandedOn;
    // The overlay's line saying the turn is kept, while it is.
    kite::KTLabelTTF* keptLine = nullptr;
};

} // namespace ashvale

#endif
