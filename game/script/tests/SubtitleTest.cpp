/*
 * Checks how long a text stays on screen and how Subtitle sizes, places, fades and shows its box.
 * The fixture registers plain one-colour frames of known size, so expected scales can be worked
 * out by hand, and it purges the shared managers after each test so that no layer, sound or
 * profile state carries over. Box sizes are compared with the measured size of the subtitle's own
 * label, which keeps them independent of the font. The tests that draw run frames and read pixels
 * back from the screen.
 */
#include "game/script/Subtitle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/TextLengthCalculator.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;
using test::SubtitleTestFrames;

// Long enough to wrap in a narrow box; joined to itself it also passes the width at which an
// unwrapped box has to stretch its halves.
const std::string kLongText =
    "The bridge at Ashford must hold until the relief column arrives from the east before nightfall.";

class SubtitleTest : public test::UiSceneTest {
protected:
    // The layer is cleaned up while its singleton still exists, and the base class's own teardown
    // comes last.
    void TearDown() override
    {
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        PlayerProfile::purgeInstance();
        UiSceneTest::TearDown();
    }

    // Gives null both for a missing tag and for a child that is no sprite, so one ASSERT_NE covers
    // either failure.
    static kite::KTSprite* half(Subtitle* subtitle, int tag)
    {
        return dynamic_cast<kite::KTSprite*>(subtitle->getChildByTag(tag));
    }

    // Built with the fixture, before SetUp, and destroyed with it, after TearDown, so the frames
    // are there for the whole test body.
    SubtitleTestFrames frames;
};

TEST(TextLengthCalculatorTest, DisplayTimeFollowsTheBytesAndTheLanguage)
{
    // The usual rate is 10 bytes a second and that of zh is 2, with the result held between 2 and
    // 10 seconds: 60 / 10 = 6, 200 / 10 = 20 becomes 10, and 3 / 2 = 1.5 becomes 2. Only the bare
    // code gets the zh rate: zh_CN gives 30 / 10 = 3, and an empty language counts like en.
    const struct {
        size_t bytes;
        const char* language;
        float seconds;
    } cases[] = {
        {15, "en", 2.0f},  {60, "en", 6.0f},  {200, "en", 10.0f}, {0, "en", 2.0f},
        {10, "zh", 5.0f},  {30, "zh", 10.0f}, {3, "zh", 2.0f},
        {30, "zh_CN", 3.0f}, {60, "zh_CN", 6.0f}, {60, "", 6.0f},
    };
    for (const auto& entry : cases) {
        EXPECT_FLOAT_EQ(entry.seconds, TextLengthCalculator::getDisplaytime(entry.bytes, entry.language))
            << entry.bytes << " bytes in " << entry.language;
    }
}

