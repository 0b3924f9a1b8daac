#ifndef ASHVALE_SCENES_MULTIPLAYERENDSCENE_H
#define ASHVALE_SCENES_MULTIPLAYERENDSCENE_H

#include <ctime>
#include <string>
#include <vector>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "game/match/MyMultiplayerDelegate.h"
#include "game/model/StartSettings.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
} // namespace kite

namespace qvutil {
class TurnbasedMatch;
}

namespace ashvale {

class ControlHandler;
class EndSceneBackgroundLayer;
class MenuButton;
class NumberLabel;
class Player;

// The result screen of an online match: pays the winner's pot (or, when the opponent left, gives
// back the winner's stake and spent gold), shows both players with four statistics and the local gold, counts the open online
// matches and leads to the main menu, the lobby, a rematch or a share of the result.
class MultiplayerEndScene : public kite::KTScene, public kite::KTKeypadDelegate, public MyMultiplayerDelegate {
public:
    MultiplayerEndScene();
    ~MultiplayerEndScene() override;

    // `match` must not be null; `player` is the local player of the match.
    static MultiplayerEndScene* create(qvutil::TurnbasedMatch* match, bool won, Player* player, int levelId,
                                       StartSettings startSettings, float prizePool, bool prizePoolClaimed);
    bool initScene(qvutil::TurnbasedMatch* match, bool won, Player* player, int levelId,
                   const StartSettings& startSettings, float prizePool, bool prizePoolClaimed);

    void onEnter() override;
    void onExit() override;

    void keyBackClicked() override;
    void onResumableMatchesLoaded(const std::string& moduleId, int count) override;
    void onFailedToLoadResumableMatches(const std::string& moduleId) override;
    void onTurnbasedMatchReceived(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;
    void onTurnbasedMatchRemoved(const std::string& moduleId, const std::string& matchId) override;
    void onInvitationReceived(const std::string& moduleId, qvutil::MultiplayerParticipant* player) override;
    void onInvitationRemoved(const std::string& moduleId, const std::string& identifier) override;
    void onFinishedMatch(const std::string& moduleId, qvutil::TurnbasedMatch* match) override;

    void onMenuButtonClicked(MenuButton* button);
    void onClickedMPLobby(MenuButton* button);
    void onRestartButtonClicked(MenuButton* button);
    void onShareButtonClicked(MenuButton* button);
    void onControllerBackClicked();

    void goToMainMenu();
    void goToLobby();
    void restartGame();
    void goToLevelselection();
    void stopSounds();

    void updateOpenGamesLabel();
    void recheckRematch(bool force);
    void updateResourceBar(bool layout);
    void startControlHandler();
    void stopControlHandler();
    void onExitAnimationFinished() {}
    void requestResumableMatches(float);

    // Share picture.
    std::string createShareFilename() const;
    // The share file name for a moment, in local time.
    static std::string shareFilenameAt(std::time_t when);
    // Gives a button back its touches after the share's pause.
    void enableMenuButton(kite::KTNode* node);
    void shareGalleryPic(bool success, const std::string& path);
    void createShareButton();

    // Timeline.
    void startIntroAnimation();
    void statisticsAnimation(kite::KTNode* row);
    void goldLabelAnimation(kite::KTObject* object);
    void startRefundAnimation();
    void spawnParticles(int count, const kite::KTPoint& point);
    void removeSprite(kite::KTNode* sprite);
    void shiningWinnerLabel();
    void startRematchButtonAnimation();
    void startReplayButtonAnimation();
    void startShareButtonAnimation();
    void onIntroAnimationFinished(kite::KTNode* object);
    void exitAnimated();
    void updateGold(kite::KTNode* object);

    EndSceneBackgroundLayer* getBackgroundLayer() const { return backgroundLayer; }
    MenuButton* getMenuButton() const { return menuButton; }
    MenuButton* getLobbyButton() const { return lobbyButton; }
    MenuButton* getReplayButton() const { return replayButton; }
    MenuButton* getShareButton() const { return shareButton; }
    MenuButton* getRematchButton() const { return rematchButton; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTNode* getResourceBar() const { return resourceBar; }
    NumberLabel* getResourceLabel() const { return resourceLabel; }
    kite::KTSprite* getPotSprite() const { return potSprite; }
    NumberLabel* getPotLabel() const { return potLabel; }
    kite::KTSprite* getOpenGamesBadge() const { return openGamesBadge; }
    kite::KTNode* getResultText() const { return resultText; }
    const std::vector<kite::KTNode*>& getStatisticRows() const { return statisticRows; }
    const std::vector<kite::KTSprite*>& getAvatarFrames() const { return avatarFrames; }
    const std::vector<kite::KTSprite*>& getNameBanners() const { return nameBanners; }
    int getGoldPot() const { return goldPot; }
    int getOpenGames() const { return openGames; }
    bool isRefunded() const { return refunded; }
    bool isIntroStarted() const { return introStarted; }
    // The four statistics both result pictures show, in their order.
    static constexpr int kStatisticRows = 4;
    static const char* statisticKey(int row);
    // 0 without a player.
    static int statisticValue(Player* player, int row);
    // A sprite of the frame, or an empty one when the frame is missing.
    static kite::KTSprite* frameSprite(const std::string& frame);
    // A label in the font and size class of the language.
    static kite::KTLabelTTF* textLabel(const std::string& text, int font, int size);

private:
    void payRewards(bool won, float prizePool);
    void initResourceBar(bool won);
    void initHeader();
    void initMiddleContent(bool won);
    void initStatistics();
    void initBasicLayout(bool won);
    void createRematchButton();
    void createReplayButton();
    // `hint`: the text key of what it does, said on hover and focus.
    MenuButton* createSideButton(const char* side, const char* icon, const char* hint, bool right, float y,
                                 void (MultiplayerEndScene::*handler)(MenuButton*));
    // Starts the frame's exit with the scene change as its completion.
    void leave(void (MultiplayerEndScene::*sceneChange)());
    void addFocusButton(MenuButton* button);
    bool canRematch() const;
    bool localPlayerWon() const { return winner != nullptr && winner == localPlayer; }

    EndSceneBackgroundLayer* backgroundLayer;
    MenuButton* menuButton;
    MenuButton* lobbyButton;
    MenuButton* replayButton;
    MenuButton* shareButton;
    MenuButton* rematchButton;
    int32_t levelId;
    int32_t goldPot;
    int32_t openGames;
    // What a refund gave back: the spent gold and the stake.
    int32_t refundGold;
    bool refunded;
    Player* winner;
    Player* loser;
    Player* localPlayer;
    StartSettings startSettings;
    qvutil::TurnbasedMatch* match;
    kite::KTNode* resourceBar;
    kite::KTSprite* resourceMiddle;
    kite::KTSprite* resourceEdge;
    kite::KTSprite* resourceEdgeFlipped;
    kite::KTSprite* resourceIcon;
    NumberLabel* resourceLabel;
    float barWidth;
    kite::KTSprite* potSprite;
    NumberLabel* potLabel;
    std::vector<kite::KTSprite*> nameBanners;
    std::vector<kite::KTSprite*> avatarFrames;
    std::vector<kite::KTNode*> statisticRows;
    kite::KTNode* resultText;
    kite::KTSprite* openGamesBadge;
    kite::KTLabelTTF* badgeLabel;
    bool prizePoolClaimed;
    // The pictures' scale in the header's band once the intro has shown them.
    float avatarScale = 1.0f;
    bool introStarted;
    ControlHandler* controlHandler;
};

} // namespace ashvale

#endif
