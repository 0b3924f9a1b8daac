/*
 * Drives a text field as a keyboard would, sending inserts and deletes through the shared input
 * dispatcher and then checking the field's text, character count, shown string and attachment. The
 * fixture supplies a field that is already attached and limited to 20 characters. Attachment
 * changes during tests: a newline ends it, and later text does not reach the field until
 * attachWithIME is called again.
 */
#include "engine/text/KTTextFieldTTF.h"

#include "engine/base/KTIMEDispatcher.h"
#include "engine/base/ktUTF.h"
#include "engine/text/tests/TextDrawingFixture.h"

#include <string>
#include <vector>

namespace kite {
namespace {

// Records what it was asked and refuses what it is told to.
class RecordingDelegate : public KTTextFieldDelegate {
public:
    // A delegate answers true to refuse, so the flags below can be returned as they are.
    bool onTextFieldAttach(KTTextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetach(KTTextFieldTTF*) override { return false; }
    bool onTextFieldInsert(KTTextFieldTTF*, const char* text, int length) override
    {
        inserts.emplace_back(text, static_cast<size_t>(length));
        return refuseInsert;
    }
    bool onTextFieldDelete(KTTextFieldTTF*, const char* text, int length) override
    {
        deletes.emplace_back(text, static_cast<size_t>(length));
        return refuseDelete;
    }
    bool onTextFieldDraw(KTTextFieldTTF*) override { return false; }

    bool refuseAttach = false;
    bool refuseInsert = false;
    bool refuseDelete = false;
    std::vector<std::string> inserts;
    std::vector<std::string> deletes;
};

class TextField : public test::TextDrawingTest {
protected:
    void SetUp() override
    {
        test::TextDrawingTest::SetUp();
        field = KTTextFieldTTF::textFieldWithPlaceHolder("Your name", "GillSans", 14);
        ASSERT_NE(field, nullptr);
        // Holds the field through the test; TearDown gives this reference back.
        field->retain();
        field->setMaxCharSize(20);
        ASSERT_TRUE(field->attachWithIME());
    }

    void TearDown() override
    {
        // Released before the base clears the autorelease pool and the caches, so the test no
        // longer holds the field by then.
        field->release();
        test::TextDrawingTest::TearDown();
    }

    // Goes through the dispatcher, so the text arrives only while the field is attached. The
    // length is in bytes: "\xC3\xA9" is one character but counts 2 here.
    static void type(const std::string& text)
    {
        KTIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
    }

    static bool attached() { return KTIMEDispatcher::sharedDispatcher()->hasDelegateWithIME(); }

    // The qualified call reads the label's string, which is what is displayed, such as the
    // placeholder or bullets. The field's own getString gives the typed text.
    std::string shown() { return field->KTLabelTTF::getString(); }

    KTTextFieldTTF* field = nullptr;
};

TEST_F(TextField, InsertsWithinTheCharacterLimit)
{
    // One row of the table. For "ab" and "cd\nef" the part before the newline is added, the
    // newline detaches the field, and "ef" is dropped.
    struct Case {
        std::string before;
        std::string typed;
        std::string after;
        bool stillAttached;
    };
    const std::string nineteen(19, 'a');
    const std::string twenty(20, 'a');
    const std::string eighteen(18, 'a');
    const Case cases[] = {
        {"", "b", "b", true},
        {nineteen, "b", nineteen + "b", true},
        {twenty, "b", twenty, true},
        // Every inserted character counts: a longer text is cut to what fits.
        {twenty, "xyz", twenty, true},
        {eighteen, "xyz", eighteen + "xy", true},
        {eighteen, "\xC3\xA9\xC3\xA9\xC3\xA9", eighteen + "\xC3\xA9\xC3\xA9", true},
        {"ab", "cd\nef", "abcd", false},
        {"ab", "\n", "ab", false},
        {twenty, "\n", twenty, false},
    };
    for (const Case& c : cases) {
        field->setString(c.before.c_str());
        // Rows with a newline leave the field detached, so it is attached again for each row.
        field->attachWithIME();
        type(c.typed);
        EXPECT_EQ(std::string(field->getString()), c.after) << c.before << " + " << c.typed;
        // Characters count, not bytes: 18 letters and two "\xC3\xA9" make 20 characters in 22
        // bytes.
        EXPECT_EQ(field->getCharCount(), getCharacterCountInUTF8String(c.after)) << c.typed;
        EXPECT_EQ(attached(), c.stillAttached) << c.before << " + " << c.typed;
    }
}

TEST_F(TextField, TypingStopsAtExactlyTheLimit)
{
    for (int i = 0; i < 25; ++i) {
        type("k");
    }
    EXPECT_EQ(field->getCharCount(), 20);
    EXPECT_EQ(std::string(field->getString()), std::string(20, 'k'));
}

TEST_F(TextField, DeletesWholeCharactersAndShowsThePlaceholder)
{
    EXPECT_EQ(shown(), "Your name");
    type("a\xC3\xA9");
    EXPECT_EQ(field->getCharCount(), 2);
    // One delete must take both bytes of the last character, or a broken UTF-8 sequence would
    // remain.
    KTIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    KTIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shown(), "Your name");
    KTIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "");
}

TEST_F(TextField, SecureEntryShowsOneBulletPerCharacter)
{
    type("a\xC3\xA9");
    EXPECT_EQ(shown(), "a\xC3\xA9");
    field->setSecureTextEntry(true);
    // Two characters held in three bytes give two bullets, while getString still returns the typed
    // text.
    EXPECT_EQ(shown(), "\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_STREQ(field->getString(), "a\xC3\xA9");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), "a\xC3\xA9");
}

TEST_F(TextField, TheDelegateIsAskedAndMayRefuse)
{
    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    type("ab\ncd");
    // The piece before the newline and the newline itself are reported apart; "cd" is not
    // reported, because the field stops at the newline.
    EXPECT_EQ(delegate.inserts, (std::vector<std::string>{"ab", "\n"}));
    EXPECT_FALSE(attached());

    // The newline above detached the field; without this the next text would not reach it.
    field->attachWithIME();
    delegate.refuseInsert = true;
    type("x");
    EXPECT_STREQ(field->getString(), "ab");
    delegate.refuseDelete = true;
    KTIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_STREQ(field->getString(), "ab");
    // The delegate hears of the character even when it refuses the delete.
    EXPECT_EQ(delegate.deletes, (std::vector<std::string>{"b"}));

    // At the limit a newline closes the keyboard without asking.
    delegate.inserts.clear();
    field->setString(std::string(20, 'z').c_str());
    // refuseInsert is still true here, so a delegate that was asked would have refused.
    type("\n");
    EXPECT_TRUE(delegate.inserts.empty());
    EXPECT_FALSE(attached());

    delegate.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    // The delegate is a local object, while the field is released later in TearDown, so the
    // pointer is cleared first.
    field->setDelegate(nullptr);
}

TEST_F(TextField, DrawsThePlaceholderInItsColour)
{
    field->setColor({255, 255, 255});
    field->setColorSpaceHolder({0, 0, 255});
    field->setAnchorPoint(KTPointZero);
    field->setPosition(KTPoint(50, 50));
    field->visit();
    Pixel placeholder = test::TextDrawingTest::brightest(50, 50, field->getContentSize().width,
                                                         field->getContentSize().height);
    // The field's own colour is white, so the lack of red shows that the placeholder's colour was
    // used instead.
    EXPECT_GT(placeholder.b, 150);
    EXPECT_LT(placeholder.r, 10);
    EXPECT_EQ(field->getColor().r, 255);
}

} // namespace
} // namespace kite
