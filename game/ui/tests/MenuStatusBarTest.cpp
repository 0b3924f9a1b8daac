/*
 * Checks how the player's profile turns into a rank insignia with stars and into two status bars,
 * one of fixed width and one that grows with its texts. The fixture registers frames of known
 * sizes, and the tests set experience, name or gold in the profile before creating a widget,
 * because creation reads them. Later changes go through updateWithData, which takes name and gold
 * as arguments and rebuilds the self-sizing bar's insignia from the profile.
 */
#include <gtest/gtest.h>

#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/Utility.h"
#include "game/ui/MenuStatusBar.h"
#include "game/ui/MenuStatusBarTop.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/RankSprite.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

// Insignia half the width of the design, so star positions show their scaling.
constexpr float kInsigniaWidth = 314.0f;

class MenuStatusBarTest : public test::SettingsSceneTest {
protected:
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        // Frames are needed for the whole list, as the experience set in a test decides which one
        // is looked up.
        for (const char* rank : PLAYER_RANK_IDENTIFIERS) {
            addFrame(rank, kInsigniaWidth, 120);
        }
        addFrame("RanksStar1", 20, 20);
        addFrame("RanksStar2", 22, 22);
        addFrame("PlayerInfoBigEdgeNeutral", 40, 30);
        addFrame("PlayerInfoBigMiddleNeutral", 20, 30);
        addFrame("GoldIcon", 24, 24);
    }

    static bool shows(kite::KTSprite* sprite, const char* frame)
    {
        return sprite->isFrameDisplayed(kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }
};

// Stars count the progress inside a rank: 1 on reaching it, 5 on the last point before the next.
// Experience far beyond the last threshold tested stays at General with 5 stars. Colonel is the
// one rank here that uses the second star picture.
TEST_F(MenuStatusBarTest, RankInsigniaFollowsExperience)
{
    struct Case {
        int xp;
        const char* insignia;
        int stars;
        const char* star;
    };
    const Case cases[] = {
        {0, "Corporal", 1, "RanksStar1"},
        {Utility::getXpForRank(1) - 1, "Corporal", 5, "RanksStar1"},
        {Utility::getXpForRank(2), "Leutenant", 1, "RanksStar1"},
        {Utility::getXpForRank(5), "Colonel", 1, "RanksStar2"},
        {Utility::getXpForRank(6) - 1, "Colonel", 5, "RanksStar2"},
        {Utility::getXpForRank(6) * 10, "General", 5, "RanksStar1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        profile->setXp(c.xp);
        RankSprite* insignia = RankSprite::createWithProfileData();
        ASSERT_NE(nullptr, insignia);
        EXPECT_TRUE(shows(insignia, c.insignia));
        // Stops the test on a wrong count, so that the loop does not index past the children.
        ASSERT_EQ(c.stars, int(insignia->getChildrenCount()));
        for (int i = 0; i < c.stars; ++i) {
            auto* star = static_cast<kite::KTSprite*>(insignia->getChildren()->objectAtIndex(i));
            EXPECT_TRUE(shows(star, c.star));
            // Star positions are scaled by insignia width over design width, here 314 / 628 = 0.5.
            // The first star is at 216 / 2 = 108 and the fifth at (216 + 198) / 2 = 207.
            EXPECT_FLOAT_EQ((216.0f + 49.5f * float(i)) / 2.0f, star->getPosition().x);
            EXPECT_FLOAT_EQ(101.0f / 2.0f, star->getPosition().y);
        }
    }
}

TEST_F(MenuStatusBarTest, MissingInsigniaFrameGivesNoSprite)
{
    // With 0 experience the insignia is Corporal, so taking away that one frame is enough to make
    // creation return null.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("Corporal");
    profile->setXp(0);
    EXPECT_EQ(nullptr, RankSprite::createWithProfileData());
}

TEST_F(MenuStatusBarTest, TopBarKeepsItsWidthAndShowsTheProfile)
{
    profile->setName("Anna");
    profile->setGold(1234);
    MenuStatusBarTop* bar = MenuStatusBarTop::create();
    ASSERT_NE(nullptr, bar);
    scene->addChild(bar);
    EXPECT_EQ(std::string("Anna"), bar->getNameLabel()->getString());
    ASSERT_NE(nullptr, bar->getGoldLabel());
    EXPECT_EQ(1234, bar->getGoldLabel()->getValue());
    EXPECT_FLOAT_EQ(MenuStatusBarTop::kWidth, bar->getContentSize().width);
    EXPECT_FLOAT_EQ(30.0f, bar->getContentSize().height);

    // A long name must not widen this bar. The values passed here replace those taken from the
    // profile.
    bar->updateWithData("A commander with a remarkably long name", 7);
    EXPECT_FLOAT_EQ(MenuStatusBarTop::kWidth, bar->getContentSize().width);
    EXPECT_EQ(7, bar->getGoldLabel()->getValue());
    frame();
}

TEST_F(MenuStatusBarTest, SelfSizingBarGrowsWithItsTextsAndCarriesTheInsignia)
{
    profile->setXp(0);
    MenuStatusBar* bar = MenuStatusBar::create();
    ASSERT_NE(nullptr, bar);
    scene->addChild(bar);

    bar->updateWithData("Al", 5);
    const float shortWidth = bar->getContentSize().width;
    const float shortName = bar->getNameLabel()->getContentSize().width;
    // The content size leaves out the label's own scale, so it has to be multiplied in to get the
    // width taken up in the bar.
    const float shortGold = bar->getGoldLabel()->getContentSize().width * bar->getGoldLabel()->getScaleX();
    // The width is the sum of the gold icon at half size (24 x 0.5 = 12), both texts, a fixed 80
    // and the spacing. Texts of 20 and 30 points would give 142 plus kSpacing.
    EXPECT_FLOAT_EQ(24.0f * 0.5f + shortGold + shortName + 80.0f + MenuStatusBar::kSpacing, shortWidth);
    RankSprite* first = bar->getRankSprite();
    ASSERT_NE(nullptr, first);
    EXPECT_FLOAT_EQ(shortWidth / 2.0f, first->getPosition().x);
    EXPECT_FLOAT_EQ(0.4f, first->getScale());

    // The profile changes first, since the update picks the insignia from its experience.
    profile->setXp(Utility::getXpForRank(3));
    bar->updateWithData("Alexander of the Long Name", 123456);
    const float longName = bar->getNameLabel()->getContentSize().width;
    const float longGold = bar->getGoldLabel()->getContentSize().width * bar->getGoldLabel()->getScaleX();
    EXPECT_GT(longName, shortName);
    EXPECT_GT(longGold, shortGold);
    // Icon, fixed part and spacing cancel out, so the bar may grow by exactly what the two texts
    // grew.
    EXPECT_FLOAT_EQ(shortWidth + (longName - shortName) + (longGold - shortGold), bar->getContentSize().width);
    EXPECT_EQ(NumberLabel::atlasText(123456, "gfx/numbers.PNG"), bar->getGoldLabel()->getString());
    ASSERT_NE(nullptr, bar->getRankSprite());
    EXPECT_TRUE(shows(bar->getRankSprite(), "Captain"));
    // The old insignia is gone, not stacked under the new one.
    int insignias = 0;
    for (unsigned int i = 0; i < bar->getChildrenCount(); ++i) {
        // The bar's children are of mixed types; the cast yields null for those that are not
        // insignias.
        insignias += dynamic_cast<RankSprite*>(bar->getChildren()->objectAtIndex(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(1, insignias);
    frame();
}

} // namespace
} // namespace ashvale
