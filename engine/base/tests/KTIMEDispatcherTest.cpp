/*
 * Checks which delegate the shared input-method dispatcher sends text to, and how delegates hear
 * about the soft keyboard. A recording delegate writes its callbacks into a log held by the
 * fixture; the tests drive the dispatcher and compare that log with the expected order. The
 * dispatcher is one shared object, so a test must end with nothing attached, through a detach or
 * the destruction of its fields, or the next one starts with a leftover delegate.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTIMEDelegate.h"
#include "engine/base/KTIMEDispatcher.h"

namespace kite {
namespace {

using Log = std::vector<std::string>;

class TextField : public KTIMEDelegate {
public:
    TextField(std::string fieldName, Log* fieldLog, bool attaches = true, bool detaches = true)
        : name(std::move(fieldName)), log(fieldLog), mayAttach(attaches), mayDetach(detaches)
    {
    }

    // Null stands for a field without text; the dispatcher is expected to turn it into "".
    const char* content = nullptr;

protected:
    bool canAttachWithIME() override { return mayAttach; }
    bool canDetachWithIME() override { return mayDetach; }
    void didAttachWithIME() override { note("attached"); }
    void didDetachWithIME() override { note("detached"); }
    // Copies exactly length bytes, so the log shows that the length was obeyed: "hello" with 3
    // becomes "hel".
    void insertText(const char* text, int length) override { note("insert:" + std::string(text, length)); }
    void deleteBackward() override { note("delete"); }
    const char* getContentText() override { return content; }
    void keyboardWillShow(KTIMEKeyboardNotificationInfo& info) override
    {
        note("willShow" + std::to_string(static_cast<int>(info.end.size.height)));
    }
    void keyboardDidHide(KTIMEKeyboardNotificationInfo&) override { note("didHide"); }

private:
    void note(const std::string& what) { log->push_back(name + "." + what); }

    std::string name;
    Log* log;
    bool mayAttach;
    bool mayDetach;
};

class KTIMEDispatcherTest : public ::testing::Test {
protected:
    Log take()
    {
        // Swapping leaves the log empty, so the next check sees just the events that came after
        // this one.
        Log taken;
        taken.swap(log);
        return taken;
    }

    KTIMEDispatcher* dispatcher = KTIMEDispatcher::sharedDispatcher();
    Log log;
};

TEST_F(KTIMEDispatcherTest, OnlyTheAttachedDelegateGetsText)
{
    TextField first("A", &log);
    TextField second("B", &log);
    dispatcher->dispatchInsertText("lost", 4);
    EXPECT_STREQ("", dispatcher->getContentText());
    ASSERT_TRUE(first.attachWithIME());
    dispatcher->dispatchInsertText("hello", 3);
    // A zero length and a null text are dropped before they reach the delegate, so the log below
    // holds a single insert.
    dispatcher->dispatchInsertText("x", 0);
    dispatcher->dispatchInsertText(nullptr, 2);
    dispatcher->dispatchDeleteBackward();
    EXPECT_STREQ("", dispatcher->getContentText());
    first.content = "hel";
    EXPECT_STREQ("hel", dispatcher->getContentText());
    EXPECT_EQ((Log{"A.attached", "A.insert:hel", "A.delete"}), take());
    EXPECT_TRUE(first.detachWithIME());
    EXPECT_FALSE(first.detachWithIME());
    EXPECT_EQ((Log{"A.detached"}), take());
}

TEST_F(KTIMEDispatcherTest, SwitchingNeedsTheCurrentDelegateToAgree)
{
    TextField stubborn("S", &log, true, false);
    TextField refusing("R", &log, false, true);
    TextField other("O", &log);
    EXPECT_FALSE(refusing.attachWithIME());
    ASSERT_TRUE(stubborn.attachWithIME());
    EXPECT_FALSE(other.attachWithIME());
    EXPECT_FALSE(stubborn.detachWithIME());
    EXPECT_EQ((Log{"S.attached"}), take());
}

TEST_F(KTIMEDispatcherTest, TheNextDelegateAttachesAfterTheFirstDetached)
{
    TextField first("A", &log);
    TextField second("B", &log);
    ASSERT_TRUE(first.attachWithIME());
    ASSERT_TRUE(second.attachWithIME());
    // Attaching B detaches A without an explicit call, and A hears of it before B is attached.
    EXPECT_EQ((Log{"A.attached", "A.detached", "B.attached"}), take());
    EXPECT_TRUE(second.detachWithIME());
    take();
}

TEST_F(KTIMEDispatcherTest, DestroyingTheAttachedDelegateLeavesNoneAttached)
{
    auto field = std::make_unique<TextField>("A", &log);
    ASSERT_TRUE(field->attachWithIME());
    field.reset();
    EXPECT_FALSE(dispatcher->hasDelegateWithIME());
    dispatcher->dispatchInsertText("gone", 4);
    // Destruction clears the attachment without a didDetachWithIME call, so no "A.detached"
    // appears.
    EXPECT_EQ((Log{"A.attached"}), take());
}

TEST_F(KTIMEDispatcherTest, KeyboardNotificationsReachEveryDelegateNewestFirst)
{
    TextField older("O", &log);
    TextField newer("N", &log);
    ASSERT_TRUE(older.attachWithIME());
    take();
    KTIMEKeyboardNotificationInfo info{KTRect(0, 0, 480, 0), KTRect(0, 0, 480, 120), 0.25f};
    dispatcher->dispatchKeyboardWillShow(info);
    // TextField does not override this notification, so it adds nothing to the log. The others
    // reach N too, although it is not attached.
    dispatcher->dispatchKeyboardDidShow(info);
    dispatcher->dispatchKeyboardDidHide(info);
    EXPECT_EQ((Log{"N.willShow120", "O.willShow120", "N.didHide", "O.didHide"}), take());
    EXPECT_TRUE(older.detachWithIME());
}

} // namespace
} // namespace kite
