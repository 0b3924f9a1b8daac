/*
 * Drives Lua coroutines through the script engine with hand-fed time and checks when each one goes
 * on. A test queues parameters, starts a script function as a coroutine, calls update or
 * skipEngine, and compares the notes the script left in its log. The yielded number says what to
 * wait for: zero or more is a time, a negative one names a handle. Reading the log also empties
 * it, so a check sees just what happened since the previous read.
 */
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/script/tests/ScriptFixture.h"

namespace kite {
namespace test {
namespace {

// Scripts note their progress in the global table "log"; the clock is driven by hand.
class CoroutineTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_EQ(luaL_dostring(L, R"(
            log = {}
            function note(text) log[#log + 1] = text end
            function waitFor(name, value) note(name .. ' waits') coroutine.yield(value) note(name .. ' resumed') end
            function failLater(value) coroutine.yield(0) error(value) end
            function arguments(...) note(table.concat({...}, ',')) end
        )"),
                  0);
    }

    std::string progress()
    {
        EXPECT_EQ(luaL_dostring(L, "text = table.concat(log, ';') log = {}"), 0);
        return globalString("text");
    }

    void start(const char* function, const char* name, double value)
    {
        // Parameters reach the function in the order they are queued, so the name has to go in
        // before the value.
        engine->addStringParameter(name);
        engine->addFloatParameter(static_cast<float>(value));
        EXPECT_TRUE(engine->executeFunction(function));
    }
};

TEST_F(CoroutineTest, TimedWaitsEndOnceTheirTimeIsStrictlyOver)
{
    start("waitFor", "a", 1);
    EXPECT_EQ(progress(), "a waits");
    // Four steps of 0.25 add up to exactly 1, which is not yet over; the fifth makes 1.25 and
    // wakes the coroutine.
    for (int frame = 1; frame <= 4; ++frame) {
        engine->update(0.25f);
        EXPECT_EQ(progress(), "") << "frame " << frame;
    }
    engine->update(0.25f);
    EXPECT_EQ(progress(), "a resumed");
}

TEST_F(CoroutineTest, AnInstalledEngineResumesInTheFrameUpdate)
{
    KTDirector* director = KTDirector::sharedDirector();
    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    start("waitFor", "a", 0.5);
    director->getScheduler()->update(0.25f);
    EXPECT_EQ(progress(), "a waits");
    // The scheduler's two steps make 0.75, past the 0.5 asked for; the test does not call the
    // engine's own update.
    director->getScheduler()->update(0.5f);
    EXPECT_EQ(progress(), "a resumed");
    KTScriptEngineManager::sharedManager()->removeScriptEngine();
    director->purgeDirector();
}

TEST_F(CoroutineTest, ZeroWaitsEndAtTheNextUpdateAndAtZeroTimeOnlyBySkipping)
{
    start("waitFor", "a", 0);
    engine->update(0.0f);
    EXPECT_EQ(progress(), "a waits");
    engine->skipEngine();
    EXPECT_EQ(progress(), "a resumed");

    start("waitFor", "b", 0);
    engine->update(0.01f);
    EXPECT_EQ(progress(), "b waits;b resumed");
}

TEST_F(CoroutineTest, HandleWaitsHoldWhileTheHandleIsActive)
{
    engine->addHandle(5, L);
    start("waitFor", "held", -5);
    // Handle 7 was not added, so this wait is over at the next update, while -5 holds on to the
    // active handle 5.
    start("waitFor", "unknown", -7);
    EXPECT_TRUE(engine->isValidHandle(5));
    // Drops the two "waits" notes, so that the next read shows resumes alone.
    progress();
    engine->update(10.0f);
    EXPECT_EQ(progress(), "unknown resumed");
    engine->update(10.0f);
    EXPECT_EQ(progress(), "");
    engine->fireHandleFinished(5);
    EXPECT_FALSE(engine->isValidHandle(5));
    engine->update(0.0f);
    EXPECT_EQ(progress(), "held resumed");
}

TEST_F(CoroutineTest, SkippingWakesTimedWaitsButNotHandleWaits)
{
    engine->addHandle(3, L);
    start("waitFor", "timed", 30);
    start("waitFor", "handle", -3);
    progress();
    engine->skipEngine();
    EXPECT_EQ(progress(), "timed resumed");
    engine->update(1.0f);
    EXPECT_EQ(progress(), "");
}

TEST_F(CoroutineTest, AFailingCoroutineIsDroppedAloneWithItsTraceback)
{
    struct Case {
        const char* error;
        const char* logged;
    };
    const Case cases[] = {
        {"'boom'", "boom"},
        {"{}", "(error object is a table value)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        start("waitFor", "survivor", 0.5);
        // The function yields once before it raises the error, so the failure happens inside
        // update and executeFunction still answers true.
        ASSERT_EQ(luaL_dostring(L, (std::string("function failing() failLater(") + c.error + ") end").c_str()), 0);
        EXPECT_TRUE(engine->executeFunction("failing"));
        progress();
        testing::internal::CaptureStdout();
        // At 0.1 the zero wait is over and the survivor's 0.5 is not; the later step of 1 shows
        // that the survivor outlived the failure.
        engine->update(0.1f);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(output, "Kite: Error: Lua Error on resuming thread: "), 1) << output;
        EXPECT_NE(output.find(c.logged), std::string::npos) << output;
        EXPECT_NE(output.find("stack traceback"), std::string::npos) << output;
        EXPECT_NE(output.find("failLater"), std::string::npos) << output;
        engine->update(1.0f);
        EXPECT_EQ(progress(), "survivor resumed");
    }

    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->executeFunction("noSuchFunction"));
    EXPECT_EQ(occurrences(testing::internal::GetCapturedStdout(),
                          "Kite: Error: Error executing function noSuchFunction: "),
              1);
}

TEST_F(CoroutineTest, QueuedParametersAreUsedOnce)
{
    engine->addIntegerParameter(7);
    engine->addFloatParameter(2.5f);
    engine->addStringParameter("text");
    EXPECT_TRUE(engine->executeFunction("arguments"));
    EXPECT_TRUE(engine->executeFunction("arguments"));
    // The second call finds the queue empty and notes an empty string, which leaves the separator
    // at the end.
    EXPECT_EQ(progress(), "7,2.5,text;");
}

} // namespace
} // namespace test
} // namespace kite