// The default locale comes from the environment; a UTF-8 text counts its bytes.
TEST(TextLengthCalculatorTest, TheDefaultLocaleChoosesTheRate)
{
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Copied into strings, because a pointer from getenv may not survive a change to the
    // environment. An empty optional means the variable was unset, which the restore must tell
    // apart from an empty value.
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i) {
        if (const char* value = std::getenv(names[i])) {
            saved[i] = value;
        }
        // All four are cleared so that the settings of the machine running the test cannot outrank
        // the one under test.
        unsetenv(names[i]);
    }
    // One calculator serves every locale below, so the environment has to be read at each call and
    // not once at construction.
    TextLengthCalculator calculator;
    // Ten characters of three bytes each.
    const std::string chinese = "\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5"
                                "\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5\xe6\xa1\xa5";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_FLOAT_EQ(3.0f, calculator.getDisplaytimeForString(chinese));
    // The same 30 bytes now take 30 / 2 = 15 seconds, cut to 10. The locale must be reduced to its
    // language first, since a full zh_CN would be timed at the usual rate.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_FLOAT_EQ(10.0f, calculator.getDisplaytimeForString(chinese));
    EXPECT_FLOAT_EQ(2.0f, calculator.getDisplaytimeForString("abc"));
    // LC_ALL outranks LANG, so it has to go before LANG can have an effect.
    unsetenv("LC_ALL");
    setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_FLOAT_EQ(5.0f, calculator.getDisplaytimeForString("0123456789"));
    // A failed EXPECT does not end the test, so the environment is restored even when a rate is
    // wrong.
    for (int i = 0; i < 4; ++i) {
        if (saved[i]) {
            setenv(names[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

TEST_F(SubtitleTest, AnEmptyTextIsInvisibleUntilATextIsSet)
{
    // Creation succeeds with an empty text; the subtitle is merely hidden, and setString switches
    // the visibility in both directions.
    Subtitle* subtitle = Subtitle::createWithText("", 2, true, 9.0f, true, 0.0f);
    ASSERT_NE(nullptr, subtitle);
    EXPECT_FALSE(subtitle->isVisible());
    EXPECT_EQ(2, subtitle->getType());
    subtitle->setString("Advance!");
    EXPECT_TRUE(subtitle->isVisible());
    EXPECT_EQ("Advance!", subtitle->getString());
    subtitle->setString("");
    EXPECT_FALSE(subtitle->isVisible());
}

TEST_F(SubtitleTest, TheBoxFitsTheLabelInWholePoints)
{
    const struct {
        std::string text;
        bool narrow;
    } cases[] = {{"Go", true}, {kLongText, true}, {kLongText + " " + kLongText, false}};
    for (const auto& entry : cases) {
        Subtitle* subtitle = Subtitle::createWithText(entry.text, 2, true, 9.0f, entry.narrow, 0.0f);
        ASSERT_NE(nullptr, subtitle);
        const kite::KTSize text = subtitle->getLabel()->getContentSize();
        const kite::KTSize box = subtitle->getContentSize();
        // Rounded down after the margins of 5 points a side are added: a label 33.4 points wide
        // gives floor(43.4) = 43.
        EXPECT_FLOAT_EQ(std::floor(text.width + 10.0f), box.width) << entry.text;
        EXPECT_FLOAT_EQ(std::floor(text.height + 10.0f), box.height) << entry.text;
        // The halves stretch sideways only once 0.55 of the text width passes the 120-point frame,
        // from about 218 points on; below that the scale stays at 1.
        const float scaleX = std::max(text.width * 0.55f / SubtitleTestFrames::kCommentWidth, 1.0f);
        for (int tag : {Subtitle::kTagLeftHalf, Subtitle::kTagRightHalf}) {
            kite::KTSprite* piece = half(subtitle, tag);
            ASSERT_NE(nullptr, piece);
            EXPECT_FLOAT_EQ(scaleX, piece->getScaleX());
            EXPECT_FLOAT_EQ(box.height / SubtitleTestFrames::kCommentHeight, piece->getScaleY());
            EXPECT_FLOAT_EQ(box.width / 2.0f, piece->getPosition().x);
        }
        // Both halves stand on the box's middle line. The anchor of 1 makes the left one end
        // there, and the flip lets the right one mirror the same art.
        EXPECT_FLOAT_EQ(1.0f, half(subtitle, Subtitle::kTagLeftHalf)->getAnchorPoint().x);
        EXPECT_TRUE(half(subtitle, Subtitle::kTagRightHalf)->isFlipX());
        EXPECT_EQ(subtitle->getLabel(), subtitle->getChildByTag(Subtitle::kTagLabel));
        EXPECT_FLOAT_EQ(box.height - 5.0f, subtitle->getLabel()->getPosition().y);
        EXPECT_FLOAT_EQ(240.0f, subtitle->getPosition().x);
        EXPECT_FLOAT_EQ(320.0f * 0.21f + PlayerProfile::sharedInstance()->getButtonBorderUD() + 5.0f,
                        subtitle->getPosition().y);
    }
    // A narrow box wraps at 2.2 x 0.8 sprite widths, so its halves never stretch sideways; the
    // screen-wide one does.
    EXPECT_LE(Subtitle::createWithText(kLongText, 2, true, 9.0f, true, 0.0f)->getLabel()->getContentSize().width,
              SubtitleTestFrames::kCommentWidth * 2.2f * 0.8f + 0.5f);
    // The narrow limit of 120 * 2.2 * 0.8 = 211.2 points lies just below the 218 or so where
    // stretching begins; this text is not held to it.
    Subtitle* wide = Subtitle::createWithText(kLongText + " " + kLongText, 2, true, 9.0f, false, 0.0f);
    EXPECT_GT(half(wide, Subtitle::kTagLeftHalf)->getScaleX(), 1.0f);
}

TEST_F(SubtitleTest, UpdateSizeRefitsTheBoxAfterANewText)
{
    Subtitle* subtitle = Subtitle::createWithText("Go", 2, true, 9.0f, true, 0.0f);
    // Taken before the change because the refit has to leave both the position and the sideways
    // scale alone: the long text wraps below the stretching width, so its halves only gain height.
    const kite::KTPoint position = subtitle->getPosition();
    const float scaleX = half(subtitle, Subtitle::kTagLeftHalf)->getScaleX();
    const float before = subtitle->getContentSize().height;
    subtitle->setString(kLongText);
    EXPECT_FLOAT_EQ(before, subtitle->getContentSize().height) << "the box waits for updateSize";
    // setString replaces the text but not the box, so a caller has to follow it with this call to
    // have the label measured again.
    subtitle->updateSize();
    const kite::KTSize text = subtitle->getLabel()->getContentSize();
    EXPECT_FLOAT_EQ(std::floor(text.height + 10.0f), subtitle->getContentSize().height);
    EXPECT_GT(subtitle->getContentSize().height, before);
    EXPECT_FLOAT_EQ(subtitle->getContentSize().height / SubtitleTestFrames::kCommentHeight,
                    half(subtitle, Subtitle::kTagRightHalf)->getScaleY());
    EXPECT_FLOAT_EQ(scaleX, half(subtitle, Subtitle::kTagLeftHalf)->getScaleX());
    EXPECT_EQ(position.x, subtitle->getPosition().x);
    EXPECT_EQ(position.y, subtitle->getPosition().y);
}

TEST_F(SubtitleTest, TheWarningShrinksItsSignOnlyInABoxAboutItsHeight)
{
    // The short text gives a box close to the sign's own 32 points, so the sign is drawn at 0.7;
    // the long one wraps into a box tall enough for full size.
    const struct {
        std::string text;
        float scale;
    } cases[] = {{"No connection", 0.7f}, {kLongText, 1.0f}};
    for (const auto& entry : cases) {
        Subtitle* warning = Subtitle::createWithWarning(entry.text, 14.0f, 384.0f);
        ASSERT_NE(nullptr, warning);
        EXPECT_EQ(Subtitle::kTypeWarning, warning->getType());
        const kite::KTSize box = warning->getContentSize();
        // The width is the one passed in, and the height, unlike that of a plain subtitle, is not
        // rounded down.
        EXPECT_FLOAT_EQ(384.0f, box.width);
        EXPECT_FLOAT_EQ(warning->getLabel()->getContentSize().height + 10.0f, box.height);
        // Sign and label are placed by shares of the width: at 384 points the sign stands at 67.2
        // and the label starts at 107.52, running right from its left edge.
        EXPECT_FLOAT_EQ(box.width * 0.28f, warning->getLabel()->getPosition().x);
        EXPECT_FLOAT_EQ(0.0f, warning->getLabel()->getAnchorPoint().x);
        kite::KTSprite* sign = warning->getWarningSign();
        ASSERT_NE(nullptr, sign);
        EXPECT_EQ(warning, sign->getParent());
        EXPECT_FLOAT_EQ(entry.scale, sign->getScale()) << entry.text << ", box height " << box.height;
        EXPECT_FLOAT_EQ(box.width * 0.175f, sign->getPosition().x);
        // Half the box width counts here, not 0.55 of the text: 384 * 0.5 / 120 = 1.6.
        EXPECT_FLOAT_EQ(std::max(box.width * 0.5f / SubtitleTestFrames::kCommentWidth, 1.0f),
                        half(warning, Subtitle::kTagLeftHalf)->getScaleX());
    }
}

TEST_F(SubtitleTest, OpacityReachesTheHalvesTheLabelAndTheSign)
{
    Subtitle* plain = Subtitle::createWithText("Go", 2, true, 9.0f, true, 0.0f);
    // The value has to be handed down to each child; one left out would stay solid while the rest
    // fades.
    plain->setOpacity(40);
    EXPECT_EQ(40, plain->getOpacity());
    EXPECT_EQ(40, plain->getDisplayedOpacity());
    EXPECT_EQ(40, half(plain, Subtitle::kTagLeftHalf)->getOpacity());
    EXPECT_EQ(40, half(plain, Subtitle::kTagRightHalf)->getOpacity());
    Subtitle* warning = Subtitle::createWithWarning("No connection", 14.0f, 0.0f);
    warning->setOpacity(90);
    EXPECT_EQ(90, warning->getWarningSign()->getOpacity());
    EXPECT_EQ(90, warning->getLabel()->getOpacity());
}

TEST_F(SubtitleTest, WithoutItsFrameNoSubtitleIsMade)
{
    // The sign's frame goes first, while PopupComment is still registered, so the null result can
    // only come from the missing sign.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("Warning");
    EXPECT_EQ(nullptr, Subtitle::createWithWarning("No connection", 14.0f, 0.0f));
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("PopupComment");
    EXPECT_EQ(nullptr, Subtitle::createWithText("Go", 2, true, 9.0f, true, 0.0f));
}

TEST_F(SubtitleTest, ShowAndDismissUseTheLayersSubtitleSlot)
{
    NotificationManager* layer = NotificationManager::sharedInstance();
    Subtitle* first = Subtitle::createWithText("First", 2, true, 9.0f, true, 0.0f);
    Subtitle* second = Subtitle::createWithText("Second", 2, true, 9.0f, true, 0.0f);
    first->show();
    // The second subtitle has no parent yet, so without this reference the next frame would free
    // it along with the other autoreleased objects.
    second->retain();
    // Only the layer holds the subtitle now; showing it again keeps it.
    frame();
    first->show();
    EXPECT_EQ(first, layer->getSubtitle());
    EXPECT_EQ(NotificationManager::kTagSubtitle, first->getTag());
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(layer, kite::KTDirector::sharedDirector()->getNotificationNode());
    second->dismiss();
    EXPECT_EQ(first, layer->getSubtitle()) << "dismissing another subtitle changes nothing";
    // Showing the second takes the first out of the layer, which held its last reference; this one
    // keeps it readable for the next two checks.
    first->retain();
    second->show();
    EXPECT_EQ(nullptr, first->getParent());
    EXPECT_FALSE(first->isRunning());
    first->release();
    second->dismiss();
    EXPECT_EQ(nullptr, layer->getSubtitle());
    second->release();
}

TEST_F(SubtitleTest, ASubtitleShownOverAnOpenPopupLeavesThePopupDrawn)
{
    test::PopupTestFrames popupFrames;
    Popup* popup = Popup::createWithNode(kite::KTNode::create());
    ASSERT_NE(nullptr, popup);
    popup->show(false);
    // Lets the popup settle before any pixel is read.
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    // The popup's white frame runs across the middle of the screen, above the subtitle.
    EXPECT_TRUE(pixelNear(at(240, 160), Pixel{255, 255, 255, 255}, 8)) << at(240, 160);

    Subtitle* subtitle = Subtitle::createWithText("Hold the bridge", 2, true, 9.0f, true, 0.0f);
    subtitle->show();
    frame();
    EXPECT_TRUE(pixelNear(at(240, 160), Pixel{255, 255, 255, 255}, 8)) << at(240, 160);
    // Kept in a variable because the check after dismiss needs it when the subtitle may be gone.
    // Three points in from the corner is inside the margin around the label, so the pixel shows
    // the blue frame and no text.
    const kite::KTPoint origin = subtitle->convertToWorldSpace(kite::KTPoint(0, 0));
    EXPECT_TRUE(pixelNear(at(origin.x + 3, origin.y + 3), Pixel{0, 0, 255, 255}, 8)) << at(origin.x + 3, origin.y + 3);
    subtitle->dismiss();
    frame();
    EXPECT_TRUE(pixelNear(at(origin.x + 3, origin.y + 3), Pixel{0, 0, 0, 255}, 8)) << at(origin.x + 3, origin.y + 3);
    EXPECT_TRUE(pixelNear(at(240, 160), Pixel{255, 255, 255, 255}, 8));
}

TEST_F(SubtitleTest, TheGamesFrameIsADarkBoxWithoutASeamUnderTheWhiteText)
{
    // The blue test frame has the same name, so it must go before the game's sheet registers its
    // own.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("PopupComment");
    kite::KTTexture2D* texture = kite::KTTextureCache::sharedTextureCache()->addImage("gfx/hudGlobal.png");
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(qvutil::SpriteSheetParser::loadSpriteSheet("gfx/hudGlobal", texture, 0));

    Subtitle* subtitle = Subtitle::createWithText("Hold the bridge", 2, true, 9.0f, true, 0.0f);
    scene->addChild(subtitle);
    frame();
    const kite::KTSize size = subtitle->getContentSize();
    const kite::KTPoint origin = subtitle->convertToWorldSpace(kite::KTPoint(0, 0));
    // Below the text, across both halves and the line where they meet: drawn, and dark enough
    // for white text to stand out.
    for (const float x : {0.3f, 0.5f, 0.7f}) {
        const Pixel p = at(origin.x + size.width * x, origin.y + 3.0f);
        // The sample at 0.5 falls on the line where the halves meet. A gap there would show the
        // black background, whose channel sum of 0 fails this check.
        EXPECT_GT(int(p.r) + p.g + p.b, 30) << x << ": " << p;
        EXPECT_LT(std::max({int(p.r), int(p.g), int(p.b)}), 110) << x << ": " << p;
    }
    // The subtitle goes before the caches it drew from, and those are purged so that the game's
    // art does not reach later tests.
    scene->removeChild(subtitle, true);
    kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    kite::KTTextureCache::purgeSharedTextureCache();
}

} // namespace
} // namespace ashvale
