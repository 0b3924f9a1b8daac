/*
 * Drives single interstitial modules from request through answer to show, on a clock that the
 * tests move by hand. The first two tests use ScriptedBackend to pin down what the platform base
 * class does about deferral, pending requests, held ads and time-outs; the others turn to the
 * unityads backend, its local ad network and its error mapping. A typical test calls start(), lets
 * a frame run the backends' set-up, then requests or shows and compares the lines gathered in
 * heard.log. Frames matter: an answer reaches the log through a framework update, not from inside
 * the call that caused it.
 */
#include "framework/services/interstitial/tests/InterstitialTestSupport.h"

#include "framework/services/interstitial/platform/InterstitialsDelegate.h"

#include <functional>

namespace qvtest {
namespace {

using qvutil::InterstitialManager;

// Both modules come with the shipped set, so start({}) is enough to have them. Their rewards, 200
// and 1, appear in the expected lines.
const std::string kRewarded = "UnityAdsRewardedInterstitial";
const std::string kDaily = "UnityAdsDailyRewardInterstitial";

class InterstitialBackendTest : public InterstitialTest {};

TEST_F(InterstitialBackendTest, RequestCycleOfThePlatformBase)
{
    struct Case {
        const char* name;
        // Becomes "scripted.result", which decides how doRequestInterstitial() answers.
        const char* result;
        // Runs after init, before the backend's set-up.
        std::function<void(InterstitialBackendTest&, ScriptedBackend&)> steps;
        Strings expected;
        // Counts doRequestInterstitial() calls, not requests: a request that is ignored or served
        // from a held ad does not raise it.
        int loads;
    };
    const std::vector<Case> cases = {
        {"not initialised: deferred until set-up", "",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             // Set-up has not run yet, so the request is only remembered. The next frame runs
             // setup(), which reports the backend initialised, and the load starts then.
             b.requestInterstitial();
             EXPECT_EQ(0, b.loads);
             t.frames(1);
             EXPECT_TRUE(b.hasPendingRequest());
             b.onInterstitialReceived();
             t.frames(1);
         },
         {"received Scripted"}, 1},
        {"pending: a second request is ignored", "",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             t.frames(1);
             b.requestInterstitial();
             b.requestInterstitial();
             b.onInterstitialReceived();
             t.frames(1);
         },
         {"received Scripted"}, 1},
        {"held ad: success again without a load", "ready",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             t.frames(1);
             b.requestInterstitial();
             // "ready" answers inside the first request, so the ad is already held here and the
             // second request repeats the success while loads stays at 1.
             b.requestInterstitial();
             t.frames(1);
             EXPECT_TRUE(b.isInterstitialReady());
         },
         {"received Scripted", "received Scripted"}, 1},
        {"answer 2: failure 3 at once", "impossible",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             t.frames(1);
             b.requestInterstitial();
             t.frames(1);
             EXPECT_FALSE(b.hasPendingRequest());
         },
         {"failed Scripted 3"}, 1},
        {"no answer: failure 0 at 20 s", "",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             t.frames(1);
             b.requestInterstitial();
             // 19.5 s plus 0.5 s lands exactly on the 20 s limit; the 30 s after it show that the
             // time-out is reported once.
             t.wait(19.5);
             EXPECT_TRUE(t.heard.log.empty());
             t.wait(0.5);
             EXPECT_FALSE(b.hasPendingRequest());
             t.wait(30.0);
         },
         {"failed Scripted 0"}, 1},
        {"a load failure ends the request once, with its own error", "fail:2",
         [](InterstitialBackendTest& t, ScriptedBackend& b) {
             t.frames(1);
             b.requestInterstitial();
             t.frames(2);
             // Runs past the 20 s limit. If the failure left the time-out armed, a second line,
             // "failed Scripted 0", would follow.
             t.wait(30.0);
         },
         {"failed Scripted 2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.log.clear();
        // start() purges the previous case's manager, so loads begins at 0 again. The clock is not
        // reset, which is why the steps wait relative times.
        start({{"Scripted", {{"type", ScriptedBackend::kType}, {"scripted.result", c.result}}}});
        ScriptedBackend* backend = ScriptedBackend::of("Scripted");
        ASSERT_NE(nullptr, backend);
        c.steps(*this, *backend);
        EXPECT_EQ(c.expected, heard.log);
        EXPECT_EQ(c.loads, backend->loads);
    }
}

TEST_F(InterstitialBackendTest, AShowWithoutAnAdIsAnsweredWithAClose)
{
    InterstitialManager* manager = start({{"Scripted", {{"type", ScriptedBackend::kType}, {"scripted.result", "ready"}}}});
    frames(1);
    manager->showInterstitial("Scripted");
    frames(2);
    EXPECT_EQ((Strings{"dismissed Scripted"}), heard.log);
    // Once shown, the ad is gone: a second show closes at once as well.
    manager->requestInterstitial("Scripted");
    manager->showInterstitial("Scripted");
    // The calls take effect in the order made: the load answers at once, the first show uses the
    // ad up and the second finds none. doShowInterstitial() only counts here, so the first show
    // adds no line to the log.
    manager->showInterstitial("Scripted");
    frames(2);
    EXPECT_EQ((Strings{"dismissed Scripted", "received Scripted", "dismissed Scripted"}), heard.log);
    EXPECT_EQ(1, ScriptedBackend::of("Scripted")->shows);
}

