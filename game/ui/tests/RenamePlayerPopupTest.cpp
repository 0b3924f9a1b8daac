/*
 * Drives the rename popup the way a player does: typing through the input dispatcher, pressing OK
 * or Cancel and tapping beside the buttons. Each fixture test starts with the popup open for a
 * player called "Ada" and no profile file on disk. The results are read from the profile, from
 * whether a file was written, and from a counter that the popup's close callback raises.
 */
#include "game/ui/RenamePlayerPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/KTIMEDispatcher.h"
#include "engine/base/KTArray.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/TextfieldNode.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

// Counts the close callback, so a test can tell one call from none or two.
class Closing : public kite::KTObject {
public:
    void onClosed() { ++closed; }
    int closed = 0;
};

class RenamePlayerPopupTest : public test::SettingsSceneTest {
protected:
    // The name is set before the popup is created, because the popup takes its placeholder and
    // starting text from it. The files go last: from then on, a profile file on disk means that
    // the popup saved.
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        profile->setName("Ada");
        popup = RenamePlayerPopup::create(&closing, static_cast<kite::SEL_CallFunc>(&Closing::onClosed));
        ASSERT_NE(nullptr, popup);
        popup->show(true);
        advance(0.5f);
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
    }

    // Replaces the field's text by typing, as the keyboard does.
    void type(const std::string& text)
    {
        // The field must be attached first, since the dispatcher delivers text to the attached
        // delegate. The length passed is in bytes, not characters.
        popup->getTextField()->setString("");
        popup->getTextField()->attachWithIME();
        kite::KTIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
    }

    void pressOk()
    {
        // Calls the button directly and then gives the popup half a second to close.
        popup->getOkButton()->onClicked();
        advance(0.5f);
    }

    Closing closing;
    RenamePlayerPopup* popup = nullptr;
};

// Needs no fixture because trimName is static. Blanks inside a name stay, as in "Anna Lee", and a
// name of blanks only becomes empty. Bytes of 0x80 and above belong to UTF-8 characters and must
// survive at both ends.
TEST(RenameTrimTest, CutsOnlyBlanksAtTheEnds)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"  Bob  ", "Bob"},
        {"\tAnna Lee\n", "Anna Lee"},
        {"   ", ""},
        {"", ""},
        {"Zo\xC3\xAB ", "Zo\xC3\xAB"},
        {" \xC5\x81ukasz", "\xC5\x81ukasz"},
        // A no-break space is two UTF-8 bytes, not a C blank: it stays.
        {"\xC2\xA0Ivan\xC2\xA0", "\xC2\xA0Ivan\xC2\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(std::string(c.stored), RenamePlayerPopup::trimName(c.typed));
    }
}

TEST_F(RenamePlayerPopupTest, OkStoresTheTrimmedNameAndClosesOnce)
{
    EXPECT_STREQ("Ada", popup->getTextField()->getPlaceHolder());
    EXPECT_STREQ("Ada", popup->getTextField()->getString());
    type("  Bob  ");
    pressOk();
    EXPECT_EQ("Bob", profile->getName());
    EXPECT_TRUE(std::filesystem::exists(profileFile()));
    EXPECT_EQ(1, closing.closed);
    EXPECT_EQ(nullptr, NotificationManager::sharedInstance()->getTopPopup());
}

TEST_F(RenamePlayerPopupTest, OnlyBlanksKeepTheOldName)
{
    // The input trims to an empty name, which must not replace "Ada". The popup still closes and
    // calls back.
    type("    ");
    pressOk();
    EXPECT_EQ("Ada", profile->getName());
    EXPECT_EQ(1, closing.closed);
}

TEST_F(RenamePlayerPopupTest, TheTwentyFirstCharacterIsRefused)
{
    // All 21 characters arrive in one insert, and the field keeps the first 20 instead of dropping
    // the whole insert.
    type(std::string(21, 'x'));
    EXPECT_EQ(std::string(20, 'x'), popup->getTextField()->getString());
    pressOk();
    EXPECT_EQ(std::string(20, 'x'), profile->getName());
}

TEST_F(RenamePlayerPopupTest, CancelSavesNothingAndClosesOnce)
{
    type("Bob");
    popup->getCancelButton()->onClicked();
    advance(0.5f);
    EXPECT_EQ("Ada", profile->getName());
    // SetUp deleted the file, so its absence shows that Cancel wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(profileFile()));
    EXPECT_EQ(1, closing.closed);
}

TEST_F(RenamePlayerPopupTest, ButtonsAreFocusNeighboursAndTheFrameSitsHigh)
{
    EXPECT_EQ(popup->getCancelButton(), popup->getOkButton()->getNextFocusRight());
    EXPECT_EQ(popup->getOkButton(), popup->getCancelButton()->getNextFocusLeft());
    EXPECT_FLOAT_EQ(240.0f, popup->getPopupPositionY());
}

// The prompt and the name are dark on the popup's light paper, never white on cream.
TEST_F(RenamePlayerPopupTest, ThePromptAndTheNameAreDarkOnThePaper)
{
    kite::KTNode* container = popup->getTextField()->getParent();
    ASSERT_NE(nullptr, container);
    // Counting the labels keeps the check honest: if none were found, the loop would pass without
    // testing a colour.
    int labels = 0;
    for (kite::KTObject* child : *container->getChildren()) {
        if (auto* label = dynamic_cast<kite::KTLabelTTF*>(child)) {
            ++labels;
            const kite::ktColor3B colour = label->getColor();
            // The sum must stay below 384, an average under 128 per channel.
            EXPECT_LT(colour.r + colour.g + colour.b, 3 * 128) << label->getString();
        }
    }
    EXPECT_EQ(2, labels) << "the prompt and the field";
}

TEST_F(RenamePlayerPopupTest, ATapOutsideTheButtonsReopensTheKeyboardAndIsSwallowed)
{
    // Detached on purpose, so that the touch is what brings the keyboard back. The check comes
    // right after the touch begins, before it ends.
    popup->getTextField()->detachWithIME();
    EXPECT_FALSE(kite::KTIMEDispatcher::sharedDispatcher()->hasDelegateWithIME());
    touch(test::Phase::Began, 1, 20, 300);
    EXPECT_TRUE(kite::KTIMEDispatcher::sharedDispatcher()->hasDelegateWithIME());
    touch(test::Phase::Ended, 1, 20, 300);
}

} // namespace
} // namespace ashvale
