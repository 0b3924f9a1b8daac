#include "game/ui/ButtonHint.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/KTDirector.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/tests/ButtonTestSupport.h"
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

} // namespace
} // namespace ashvale