TEST_F(InterstitialBackendTest, TheRewardedVideoLoadsFromTheLocalNetwork)
{
    InterstitialManager* manager = start({});
    EXPECT_EQ("unityads", manager->getModuleType(kRewarded));
    frames(1);
    // The frame before this runs the set-up; the network's initialisation answers after a delay,
    // which this second covers.
    wait(1.0);
    manager->requestInterstitial(kRewarded);
    frames(1);
    EXPECT_FALSE(manager->isInterstitialReady(kRewarded));
    // 1.9 s falls just short of the 2 s load delay and the next 0.1 s completes it.
    wait(1.9);
    EXPECT_TRUE(heard.log.empty());
    wait(0.1);
    EXPECT_EQ((Strings{"rewarded " + kRewarded + " 200"}), heard.log);
    EXPECT_TRUE(manager->isInterstitialReady(kRewarded));
    // Readiness is the placement's own: the daily reward module holds no ad.
    EXPECT_FALSE(manager->isInterstitialReady(kDaily));
    EXPECT_FALSE(qvplatform::InterstitialBackendUnityAds::getSharedDelegate()->hasInterstitialReady("Daily_Reward_iOS"));
    manager->requestInterstitial(kDaily);
    frames(1);
    wait(2.0);
    EXPECT_EQ((Strings{"rewarded " + kRewarded + " 200", "rewarded " + kDaily + " 1"}), heard.log);
    EXPECT_TRUE(manager->isInterstitialReady(kDaily));
    // Without a window the advert cannot play: the caller hears a close, the other ad stays.
    manager->showInterstitial(kDaily);
    frames(2);
    EXPECT_EQ("dismissed " + kDaily, heard.log.back());
    // The failed show still uses up the daily ad, so another show needs a new request.
    EXPECT_FALSE(manager->isInterstitialReady(kDaily));
    EXPECT_TRUE(manager->isInterstitialReady(kRewarded));
}

TEST_F(InterstitialBackendTest, LoadFailuresOfTheNetworkAreReportedOnce)
{
    const std::vector<std::pair<const char*, Strings>> cases = {
        {"error:2", {"failed " + kRewarded + " 2"}},
        {"error:3", {"failed " + kRewarded + " 1"}},
        {"error:7", {"failed " + kRewarded + " 3"}},
        {"none", {"failed " + kRewarded + " 0"}},
    };
    for (const auto& [answer, expected] : cases) {
        SCOPED_TRACE(answer);
        heard.log.clear();
        InterstitialManager* manager = start({{kRewarded, {{"unityads.simulator.load.answer", answer}}}});
        frames(1);
        wait(1.0);
        manager->requestInterstitial(kRewarded);
        frames(1);
        wait(2.0);
        // The network's own answer was due after 2 s. This wait takes the silent placement to 22
        // s, past the 20 s request limit, and the next one would expose a repeated report.
        wait(20.0);
        wait(20.0);
        EXPECT_EQ(expected, heard.log);
    }
}

TEST_F(InterstitialBackendTest, ARequestBeforeTheNetworkIsUpCannotBeServed)
{
    InterstitialManager* manager = start({});
    manager->requestInterstitial(kRewarded);
    // Frames pass but the clock stands still, so the delayed initialisation cannot finish. The
    // request fails with 3 instead of waiting for the network.
    frames(2);
    EXPECT_EQ((Strings{"failed " + kRewarded + " 3"}), heard.log);
}

TEST_F(InterstitialBackendTest, NetworkLoadErrorsMapToServiceErrors)
{
    // Code 2 stays 2 and 3 becomes 1; the other codes tried, 0 and -1 included, become 3.
    const std::vector<std::pair<int, int>> cases = {{2, 2}, {3, 1}, {0, 3}, {1, 3}, {4, 3}, {-1, 3}};
    for (const auto& [code, error] : cases) {
        EXPECT_EQ(error, qvplatform::InterstitialsDelegate::mapLoadError(code)) << code;
    }
}

TEST_F(InterstitialBackendTest, AModuleWithoutItsPlacementRunsTheNoOpBackend)
{
    // The game id alone is not enough: the module falls back to the dummy type, which answers a
    // request with failure 1.
    InterstitialManager* manager = start({{"Broken", {{"type", "unityads"}, {"unityads.game.id", "1"}}}});
    EXPECT_EQ("dummy", manager->getModuleType("Broken"));
    manager->requestInterstitial("Broken");
    frames(1);
    EXPECT_EQ((Strings{"failed Broken 1"}), heard.log);
}

}  // namespace
}  // namespace qvtest
