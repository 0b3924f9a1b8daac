/*
 * Drives the settings panel, the popup around it and the rename and folder popups it opens,
 * through simulated touches or direct calls of their click handlers, and checks what reaches the
 * profile, the sound engine, the context and the stored match folder. Panel tests put a
 * BasicSettingsNode straight into the scene or only build it for measuring, while popup tests go
 * through show() and let frames pass before looking at the result. Much of the state is
 * process-wide (sound engine, language, end-turn question, framework settings), so a test that
 * changes it has to start from a known value and must not leave its own behind.
 */
#include "game/match/EndTurnQuestion.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/SettingsPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/Platform.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "engine/text/KTTextFieldTTF.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/Context.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/FolderPopup.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/VolumeSlider.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/SettingsTestSupport.h"
#include "game/util/MatchFolder.h"

namespace ashvale {
namespace {

// Adds slider gestures to the shared fixture. The gestures are given as slider values from 0 to 1
// rather than as pixels, so a test keeps its meaning when the panel's layout changes.
class SettingsPanelTest : public test::SettingsSceneTest {
protected:
    // The drag tests leave the sound engine, a process-wide singleton, at volumes such as 0.25 and
    // 0.5. Both channels go back to full here, so that no later test starts from a volume it did
    // not set.
    void TearDown() override
    {
        qvutil::SoundEngine::sharedInstance()->setVolume(qvutil::AUDIO_TYPE_MUSIC, 1.0f);
        qvutil::SoundEngine::sharedInstance()->setVolume(qvutil::AUDIO_TYPE_SFX, 1.0f);
        SettingsSceneTest::TearDown();
    }

    // The panel on screen with its lower left corner at (40, 40).
    BasicSettingsNode* showPanel()
    {
        // The argument picks the layout: false gives the roomy one with rows of 35, true the
        // compact one with rows of 30. Tests that only measure a panel create it themselves and
        // skip the scene.
        BasicSettingsNode* panel = BasicSettingsNode::create(false);
        panel->setPosition(kite::KTPoint(40, 40));
        scene->addChild(panel);
        // One frame runs with the panel in the scene before a test sends it touches.
        frame();
        return panel;
    }

    // Screen point of a slider's value, on its bar.
    static kite::KTPoint pointOf(VolumeSlider* slider, float value)
    {
        // The value is spread over the bar between the two margins, not over the whole width. For
        // a slider 200 wide with margins of 10, the value 0.25 lies at 10 + 180 x 0.25 = 55,
        // whereas a quarter of the full width would be 50 and give a slightly different value.
        const float x = slider->getMarginLeft() +
                        (slider->getContentSize().width - slider->getMarginLeft() - slider->getMarginRight()) * value;
        return slider->convertToWorldSpace(kite::KTPoint(x, slider->getContentSize().height / 2.0f));
    }

