#include <vector>

#include <gtest/gtest.h>

#include "game/match/AiData.h"
#include "game/match/BestChoice.h"

namespace ashvale {
namespace {

class BestChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { data = new AiData(); }
    void TearDown() override { data->release(); }

    // Offers candidate i with scores[i] in turn, after the side's decisions started from the seed;
    // the index of the one chosen, -1 for none.
    int choose(const std::vector<int>& scores, int bar, BetterScore better = BetterScore::kHigher,
               unsigned long seed = 1)
    {
        data->startDecisions(seed);
        BestChoice<const int*, int> choice(data, bar, better);
        for (size_t i = 0; i < scores.size(); ++i) {
            choice.offer(&indices[i], scores[i]);
        }
        return choice.get() != nullptr ? *choice.get() : -1;
    }

    // How often each index is chosen over the seeds 1 to `seeds`.
    std::vector<int> tally(const std::vector<int>& scores, int seeds)
    {
        std::vector<int> counts(scores.size(), 0);
        for (int seed = 1; seed <= seeds; ++seed) {
            const int chosen = choose(scores, 0, BetterScore::kHigher, static_cast<unsigned long>(seed));
            if (chosen >= 0) {
                ++counts[static_cast<size_t>(chosen)];
            }
        }
        return counts;
    }

    AiData* data = nullptr;
    const int indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};

TEST_F(BestChoiceTest, TheBestBeyondTheBarIsTakenAndALevelThatKeepsTheFirstKeepsIt)
{
    data->setDrawsTies(false);
    struct Case {
        const char* name;
        std::vector<int> scores;
        int bar;
        BetterScore better;
        int expected;
    };
    const Case cases[] = {
        {"the highest", {3, 5, 4}, 0, BetterScore::kHigher, 1},
        {"the first of the highest", {3, 5, 5, 5}, 0, BetterScore::kHigher, 1},
        {"as good as the bar is not enough", {2, 2}, 2, BetterScore::kHigher, -1},
        {"the first of the lowest", {7, 4, 4, 9}, 10, BetterScore::kLower, 1},
        {"nothing offered", {}, 0, BetterScore::kHigher, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose(c.scores, c.bar, c.better), c.expected) << c.name;
    }
}

// The draws come from the side's decisions, which the match's generator starts: each of equally
// good candidates is as likely, a better one starts the draw afresh, and a seed repeats its choice.
TEST_F(BestChoiceTest, EqualCandidatesAreDrawnAlikeFromTheSidesDecisions)
{
    const int seeds = 400;
    // Four equal after a worse one: 100 each expected; 70 lies more than three deviations below.
    for (int count : tally({1, 4, 4, 4, 4}, seeds)) {
        if (count != 0) {
            EXPECT_GE(count, 70);
            EXPECT_LE(count, 130);
        }
    }
    EXPECT_EQ(tally({1, 4, 4, 4, 4}, seeds)[0], 0);

    const std::vector<int> restarted = tally({5, 5, 5, 6, 6}, seeds);
    EXPECT_EQ(restarted[0] + restarted[1] + restarted[2], 0);
    EXPECT_GE(restarted[3], 160);
    EXPECT_GE(restarted[4], 160);

    for (unsigned long seed : {3UL, 77UL, 1234UL}) {
        EXPECT_EQ(choose({2, 2, 2, 2}, 0, BetterScore::kHigher, seed),
                  choose({2, 2, 2, 2}, 0, BetterScore::kHigher, seed))
            << seed;
    }
}

TEST_F(BestChoiceTest, ARuleAboveTheScoreTakesAndOnlyComparableCandidatesTie)
{
    for (unsigned long seed = 1; seed <= 50; ++seed) {
        data->startDecisions(seed);
        BestChoice<const int*, int> choice(data, 0);
        choice.offer(&indices[0], 3);
        // Not comparable: an equal score does not compete, a better one still wins.
        EXPECT_FALSE(choice.offer(&indices[1], 3, false));
        ASSERT_EQ(choice.get(), &indices[0]) << seed;
        choice.take(&indices[2], 1);
        EXPECT_EQ(choice.get(), &indices[2]);
        EXPECT_EQ(choice.getBest(), 1);
        EXPECT_TRUE(choice.offer(&indices[3], 2, false));
        EXPECT_EQ(choice.get(), &indices[3]);
    }
    // Without the side's record nothing is drawn: the first of equals stays.
    BestChoice<const int*, int> unrecorded(nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        unrecorded.offer(&indices[i], 2);
    }
    EXPECT_EQ(unrecorded.get(), &indices[0]);
}

} // namespace
} // namespace ashvale
