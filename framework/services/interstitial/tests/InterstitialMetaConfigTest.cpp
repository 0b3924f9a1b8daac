/*
 * Checks how a "metaconfig" module spreads its requests over weighted child modules and passes
 * their events on under its own name. startRotation() builds the rotation from ScriptedBackend
 * children and tries shuffle seeds until the draw pool has the wanted order, which makes every
 * later pick predictable. The tests then request through the manager and compare two records:
 * ScriptedBackend::asked() for the children that were tried, and heard.log for what the game was
 * told. The asked() list is static and outlives a manager, so it has to be cleared between cases.
 */
#include "framework/services/interstitial/tests/InterstitialTestSupport.h"

#include "framework/services/interstitial/InterstitialBackendMetaConfig.h"

namespace qvtest {
namespace {

using qvinternal::InterstitialBackendMetaConfig;
using qvutil::InterstitialManager;

// A child: its weight, how its loads answer and its reward (see ScriptedBackend).
struct Child {
    std::string module;
    // Text, like all backend data; "0" keeps the child out of the pool.
    std::string weight;
    std::string result;
    std::string reward = "0";
};

class InterstitialMetaConfigTest : public InterstitialTest {
public:
    // The rotation over `children` (plus the dummy "D" listed first), with a shuffle seed that
    // lays the pool out as `pool`; null when no seed does.
    InterstitialBackendMetaConfig* startRotation(const std::vector<Child>& children, const Strings& pool)
    {
        Modules modules;
        std::map<std::string, std::string>& rotation = modules["Rotation"];
        rotation["type"] = "metaconfig";
        // D gets no weight, so it must not turn up in a pool even though it is listed first. The
        // weighted children follow from "backend.1".
        rotation["backend.0"] = "D";
        modules["D"]["type"] = "dummy";
        for (size_t n = 0; n < children.size(); ++n) {
            const Child& child = children[n];
            rotation["backend." + std::to_string(n + 1)] = child.module;
            rotation[child.module + ".weight"] = child.weight;
            modules[child.module] = {{"type", ScriptedBackend::kType},
                                      {"scripted.result", child.result},
                                      {"scripted.reward", child.reward}};
        }
        // The seed has to be set before start(), because the pool is already laid out when init()
        // returns. Weights 2 and 1 give three possible orders (AAB, ABA, BAA), so a fitting seed
        // is normally found early.
        for (uint32_t seed = 0; seed < 200; ++seed) {
            InterstitialBackendMetaConfig::setShuffleSeed(seed);
            InterstitialManager* manager = start(modules);
            auto* connector = dynamic_cast<InterstitialBackendMetaConfig*>(manager->getModule("Rotation", false));
            // A null connector means the module did not become a rotation, which another seed
            // would not change, so the search ends there. The frame runs the set-up for the
            // accepted start.
            if (connector == nullptr || connector->getDrawPool() == pool) {
                frames(1);
                return connector;
            }
        }
        return nullptr;
    }
};

TEST_F(InterstitialMetaConfigTest, RequestsWalkTheWeightedPool)
{
    struct Case {
        const char* name;
        std::vector<Child> children;
        Strings pool;
        int requests;
        // The children in the order their loads were asked for, over all requests of the case.
        Strings asked;
        Strings heard;
    };
    // A pick moves on one pool position before reading it, so the first one reads position 1. Over
    // A, B, A three requests read positions 1, 2 and 0 and ask B, A, A; a pool of one wraps
    // straight back to 0. After a failure the scan passes over children already tried: in B, A, A
    // the child A fails at 1, is skipped at 2, and B is reached at 0.
    const std::vector<Case> cases = {
        {"weights 2 and 1: one step per pick from position 1",
         {{"A", "2", "ready"}, {"B", "1", "ready"}},
         {"A", "B", "A"},
         3,
         {"B", "A", "A"},
         {"received Rotation", "received Rotation", "received Rotation"}},
        {"one usable child: its failure is final",
         {{"A", "1", "fail:2"}},
         {"A"},
         1,
         {"A"},
         {"failed Rotation 2"}},
        {"two children, the first fails: the second's error is reported",
         {{"A", "1", "fail:2"}, {"B", "1", "impossible"}},
         {"B", "A"},
         1,
         {"A", "B"},
         {"failed Rotation 3"}},
        {"the scan wraps round the pool to the untried child",
         {{"A", "2", "fail:2"}, {"B", "1", "ready"}},
         {"B", "A", "A"},
         1,
         {"A", "B"},
         {"received Rotation"}},
        {"a rewarded child's amount is passed on",
         {{"A", "1", "ready", "200"}},
         {"A"},
         1,
         {"A"},
         {"rewarded Rotation 200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.log.clear();
        ScriptedBackend::asked().clear();
        InterstitialBackendMetaConfig* rotation = startRotation(c.children, c.pool);
        ASSERT_NE(nullptr, rotation);
        EXPECT_EQ("metaconfig", InterstitialManager::sharedInstance()->getModuleType("Rotation"));
        for (int request = 0; request < c.requests; ++request) {
            InterstitialManager::sharedInstance()->requestInterstitial("Rotation");
            // Leaves room for the longest path: the first child's request, its failure one
            // main-queue run later, then the second child's request and answer.
            frames(4);
        }
        EXPECT_EQ(c.asked, ScriptedBackend::asked());
        EXPECT_EQ(c.heard, heard.log);
    }
}

TEST_F(InterstitialMetaConfigTest, WithoutAWeightedChildTheRotationIsANoOp)
{
    // No child qualifies: D has no weight, A has weight 0 and "Missing" is never created. The
    // rotation then runs as the dummy, which fails with 1.
    InterstitialManager* manager = start({{"Rotation", {{"type", "metaconfig"}, {"backend.0", "D"}, {"backend.1", "A"},
                                                        {"backend.2", "Missing"}, {"A.weight", "0"}}},
                                          {"D", {{"type", "dummy"}}},
                                          {"A", {{"type", ScriptedBackend::kType}}}});
    EXPECT_EQ("dummy", manager->getModuleType("Rotation"));
    manager->requestInterstitial("Rotation");
    frames(1);
    EXPECT_EQ((Strings{"failed Rotation 1"}), heard.log);
}

TEST_F(InterstitialMetaConfigTest, ALateAnswerOfAnotherChildIsIgnored)
{
    // Position 1 holds A, so A is asked first and fails; B then takes over and stays silent, which
    // keeps the request open.
    InterstitialBackendMetaConfig* rotation =
        startRotation({{"A", "1", "fail:2"}, {"B", "1", ""}}, Strings{"B", "A"});
    ASSERT_NE(nullptr, rotation);
    InterstitialManager::sharedInstance()->requestInterstitial("Rotation");
    frames(4);
    EXPECT_EQ((Strings{"A", "B"}), ScriptedBackend::asked());
    EXPECT_EQ("B", rotation->getCurrentModule());
    // A answers after all, but B is the child that was asked.
    qvplatform::InterstitialManager::fireOnRewardedInterstitialReceived("A", 5);
    frames(2);
    // The empty log covers A's earlier failure too: while B is still pending, nothing is reported
    // for the rotation.
    EXPECT_TRUE(heard.log.empty());
    ScriptedBackend::of("B")->onInterstitialReceived();
    frames(2);
    EXPECT_EQ((Strings{"received Rotation"}), heard.log);
}

TEST_F(InterstitialMetaConfigTest, ShowAndReadinessGoToTheChildPickedLast)
{
    InterstitialBackendMetaConfig* rotation = startRotation({{"A", "1", "ready"}, {"B", "1", "ready"}}, Strings{"A", "B"});
    ASSERT_NE(nullptr, rotation);
    InterstitialManager* manager = InterstitialManager::sharedInstance();
    // Nothing has been picked yet, so the rotation is not ready although both children could
    // answer at once.
    EXPECT_FALSE(manager->isInterstitialReady("Rotation"));
    manager->requestInterstitial("Rotation");
    frames(2);
    EXPECT_TRUE(manager->isInterstitialReady("Rotation"));
    manager->showInterstitial("Rotation");
    frames(1);
    // Position 1 of A, B is B, so B holds the ad and gets the show. ScriptedBackend raises no show
    // events itself, which is why they are fired by hand below.
    EXPECT_EQ(1, ScriptedBackend::of("B")->shows);
    EXPECT_EQ(0, ScriptedBackend::of("A")->shows);
    // The child's show events come back as the rotation's.
    qvplatform::InterstitialManager::fireOnPresentInterstitial("B");
    qvplatform::InterstitialManager::fireOnRewardedInterstitialFinished("B", 40);
    frames(3);
    EXPECT_EQ((Strings{"received Rotation", "present Rotation", "finished Rotation 40"}), heard.log);
}

}  // namespace
}  // namespace qvtest