    // Sends the gesture as touch number 1. With end set to false the finger stays down, so the
    // test can look at the state in the middle of a drag; it must then send the Ended phase for
    // touch 1 itself, or the gesture is never finished.
    void drag(VolumeSlider* slider, float from, float to, bool end = true)
    {
        // Both points are worked out before the first touch, so nothing the slider does in answer
        // to Began can shift the target.
        const kite::KTPoint start = pointOf(slider, from);
        const kite::KTPoint stop = pointOf(slider, to);
        touch(test::Phase::Began, 1, start.x, start.y);
        touch(test::Phase::Moved, 1, stop.x, stop.y);
        if (end) {
            touch(test::Phase::Ended, 1, stop.x, stop.y);
        }
    }
};

// Taller than the screen allows, any other content scrolls; the settings panel, whose sliders a
// drag must reach, does not.
TEST_F(SettingsPanelTest, TheSettingsPanelNeverScrollsInAPopup)
{
    // The shared fixture registers no scroll bar art, so the frames for the scrolling case are
    // added here.
    addFrame("PopupScrollBar", 10, 20);
    addFrame("PopupScroHandle", 10, 20);
    for (const char* name : {"PopupScrollBarTop", "PopupScrollBarBottom", "PopupScrollHandleBottom"}) {
        addFrame(name, 10, 6);
    }
    // Both passes give their content the same 200 x 1000 size, which leaves the kind of node as
    // the only difference. The plain node must get a scroll layer and the settings panel must get
    // none.
    for (bool settings : {false, true}) {
        SCOPED_TRACE(settings);
        kite::KTNode* content = settings ? static_cast<kite::KTNode*>(BasicSettingsNode::create(false))
                                         : kite::KTNode::create();
        content->setContentSize(kite::KTSize(200, 1000));
        Popup* popup = Popup::createWithNode(content);
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(!settings, popup->getScrollLayer() != nullptr);
        // The popup of this pass is never shown, so it is cleaned up by hand before the next one
        // is built.
        popup->cleanup();
    }
}

TEST_F(SettingsPanelTest, FourRowsWithoutSurroundAudio)
{
    // The row count depends on this flag, so it is checked first: if it were true, the heights and
    // positions below would be those of five rows.
    EXPECT_FALSE(profile->getDolbyDigitalAvailable()) << "this platform has no surround-audio feature";
    BasicSettingsNode* panel = showPanel();
    // Four rows of 35: three sliders and the end-turn question.
    EXPECT_FLOAT_EQ(140.0f, panel->getContentSize().height);
    EXPECT_EQ(nullptr, panel->getDolbyDigitalButton());
    EXPECT_EQ(nullptr, panel->getDolbyLogo());
    const std::vector<VolumeSlider*> sliders = panel->getSliders();
    ASSERT_EQ(3u, sliders.size());
    // Each slider is named in a column to its left; the sliders end at the panel's right edge.
    const std::vector<kite::KTLabelTTF*>& captions = panel->getCaptions();
    ASSERT_EQ(3u, captions.size());
    const char* const names[] = {"T_SETTINGS_MUSIC", "T_SETTINGS_SOUND", "T_SETTINGS_SPEED"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const kite::KTRect slider = sliders[i]->boundingBox();
        const kite::KTRect caption = captions[i]->boundingBox();
        EXPECT_EQ(qvutil::Language::getString(names[i]), captions[i]->getString());
        EXPECT_FLOAT_EQ(panel->getContentSize().width, slider.getMaxX());
        EXPECT_GE(caption.getMinX(), 0.0f);
        EXPECT_LT(caption.getMaxX(), slider.getMinX());
        // Half a pixel of slack, because the caption's height comes from the font and its middle
        // need not fall exactly on the slider's.
        EXPECT_NEAR(slider.getMidY(), caption.getMidY(), 0.5f);
    }
    EXPECT_EQ(panel->getMusicSlider(), sliders[0]);
    // The sliders take the rows from the top down in steps of 35, at 4 x 35, 3 x 35 and 2 x 35,
    // which leaves the lowest row to the question.
    EXPECT_FLOAT_EQ(140.0f, sliders[0]->getPositionY());
    EXPECT_FLOAT_EQ(105.0f, sliders[1]->getPositionY());
    EXPECT_FLOAT_EQ(70.0f, sliders[2]->getPositionY());
    EXPECT_EQ(-2, sliders[2]->getTouchPriority());
    EXPECT_NE(nullptr, panel->getTestSoundPlayer());
}

TEST_F(SettingsPanelTest, SurroundSwitchWhenTheDeviceOffersIt)
{
    // Set before either panel is created, since the surround row is expected to exist as soon as
    // create() returns.
    profile->setDolbyDigitalAvailable(true);
    profile->setEnableDolbyDigital(false);
    BasicSettingsNode* compact = BasicSettingsNode::create(true);
    EXPECT_FLOAT_EQ(160.0f, compact->getContentSize().height) << "5 rows of 30 and 10 more";
    BasicSettingsNode* panel = showPanel();
    // Five rows of 35 and 10 more, the same 10 as in the compact layout above.
    EXPECT_FLOAT_EQ(185.0f, panel->getContentSize().height);
    ASSERT_NE(nullptr, panel->getDolbyDigitalButton());
    ASSERT_NE(nullptr, panel->getDolbyLogo());
    // With n = 5 rows the step g is 185 / 5 = 37, so the switch stands at 2 x 37 = 74.
    EXPECT_FLOAT_EQ(74.0f, panel->getDolbyDigitalButton()->getPositionY()) << "(n - 3) x g";
    EXPECT_FALSE(panel->getDolbyCheckmark()->isVisible());

    // The handler is called directly with no sender. Each call has to flip the profile and the
    // checkmark together, and the second call shows that the switch also goes back.
    panel->onDolbyToggleButtonClicked(nullptr);
    EXPECT_TRUE(profile->getEnableDolbyDigital());
    EXPECT_TRUE(panel->getDolbyCheckmark()->isVisible());
    panel->onDolbyToggleButtonClicked(nullptr);
    EXPECT_FALSE(profile->getEnableDolbyDigital());
    EXPECT_FALSE(panel->getDolbyCheckmark()->isVisible());

    // Disabling has to reach the surround button as well as the sliders, so one of each kind is
    // checked.
    panel->setWidgetsEnabled(false);
    EXPECT_FALSE(panel->getDolbyDigitalButton()->getIsEnabled());
    EXPECT_FALSE(panel->getSpeedSlider()->getIsEnabled());
    // A link is set first, so that the null afterwards proves the reset cleared it and not that it
    // was never there.
    panel->getDolbyDigitalButton()->setNextFocusUp(panel->getMusicSlider());
    panel->resetDolbyDigitalButtonNextFocus();
    EXPECT_EQ(nullptr, panel->getDolbyDigitalButton()->getNextFocusUp());
}

// The last row's box asks before a turn ends with units left; a tap on it turns the question off
// and on, the name beside it stays within the panel, with or without the surround switch.
TEST_F(SettingsPanelTest, TheQuestionBeforeEndingATurnIsASettingOfItsOwnRow)
{
    for (const bool dolby : {false, true}) {
        SCOPED_TRACE(dolby ? "with the surround switch" : "without");
        profile->setDolbyDigitalAvailable(dolby);
        // The answer is stored outside the panel and outlives it. It is turned on before create()
        // because the checkmark is expected to show the stored state at once; the two toggles
        // below end on true again, so the next pass starts alike.
        EndTurnQuestion::setOn(true);
        BasicSettingsNode* panel = BasicSettingsNode::create(true);
        ASSERT_NE(nullptr, panel);
        ASSERT_NE(nullptr, panel->getQuestionButton());
        ASSERT_NE(nullptr, panel->getQuestionCaption());
        EXPECT_TRUE(panel->getQuestionCheckmark()->isVisible());
        const kite::KTRect box = panel->getQuestionButton()->boundingBox();
        EXPECT_GE(box.getMinY(), 0.0f) << "inside the panel";
        // The box shares the panel with the sliders and, in the second pass, with the surround
        // switch. An overlap would let one tap fall on two widgets, so each pair is tested.
        for (VolumeSlider* slider : panel->getSliders()) {
            EXPECT_FALSE(box.intersectsRect(slider->boundingBox()));
        }
        if (panel->getDolbyDigitalButton() != nullptr) {
            EXPECT_FALSE(box.intersectsRect(panel->getDolbyDigitalButton()->boundingBox()));
        }
        EXPECT_LE(panel->getQuestionCaption()->boundingBox().getMaxX(), panel->getContentSize().width + 0.5f);

        panel->onQuestionToggled(nullptr);
        EXPECT_FALSE(EndTurnQuestion::isOn());
        EXPECT_FALSE(panel->getQuestionCheckmark()->isVisible());
        panel->onQuestionToggled(nullptr);
        EXPECT_TRUE(EndTurnQuestion::isOn());
        EXPECT_TRUE(panel->getQuestionCheckmark()->isVisible());
    }
}

// In every shipped language the question's name reads at the size of the other rows' names (a
// little smaller only where two lines at that size would not hold it), on at most two lines,
// inside the panel and clear of the sliders.
TEST_F(SettingsPanelTest, TheQuestionsNameReadsInEveryLanguage)
{
    qvutil::LanguageParserOSXStrings parser;
    // The tables are looked up beside the test's own executable, found through the Linux link
    // /proc/self/exe, so the working directory does not matter.
    const std::string tables =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n").string();
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        // The language has to be set up before the panel is created, because the caption under
        // test is built inside create(). Each pass therefore makes a new panel instead of changing
        // the old one.
        qvutil::Language::setup(&parser, tables, qvutil::Locale(language, ""));
        BasicSettingsNode* panel = BasicSettingsNode::create(true);
        ASSERT_NE(nullptr, panel);
        kite::KTLabelTTF* caption = panel->getQuestionCaption();
        ASSERT_NE(nullptr, caption);
        // If the lookup gave back the key itself, the checks below would measure the key and not
        // the translated name.
        ASSERT_NE(qvutil::Language::getString("T_SETTINGS_ASK_IDLE_UNITS"), "T_SETTINGS_ASK_IDLE_UNITS");
        const float rowSize = float(LanguageConfig::getFontSize(1));
        // At most a fifth smaller than the other rows: with a row size of 20 the caption may go
        // down to 16.
        EXPECT_GE(caption->getFontSize(), 0.8f * rowSize);
        EXPECT_FLOAT_EQ(caption->getScale(), 1.0f) << "set at its size, not shrunk";
        // A one-line label in the caption's own font and size serves as the measure. Two lines are
        // about 2 of its heights and three about 3, so the limit of 2.5 separates them without
        // depending on the exact line spacing.
        kite::KTLabelTTF* line =
            kite::KTLabelTTF::create("A", LanguageConfig::getFontName(FONT_TYPE_DEFAULT), caption->getFontSize());
        EXPECT_LT(caption->getContentSize().height, 2.5f * line->getContentSize().height) << "two lines at most";
        const kite::KTRect area = caption->boundingBox();
        const kite::KTSize size = panel->getContentSize();
        EXPECT_GE(area.getMinY(), -0.5f);
        EXPECT_LE(area.getMaxY(), size.height + 0.5f);
        EXPECT_LE(area.getMaxX(), size.width + 0.5f);
        for (VolumeSlider* slider : panel->getSliders()) {
            EXPECT_FALSE(area.intersectsRect(slider->boundingBox()));
        }
    }
    // The language is process-wide and the loop leaves Russian in place, so it is set up once more
    // for English before other tests run.
    qvutil::Language::setup(&parser, std::string(), qvutil::Locale("en", ""));
}

TEST_F(SettingsPanelTest, DraggingChangesOnlyTheLiveVolumeUntilRelease)
{
    profile->setMusicVolume(1.0f);
    qvutil::SoundEngine* engine = qvutil::SoundEngine::sharedInstance();
    engine->setVolume(qvutil::AUDIO_TYPE_MUSIC, 1.0f);
    BasicSettingsNode* panel = showPanel();
    EXPECT_FLOAT_EQ(1.0f, panel->getMusicSlider()->getCurrentValue());
    // Setting the volume above may already have written the file. With it gone, its presence later
    // proves that the release of the slider stored the profile, and its absence that the drag did
    // not.
    std::filesystem::remove(profileFile());
    std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile

    // The finger stays down. The engine must already play at 0.25 while the profile still holds
    // 1.0 and no file has been written.
    drag(panel->getMusicSlider(), 1.0f, 0.25f, false);
    EXPECT_NEAR(0.25f, engine->getVolume(qvutil::AUDIO_TYPE_MUSIC), 1e-3);
    EXPECT_FLOAT_EQ(1.0f, profile->getMusicVolume());
    EXPECT_FALSE(std::filesystem::exists(profileFile()));
    // The finger is lifted at the bottom edge of the screen, below the panel. The release must
    // still count for the slider that the touch began on.
    touch(test::Phase::Ended, 1, pointOf(panel->getMusicSlider(), 0.25f).x, 0);
    EXPECT_NEAR(0.25f, profile->getMusicVolume(), 1e-3);
    EXPECT_TRUE(std::filesystem::exists(profileFile()));

    drag(panel->getSoundSlider(), 1.0f, 0.5f, false);
    EXPECT_NEAR(0.5f, engine->getVolume(qvutil::AUDIO_TYPE_SFX), 1e-3);
    // Lifted in the screen's corner, far from the point for 0.5. The stored value must be the last
    // one dragged to, not one worked out from where the finger left.
    touch(test::Phase::Ended, 1, 0, 0);
    EXPECT_NEAR(0.5f, profile->getSoundVolume(), 1e-3);
}

TEST_F(SettingsPanelTest, SpeedReleaseStoresProfileAndContext)
{
    BasicSettingsNode* panel = showPanel();
    struct Case {
        float slider;
        float stored;
        float context;
    };
    // Both cases fit stored = slider / 2 and context = 1 - stored: the right end stores 0.5 and
    // gives 1 - 0.5 = 0.5, the left end stores 0 and gives 1. A higher slider value therefore
    // means a lower number in the context.
    const Case cases[] = {{1.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f}};
    Context* context = Utility::getApplicationContext();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // In the second pass this is the 0.5 left by the first, while the release must give 1.0,
        // so a value written too early would be noticed.
        const float before = context->getFloat("animation.speed");
        drag(panel->getSpeedSlider(), 0.5f, c.slider, false);
        EXPECT_FLOAT_EQ(before, context->getFloat("animation.speed")) << "speed waits for the release";
        touch(test::Phase::Ended, 1, 0, 0);
        EXPECT_FLOAT_EQ(c.stored, profile->getAnimationSpeed());
        EXPECT_FLOAT_EQ(c.context, context->getFloat("animation.speed"));
    }
}

