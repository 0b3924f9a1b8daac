#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "framework/core/Framework.h"

// What the player is told of his matches beyond the service's callbacks.

namespace qvplatform {

void MultiplayerBackendLocal::tell(Notice notice)
{
    // The game may not know the match yet (a copy just started): the folder names its player.
    if (const LocalMatchFile* match = notice.opponent.empty() ? view(notice.matchId) : nullptr) {
        for (const LocalMatchParticipant& participant : match->participants) {
            if (!participant.playerId.empty() && participant.playerId != mPlayer.playerID) {
                notice.opponent = participant.displayName;
            }
        }
    }
    // Through the GL thread's queue, behind the records of the match reported before it.
    std::weak_ptr<int> alive = mAlive;
    qvutil::Framework::runOnGLThread([this, alive, notice]() {
        if (!alive.expired() && mNoticeHandler) {
            // A copy: the handler may replace itself.
            const NoticeHandler handler = mNoticeHandler;
            handler(notice);
        }
    });
}

}  // namespace qvplatform
