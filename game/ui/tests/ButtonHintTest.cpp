#include "game/ui/ButtonHint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/KTDirector.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/ButtonTestSupport.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class ButtonHintTest : public test::UiSceneTest {
protected:
    void TearDown() override
    {
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        UiSceneTest::TearDown();
    }

    // The mouse at a point of the design (origin bottom left), as the window reports it.
    void mouseAt(float x, float y)
    {
        director->getMouseDispatcher()->ktMouseMoved(x, director->getWinSize().height - y);
    }

    static std::string shownText()
    {
        kite::KTLabelTTF* label = ButtonHint::sharedInstance()->getLabel();
        return label != nullptr ? label->getString() : "";
    }
};

// An icon-only button says what it does while the mouse rests on it, and while it has the focus
// whatever the mouse does; the plate stands beside the button, whole inside the window.
TEST_F(ButtonHintTest, AnIconSaysWhatItDoesOnHoverAndOnFocus)
{
    test::PlainButton* button = test::PlainButton::create(20.0f, 280.0f, 40.0f, 30.0f);
    button->setHintKey("T_HINT_SURRENDER");
    scene->addChild(button);
    test::PlainButton* plain = test::PlainButton::create(200.0f, 100.0f, 40.0f, 30.0f);
    scene->addChild(plain);
    frame();
    ButtonHint* hint = ButtonHint::sharedInstance();
    EXPECT_EQ(hint->getShownFor(), nullptr);

    mouseAt(35.0f, 290.0f);
    ASSERT_EQ(hint->getShownFor(), button) << "on hover";
    EXPECT_EQ(shownText(), qvutil::Language::getString("T_HINT_SURRENDER"));
    const kite::KTRect plate = hint->getPlate()->boundingBox();
    const kite::KTSize window = director->getWinSize();
    EXPECT_GE(plate.getMinX(), 0.0f);
    EXPECT_GE(plate.getMinY(), 0.0f);
    EXPECT_LE(plate.getMaxX(), window.width);
    EXPECT_LE(plate.getMaxY(), window.height);
    EXPECT_FALSE(plate.intersectsRect(button->boundingBox())) << "beside the button, not over it";
    EXPECT_FALSE(NotificationManager::sharedInstance()->isActive()) << "a hint holds nothing back";

    mouseAt(215.0f, 110.0f);
    EXPECT_EQ(hint->getShownFor(), nullptr) << "a button without a hint says nothing";

    button->setHasFocus(true);
    EXPECT_EQ(hint->getShownFor(), button) << "on focus";
    mouseAt(400.0f, 20.0f);
    EXPECT_EQ(hint->getShownFor(), button) << "the focus keeps it";
    button->setHasFocus(false);
    EXPECT_EQ(hint->getShownFor(), nullptr);

    mouseAt(35.0f, 290.0f);
    ASSERT_EQ(hint->getShownFor(), button);
    button->removeFromParentAndCleanup(true);
    EXPECT_EQ(hint->getShownFor(), nullptr) << "gone with its button";
}

// Where the plate would first go (above) stands another button: the plate goes to a side where
// it covers no button and no text. A popup shown over the button takes its hint away, and the
// mouse on the button under the popup brings none; once the popup has gone, it does again.
TEST_F(ButtonHintTest, AHintCoversNoOtherControlAndLeavesUnderAPopup)
{
    test::PopupTestFrames frames;
    test::PlainButton* button = test::PlainButton::create(200.0f, 150.0f, 40.0f, 30.0f);
    button->setHintKey("T_HINT_SURRENDER");
    scene->addChild(button);
    test::PlainButton* above = test::PlainButton::create(200.0f, 184.0f, 40.0f, 30.0f);
    scene->addChild(above);
    kite::KTLabelTTF* text = kite::KTLabelTTF::create("Objective", "Helvetica", 12.0f);
    text->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    text->setPosition(kite::KTPoint(220.0f, 146.0f));
    scene->addChild(text);
    frame();
    ButtonHint* hint = ButtonHint::sharedInstance();
    mouseAt(215.0f, 160.0f);
    ASSERT_EQ(hint->getShownFor(), button);
    const kite::KTRect plate = hint->getPlate()->boundingBox();
    for (kite::KTNode* other : {static_cast<kite::KTNode*>(button), static_cast<kite::KTNode*>(above),
                                static_cast<kite::KTNode*>(text)}) {
        const kite::KTRect area = other->boundingBox();
        const float wide = std::min(plate.getMaxX(), area.getMaxX()) - std::max(plate.getMinX(), area.getMinX());
        const float high = std::min(plate.getMaxY(), area.getMaxY()) - std::max(plate.getMinY(), area.getMinY());
        EXPECT_FALSE(wide > 1.0f && high > 1.0f) << "the plate covers nothing";
    }

    // Half a second of frames: the popup grows in or shrinks away.
    const auto halfSecond = [this] {
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    };
    button->setHasFocus(true);
    Popup* popup = Popup::createWithNode(kite::KTNode::create());
    ASSERT_NE(popup, nullptr);
    popup->show(true);
    halfSecond();
    EXPECT_EQ(hint->getShownFor(), nullptr) << "gone under the popup";
    mouseAt(400.0f, 20.0f);
    mouseAt(215.0f, 160.0f);
    EXPECT_EQ(hint->getShownFor(), nullptr) << "none for a button under a popup";
    popup->dismiss();
    halfSecond();
    mouseAt(400.0f, 20.0f);
    mouseAt(215.0f, 160.0f);
    EXPECT_EQ(hint->getShownFor(), button) << "back once the popup has gone";
}

} // namespace
} // namespace ashvale