TEST_F(SettingsPanelTest, ButtonPressSetsTheValueAgainAndStoresIt)
{
    BasicSettingsNode* panel = showPanel();
    // Setting the value is only the preparation; the call that reports the finished button press
    // has to store it. No touch is involved, so this covers storing without the release that the
    // drag tests rely on. The full value 1.0 is stored as 0.5, as with a drag.
    panel->getSpeedSlider()->setCurrentValue(1.0f);
    panel->onFinishedButtonPress(panel->getSpeedSlider(), qvutil::InputTypes::KEY_DPAD_RIGHT);
    EXPECT_FLOAT_EQ(0.5f, profile->getAnimationSpeed());
}

TEST_F(SettingsPanelTest, SettingsPopupFocusChain)
{
    SettingsPopup* popup = SettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    popup->show(true);
    advance(0.5f);
    const std::vector<VolumeSlider*> sliders = popup->getSettingsNode()->getSliders();
    MenuButton* name = popup->getChangeNameButton();
    MenuButton* cancel = popup->getCancelButton();
    // Links are set per direction and need not lead back. Down from the speed slider goes to the
    // name button, and up from either button of the row returns to the speed slider, so a player
    // who goes up from the folder button and down again lands on the name button.
    EXPECT_EQ(sliders[0], cancel->getNextFocusLeft());
    EXPECT_EQ(nullptr, sliders[0]->getNextFocusUp());
    EXPECT_EQ(sliders[1], sliders[0]->getNextFocusDown());
    EXPECT_EQ(sliders[0], sliders[1]->getNextFocusUp());
    EXPECT_EQ(sliders[2], sliders[1]->getNextFocusDown());
    EXPECT_EQ(sliders[1], sliders[2]->getNextFocusUp());
    MenuButton* folder = popup->getMatchFolderButton();
    EXPECT_EQ(name, sliders[2]->getNextFocusDown());
    EXPECT_EQ(sliders[2], name->getNextFocusUp());
    EXPECT_EQ(folder, name->getNextFocusRight());
    EXPECT_EQ(name, folder->getNextFocusLeft());
    EXPECT_EQ(sliders[2], folder->getNextFocusUp());
    EXPECT_EQ(cancel, folder->getNextFocusRight());
    // The cancel button, the sliders and the row's two buttons take the focus; the name first,
    // as soon as a pad connects.
    ControlHandler* handler = popup->getControlHandler();
    ASSERT_NE(nullptr, handler);
    // Comparing whole vectors checks the order too, and fails when a widget is added to the
    // handler or dropped from it.
    EXPECT_EQ((std::vector<MenuButton*>{cancel, sliders[0], sliders[1], sliders[2], name, folder}),
              handler->getButtons());
    EXPECT_EQ(name, handler->getPendingSelection());

    // Without the surround switch the row of the change-name and match-folder buttons sits
    // centred under the panel.
    EXPECT_FLOAT_EQ(popup->getSettingsNode()->getContentSize().width / 2.0f,
                    (name->getPositionX() + folder->getPositionX() + folder->getContentSize().width) / 2.0f);
    // The sum above averages the row's left and right edges. With a panel 300 wide, a name button
    // at 50 and a folder button at 160 that is 90 wide, it gives (50 + 160 + 90) / 2 = 150, half
    // the panel. That alone would allow the buttons to overlap, hence this check for a gap.
    EXPECT_GT(folder->getPositionX(), name->getPositionX() + name->getContentSize().width);
    for (MenuButton* button : {name, folder}) {
        EXPECT_FLOAT_EQ(-28.0f, button->getPositionY());
        EXPECT_EQ(-2, button->getTouchPriority());
    }

    // The back key closes it like cancel.
    EXPECT_TRUE(popup->handleBackKey());
}

