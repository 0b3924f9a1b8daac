#ifndef ASHVALE_MATCH_GAMESCENE_H
#define ASHVALE_MATCH_GAMESCENE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "framework/services/input/InputDelegate.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/IGlobalHud.h"
#include "game/core/KeyboardPadKeys.h"
#include "game/model/MatchModes.h"
#include "game/model/StartSettings.h"
#include "game/match/TurnCheck.h"
#include "game/units/MapMatch.h"
#include "game/model/MatchState.h"
#include "game/units/IMatchScene.h"

namespace kite {
class KTArray;
}

namespace qvutil {
class TurnbasedMatch;
}

namespace ashvale {

class ControllerCursor;
class DataInputStream;
class DataOutputStream;
class GameEndHandler;
class HexMap;
class HexTile;
struct LevelDataPlayer;
class MPDestroyAllHandler;
class NeutralHandler;
class Player;
class SerializableUnit;
class TurnHandler;

// The match: owns the map, the players in level order, the rule handlers and the turn handler,
// fills the application context with the match keys and places the level's units. While the
// match runs it is the game controller's input delegate and drives the controller cursor, which
// the keyboard drives too: the arrows move it, Enter confirms, and the match's own keys below
// stand for the pad's other buttons.
class GameScene : public kite::KTScene,
                  public kite::KTKeypadDelegate,
                  public IGameEventReceiver,
                  public qvutil::InputDelegate,
                  public KeyboardPadKeys,
                  public MapMatch,
                  public IMatchScene {
public:
    // The keyboard's keys of a match beside the arrows, Enter and Escape (the pad's back button).
    static constexpr kite::ktKeypadCode kKeyEndTurn = 'e';
    static constexpr kite::ktKeypadCode kKeyActions = ' ';
    static constexpr kite::ktKeypadCode kKeyNextUnit = kite::kKTKeyTab;
    static constexpr kite::ktKeypadCode kKeyNextBase = 'b';

    GameScene();
    ~GameScene() override;

    // `modes` are how the match is played (autoplay, a check, ...): a person's match by default.
    static GameScene* createWithLevelId(int levelId, const StartSettings& startSettings,
                                        qvutil::TurnbasedMatch* tbmpMatch, bool aiShow,
                                        const MatchModes& modes = MatchModes());
    bool initWithLevelId(int levelId, const StartSettings& startSettings, qvutil::TurnbasedMatch* tbmpMatch,
                         bool aiShow);

    // An online match continued from its match file, which holds the last turn data. On the
    // opponent's turn the board is only watched: nothing on it answers this player's input.
    static GameScene* createWithTBMPSavegame(qvutil::TurnbasedMatch* tbmpMatch);
    bool initWithTBMPSavegame(qvutil::TurnbasedMatch* tbmpMatch);

    // A match continued from the slot file of a level, or from a save game's bytes.
    static GameScene* createWithSavegame(int levelId, int spot, bool aiShow);
    static GameScene* createWithSavegame(DataInputStream* stream, bool aiShow, const MatchModes& modes = MatchModes());
    bool initWithSavegame(int levelId, int spot, bool aiShow);
    // False, after one logged error, for a missing, cut short or corrupt save game.
    bool initWithSavegame(DataInputStream* stream, bool aiShow);
    // The match of a save already read into its record (SavegameCheck::read); `name` names the
    // save in the log. Null, logged, when a part of it cannot be made.
    static GameScene* createWithRecord(const MatchRecord& record, const std::string& name, bool aiShow,
                                       const MatchModes& modes = MatchModes());
    bool initWithRecord(const MatchRecord& record, const std::string& name, bool aiShow);

    void onEnter() override;
    void onExit() override;
    void handleEvent(const Message& message) override;

    void setupContext();
    void buildScene();

    int getLevelId() const { return levelId; }
    GameMode getGameMode() const { return startSettings.gameMode; }
    const StartSettings& getStartSettings() const { return startSettings; }
    qvutil::TurnbasedMatch* getTBMPMatchData() const { return tbmpMatch; }
    bool isSingleplayerMode() const { return startSettings.gameMode == GAME_MODE_CAMPAIGN; }
    bool isMultiplayerMode() const { return ashvale::isMultiplayerMode(startSettings.gameMode); }
    bool isTutorial() const { return tutorial; }
    // An online match the service reports completed.
    bool isCompletedTBMPMatch() const;
    // An online match shown while the opponent holds the turn.
    bool isWatchingTBMPMatch() const { return watching; }
    TurnHandler* getTurnHandler() const { return turnHandler; }
    GameEndHandler* getGameEndHandler() const { return gameEndHandler; }
    MPDestroyAllHandler* getDestroyAllHandler() const { return destroyAllHandler; }
    HexMap* getMap() const { return map; }
    kite::KTArray* getPlayers() const { return players; }
    Player* getProfilePlayer() const;
    int getKills() const;
    int getLocalGold() const;
    float getPrizePool() const { return prizePool; }
    bool isPrizePoolClaimed() const { return prizePoolClaimed; }
    void setPrizePoolClaimed() { prizePoolClaimed = true; }
    const std::string& getWinningParticipantID() const { return winningParticipantId; }
    void setWinningParticipantID(const std::string& id) { winningParticipantId = id; }
    int getXp() const { return xp; }
    void setXp(int value) { xp = value; }
    void addXp(int value) { xp += value; }
    // The profile's experience and gold the match plays with; 0 in pass-and-play.
    int loadXp() const;
    int loadGold() const;
    // Stores the profile's new experience and gold and saves it; nothing in pass-and-play.
    void saveNewXPAndGold(int newXp, int gold, bool);

    void setupPrizePool() {}
    void incPrizePool(float amount) override;
    void setPrizePool(float amount) { prizePool = amount; }
    // The match's state now: its units' records, the sides' accounts, the turn counters and the
    // seeded generator.
    MatchState currentState();

    // The match as the order rules read it: the map's, with the sides in level order and the
    // level's script.
    IMatchPlayer* sideAt(int index) override;
    bool runsScript() override;

    // Writes the match to its slot file, or online to its match file. The player statistics go to
    // the player profile once it takes them.
    void saveGame();
    void savePlayerStats(bool);
    void writeSaveGameData(DataOutputStream* stream, int version);
    // The match as its save holds it, in the layout of `version`.
    MatchRecord recordOf(int version);
    // The slot spot the save after one to the given spot goes to. There is one spot: a match
    // loaded from a spot of 0 or more saves to spot 0.
    static int calculateNextSaveSpot(int spot);
    int getNextSaveSpot() const { return nextSaveSpot; }
    // The seal the state this match was loaded from ended with; false when it had none.
    bool isSealed() const { return sealed; }
    const TurnCheck::Seal& getSeal() const { return seal; }
    int getSaveVersion() const { return saveVersion; }

    // A match waiting on its player, with nothing moving but its scenery (markers bobbing, flags
    // waving), rests at a frame every this many refreshes once the player has left it alone.
    static constexpr int kWaitingRestInterval = 4;
    // The player's turn with no cutscene, replay, blocked interface or motion towards an end (a
    // unit's move, the camera's travel, a fade) under way.
    bool waitsOnPlayer() const;

    // Game controller; and the match's resting rate.
    void update(float dt) override;
    // Lays the match out for the window's shape when it changed since it was last laid out (a
    // resize or a fullscreen switch): as a match started in that shape, the tile in the middle
    // of the window staying there.
    // The scene's own size is the area it is laid out in.
    void followWindowShape();
    void onEnterTransitionDidFinish() override;
    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;
    // Popups and the display take the controller and give it back through these.
    void startControler();
    void stopControler();
    bool getControlerActive() const;
    void setControlerActive(bool active) override;
    bool isControllerCursorEnabled() const;
    void setControllerCursorEnabled(bool enabled);
    void setControllerCursorPosition(HexTile* tile);
    void setControllerCursorPosition(int x, int y);
    void resetAxis();
    ControllerCursor* getControllerCursor() const { return controllerCursor.get(); }
    // The display's interaction buttons that exist, are visible and are enabled.
    int getSpecialAbilityCount();
    // The back key: the notification layer first; then as the pad's back button for a selected
    // unit (it leaves the display's buttons, an interaction mode or the selection), else the
    // display's pause; or a skip while the interface is blocked.
    void keyBackClicked() override;
    // Whether the match's cursor takes the pad and the keys now (the unit's buttons may hold them).
    bool holdsThePad() const;
    // Gives the keys held by the unit's buttons back to the cursor, as their back key does; false
    // when the cursor holds them already or nobody took the back key.
    bool handKeysBackToCursor();
    void ktKeyDown(kite::ktKeypadCode key) override;
    void ktKeyUp(kite::ktKeypadCode key) override;
    void showKeyboardFocus() override;

    // Button releases closer together than this are not taken.
    static constexpr float CONTROLLER_THROTTLE_TIME = 0.2f;

    // The heads-up display of the running match; null outside a match or before it exists.
    static IGlobalHud* getGlobalHud() { return IGlobalHud::shown(); }
    static void setGlobalHud(IGlobalHud* hud) { IGlobalHud::setShown(hud); }

    // How the match is played, as it was made.
    const MatchModes& getModes() const { return modes; }
    bool isAutoplay() const { return modes.autoplay; }
    bool isChecking() const { return modes.checking; }
    // The online autoplay writes a person's copy of its match and its own whole state in turn:
    // whether the computer's plans stay out of what is written and recorded from now on.
    void setComputerPlansHidden(bool hidden);

protected:
    // The side of a level's player record: a human side, or in a campaign the computer for every
    // record after the first. Null when that side cannot be made.
    virtual Player* createPlayer(int index, const LevelDataPlayer& record);
    // The same side made from its save-game record.
    virtual Player* createPlayerFromRecord(int index, const SideRecord& record);
    // The side made as the match's modes have it play: allowances, record view, replays watched.
    Player* withModes(Player* player) const;

private:
    // False when a carrier is given more cargo than it holds.
    bool placeUnits(int levelId);
    // The rule handlers, the turn handler and the match's controls, once the players are listed.
    void createHandlers();
    void takeHead(const MatchRecord& record);
    bool takePlayers(const MatchRecord& record);
    // Online: names, participant ids and the local side's gold of players read from a state;
    // false when a side has no participant or both sides the same.
    bool takeParticipants();
    // Keeps the online match and names it in the application context.
    void setTBMPMatch(qvutil::TurnbasedMatch* match);
    // Builds the match of a save's record, checked whole; false, logged, when a part cannot be
    // made. `name` names the save in the log.
    bool buildFromRecord(const MatchRecord& record, const std::string& name, bool aiShow, uint64_t scriptStops);
    // Makes the saved units; `loaded` receives the record of each unit made, by id.
    bool takeUnits(const MatchRecord& record, std::map<int32_t, SerializableUnit>& loaded);
    void takeScriptState(const MatchRecord& record);
    // Null when the save was read from no stream.
    bool failSavegame(DataInputStream* stream);
    void setAnimationsPaused(bool paused);
    // Registers or unregisters the map's touch, mouse and key input with the engine.
    void setMapInputEnabled(bool enabled);

    int32_t levelId;
    StartSettings startSettings;
    qvutil::TurnbasedMatch* tbmpMatch;
    HexMap* map;
    kite::KTArray* players;
    MPDestroyAllHandler* destroyAllHandler;
    GameEndHandler* gameEndHandler;
    TurnHandler* turnHandler;
    NeutralHandler* neutralHandler;
    float prizePool;
    int32_t xp;
    bool tutorial;
    bool animationsPaused;

    bool uiBlockSuspended;
    bool prizePoolClaimed;
    bool watching;
    std::string winningParticipantId;
    int32_t nextSaveSpot;
    // The version online match files are written with: that of the state the match came from.
    int32_t saveVersion;
    bool sealed = false;
    TurnCheck::Seal seal;
    std::unique_ptr<ControllerCursor> controllerCursor;

    MatchModes modes;
};

} // namespace ashvale

#endif
