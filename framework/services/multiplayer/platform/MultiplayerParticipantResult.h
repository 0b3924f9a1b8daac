#pragma once

#include <cstdint>
#include <string>

namespace qvplatform {

// One participant's final result as the bridge hands it to a backend; the rank is the position in
// the list the game gave, 0 first.
class MultiplayerParticipantResult {
public:
    static MultiplayerParticipantResult createWithParticipantId(const std::string& participantId, uint64_t result,
                                                                int rank);
    void initWithParticipantId(const std::string& participantId, uint64_t result, int rank);

    const std::string& participantId() const { return mParticipantId; }
    uint64_t result() const { return mResult; }
    int rank() const { return mRank; }

private:
    std::string mParticipantId;
    uint64_t mResult = 0;
    int mRank = 0;
};

}  // namespace qvplatform