// With the art the game ships: the plate hides what lies behind it, and the knobs over the top
// slider and the buttons under the sliders stand inside its rim.
TEST_F(SettingsPanelTest, TheShippedPlateIsOpaqueAndHoldsThePanel)
{
    // The fixture's stand-in frames would keep their names over the bundle's.
    kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    ASSERT_TRUE(test::loadBundleSheets({"hudMenu", "hudGlobal"}));
    const kite::KTSize window = director->getWinSize();
    // Black fills the whole window behind the popup, so that a plate which lets light through
    // shows up as a darker pixel at the end of the test.
    scene->addChild(solid(kite::testing::Pixel{0, 0, 0, 255}, 0, 0, window.width, window.height));
    SettingsPopup* popup = SettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    popup->show(false);
    advance(1.0f);
    kite::KTNode* frameNode = popup->getFrameNode();
    const kite::KTSize plate = frameNode->getContentSize();
    // A plate without height would make the rim zero and the limits below meaningless.
    ASSERT_GT(plate.height, 0.0f);
    // The plate stands centred on the frame node's origin; its rim is the outer 8 percent.
    const float rim = std::min(plate.width, plate.height) * 0.08f;
    // A std::function, because the lambda calls itself for the children of each child. Each node's
    // lower left and upper right corners go through world space into the frame node's space, so
    // the depth of nesting does not matter. Only heights are compared: a plate of 300 x 180 has a
    // rim of 180 x 0.08 = 14.4 and allows y from -75.6 to 75.6. Hidden nodes are measured as well.
    std::function<void(kite::KTNode*)> check = [&](kite::KTNode* node) {
        kite::KTArray* children = node->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            const kite::KTSize& size = child->getContentSize();
            for (const kite::KTPoint& corner : {kite::KTPoint(0, 0), kite::KTPoint(size.width, size.height)}) {
                const kite::KTPoint point = frameNode->convertToNodeSpace(child->convertToWorldSpace(corner));
                EXPECT_GE(point.y, -plate.height / 2.0f + rim) << "on or below the lower rim";
                EXPECT_LE(point.y, plate.height / 2.0f - rim) << "on or above the upper rim";
            }
            check(child);
        }
    };
    check(popup->getSettingsNode());
    // Left of the sliders nothing but the plate is drawn: black behind it must not show through.
    const kite::KTPoint inside = frameNode->convertToWorldSpace(kite::KTPoint(-plate.width / 2.0f + 2.0f * rim, 0.0f));
    // The sample lies two rim widths in from the left edge, at half height. A plate with red at
    // 255 but only 80 percent opaque would give 204 over black and miss the limit of 230.
    const kite::testing::Pixel shown = at(inside.x, inside.y);
    EXPECT_GE(shown.r, 230) << "the plate lets the black behind it through";
}

