#ifndef ASHVALE_SCENES_MATCHLISTSCENE_H
#define ASHVALE_SCENES_MATCHLISTSCENE_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/scene/KTScene.h"
#include "game/match/MyMultiplayerDelegate.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTLabelTTF;
}

namespace qvplatform {
struct LocalMatchFile;
}

namespace ashvale {

// The online lobby: every match of this player in the match folder, a row each with the
// opponent, the level, the round, whose turn it is and how it ended. A row opens its match (to
// play on this player's turn, to look at it on the other's, or to see the result), offers a
// rematch of an ended match and takes an ended match off the list; an invitation's row accepts
// or declines it. The matches other players opened and nobody joined yet have a row each too,
// with the map, the side left free and the stake: its join starts a match of the map as the
// online level selection does, which joins that match. Invite lists the players met in the folder: the next match this player starts
// is kept for the one chosen. The rows follow the folder while the scene is on stage.
class MatchListScene : public kite::KTScene, public kite::KTKeypadDelegate, public MyMultiplayerDelegate {
public:
    static constexpr int kRowsPerPage = 4;

    struct Row {
        std::string matchId;
        kite::KTLabelTTF* text = nullptr;
        kite::KTLabelTTF* state = nullptr;
        // The opponent's picture, or its placeholder until the picture is read from the folder.
        kite::KTNode* picture = nullptr;
        MenuButton* open = nullptr;
        MenuButton* rematch = nullptr;
        MenuButton* remove = nullptr;
        MenuButton* accept = nullptr;
        MenuButton* decline = nullptr;
        // In another player's open match: takes the side he left free.
        MenuButton* join = nullptr;
        // In the list of players to invite: the player of the row.
        std::string playerId;
        std::string playerName;
        MenuButton* invite = nullptr;
    };

    static MatchListScene* create();
    bool init() override;
    ~MatchListScene() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    const std::vector<Row>& getRows() const { return rows; }
    int getPage() const { return page; }
    int getPageCount() const;
    MenuButton* getBackButton() const { return backButton; }
    MenuButton* getInviteButton() const { return inviteButton; }
    // Whether the rows are the players to invite rather than the matches.
    bool isChoosingInvitee() const { return choosingInvitee; }
    MenuButton* getNextPageButton() const { return nextButton; }
    MenuButton* getPreviousPageButton() const { return previousButton; }
    kite::KTLabelTTF* getEmptyText() const { return emptyText; }

    // Reads the folder again and lays out the rows of the current page.
    void refresh();
    // The same, when the rows would show something else than they do and no row is being
    // touched; the scene's look at the folder every second and the service's news come here.
    void refreshIfChanged();

    void onResumeTurnBasedGame(const std::string& module, Match* match) override;
    void onFailedToResumeTurnBasedGame(const std::string& module, bool) override;
    void onTurnbasedMatchReceived(const std::string& module, Match*) override;
    void onTurnbasedMatchRemoved(const std::string& module, const std::string&) override;
    void onLoginSuccess(const std::string& module, Participant*) override;

private:
    enum RowButton {
        ROW_DECLINE,
        ROW_ACCEPT,
        ROW_REMOVE,
        ROW_REMATCH,
        ROW_INVITE,
        ROW_RESULT,
        ROW_PLAY,
        ROW_VIEW,
        ROW_JOIN
    };
    // What a row shows, right to left for its buttons.
    struct RowPlan {
        std::string matchId;
        std::string playerId;
        std::string playerName;
        std::string text;
        std::string state;
        // The player whose picture the row shows; empty for none.
        std::string picturePlayer;
        bool pictureKnown = false;
        std::vector<RowButton> buttons;
        bool operator==(const RowPlan& other) const;
        bool operator!=(const RowPlan& other) const { return !(*this == other); }
    };

    MatchListScene();
    void clearRows();
    // The rows of the current page: the matches, or the players to invite.
    std::vector<RowPlan> describe();
    void lay(std::vector<RowPlan> plans);
    // A finger is down on a row's button.
    bool isTouchingRow() const;
    // A row's plate, `picture` (may be null) and its two lines at `slot`; answers the line of the
    // row's buttons.
    float addRowText(int slot, const std::string& text, const std::string& state, kite::KTNode* picture = nullptr);
    // The picture of a player met in the folder for the row at `slot`, made once: the rows are
    // laid out again every poll.
    kite::KTNode* pictureOf(const std::string& playerId, size_t slot);
    // A button of the row, right of the earlier ones.
    MenuButton* addRowButton(const char* key, SEL_MenuButton click, float y, float& right);
    Row* rowOf(MenuButton* button);
    void onOpenClicked(MenuButton* button);
    void onRematchClicked(MenuButton* button);
    void onRemoveClicked(MenuButton* button);
    void onAcceptClicked(MenuButton* button);
    void onDeclineClicked(MenuButton* button);
    void onJoinClicked(MenuButton* button);
    void onInviteClicked(MenuButton*);
    void onInviteeClicked(MenuButton* button);
    void onBackClicked(MenuButton*);
    void onNextPageClicked(MenuButton*);
    void onPreviousPageClicked(MenuButton*);
    void pollFolder(float);
    // The level of a match, from the head of its turn data, else the one map its variant names; 0
    // when neither tells (before the first turn of a variant that several maps share) or the head
    // cannot be read.
    int levelOf(const qvplatform::LocalMatchFile& match);
    // The row of another player's open match.
    RowPlan describeOpen(const qvplatform::LocalMatchFile& match, int64_t side, int levelId);

    kite::KTNode* rowLayer;
    kite::KTLabelTTF* emptyText;
    MenuButton* backButton;
    MenuButton* inviteButton;
    MenuButton* nextButton;
    MenuButton* previousButton;
    std::vector<Row> rows;
    std::vector<RowPlan> shownPlans;
    bool laidOut = false;
    // Match id to the revision read and the level found in it.
    std::map<std::string, std::pair<int64_t, int>> levels;
    // Row slot and player id to the picture node, held by the scene.
    std::map<std::string, kite::KTNode*> pictures;
    bool choosingInvitee;
    int matchCount;
    int page;
    // A match asked for and not yet handed back by the service: taps wait for it.
    bool opening;
};

} // namespace ashvale

#endif