TEST_F(SettingsPanelTest, ChangeNameOpensTheRenamePopup)
{
    SettingsPopup* popup = SettingsPopup::create();
    popup->show(true);
    advance(0.5f);
    popup->onChangeNameButtonClicked(nullptr);
    ASSERT_NE(nullptr, popup->getRenamePopup());
    EXPECT_EQ(popup->getRenamePopup(), NotificationManager::sharedInstance()->getTopPopup());
    // The rename popup lies on top, so it is dismissed before the settings popup under it is
    // closed.
    popup->getRenamePopup()->dismiss();
    popup->fadeOutAndClose();
    // The widgets must be off as soon as closing starts, not when the fade ends; otherwise a drag
    // during the fade could still change a setting.
    EXPECT_FALSE(popup->getSettingsNode()->getMusicSlider()->getIsEnabled());
    advance(0.5f);
    EXPECT_EQ(nullptr, NotificationManager::sharedInstance()->getTopPopup());
}

// The match folder of online play is chosen in the game: a folder that takes files is kept in the
// framework's settings, one that does not is refused and the folder in use stays.
TEST_F(SettingsPanelTest, TheMatchFolderButtonKeepsAWritableFolder)
{
    qvutil::Framework::startup();
    // Cleared at both ends of the test: here so that a folder kept earlier does not count as the
    // one in use, and at the end so that the folder chosen below, which is deleted with the
    // temporary root, does not stay configured.
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
    SettingsPopup* popup = SettingsPopup::create();
    popup->show(true);
    advance(0.5f);
    popup->onMatchFolderButtonClicked(nullptr);
    advance(0.5f);
    FolderPopup* chooser = popup->getFolderPopup();
    ASSERT_NE(nullptr, chooser);
    EXPECT_EQ(chooser, NotificationManager::sharedInstance()->getTopPopup());
    EXPECT_EQ(std::string(), chooser->getTextField()->getString()) << "the default folder is in use";
    // A question as long as the game's (here a text of its own) makes the popup tall; it still
    // stands whole inside the window.
    std::string question;
    for (int i = 0; i < 12; ++i) {
        question += "a shared or synchronised folder ";
    }
    // The text is 12 x 32 = 384 characters long. Only size and position matter here, so the check
    // accepts whatever it is given and the last two arguments are null.
    FolderPopup* tall = FolderPopup::create(question, "T_MATCH_FOLDER_NOT_WRITABLE", "",
                                            [](const std::string&) { return true; }, nullptr, nullptr);
    ASSERT_NE(nullptr, tall);
    tall->show(true);
    advance(0.5f);
    // This local hides the fixture's frame() for the rest of the test. advance() still reaches the
    // method, so it is the way to let time pass from here on.
    kite::KTNode* frame = tall->getFrameNode();
    const float top = frame->convertToWorldSpace(kite::KTPoint(0.0f, frame->getContentSize().height)).y;
    // Makes sure the long question really produced a tall popup; with a small one the two edge
    // checks below would prove little.
    EXPECT_GT(frame->getContentSize().height, kite::KTDirector::sharedDirector()->getWinSize().height / 2.0f);
    EXPECT_LE(top, kite::KTDirector::sharedDirector()->getWinSize().height + 0.5f);
    EXPECT_GE(frame->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f)).y, -0.5f);
    tall->dismiss();
    advance(0.5f);

    // The temporary stream is closed at the end of this statement, so a regular file named plain
    // exists before the loop. No folder can be made beneath a file, which makes the first path
    // unusable; the second is refused although it is merely relative.
    std::ofstream(std::filesystem::path(root) / "plain") << "x";
    for (const std::string& refused : {root + "/plain/matches", std::string("relative/matches")}) {
        chooser->getTextField()->setString(refused.c_str());
        chooser->onConfirmClicked(nullptr);
        EXPECT_EQ(qvutil::Language::getString("T_MATCH_FOLDER_NOT_WRITABLE"), chooser->getStatusLabel()->getString());
        EXPECT_EQ(chooser, NotificationManager::sharedInstance()->getTopPopup()) << refused;
        // The status text alone would not show that the setting was left untouched, so the folder
        // in use is read back after each refusal.
        EXPECT_EQ("", MatchFolder::current()) << refused;
    }
    const std::string shared = root + "/shared/matches";
    // The spaces around the path must not be kept: the checks below expect the bare path. Neither
    // shared nor matches exists yet, so confirming has to create both levels.
    chooser->getTextField()->setString((" " + shared + " ").c_str());
    chooser->onConfirmClicked(nullptr);
    advance(0.5f);
    EXPECT_NE(chooser, NotificationManager::sharedInstance()->getTopPopup());
    EXPECT_TRUE(std::filesystem::is_directory(shared));
    EXPECT_EQ(shared, MatchFolder::current());
    EXPECT_EQ(shared, qvplatform::MultiplayerBackendLocal::configuredFolder()) << "the next sign-in looks there";

    popup->fadeOutAndClose();
    advance(0.5f);
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

} // namespace
} // namespace ashvale
