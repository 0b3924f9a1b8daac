#pragma once

#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/interstitial/InterstitialConnectorObjC.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/AbstractInterstitialBackend.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "framework/services/interstitial/platform/InterstitialManager.h"
#include "framework/platform/FrameworkWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

using Strings = std::vector<std::string>;

// Every callback a delegate hears, as one line each.
class HeardInterstitials : public qvutil::InterstitialDelegate {
public:
    void onInterstitialReceived(const std::string& m) override { log.push_back("received " + m); }
    void onRewardedInterstitialReceived(const std::string& m, int amount) override
    {
        log.push_back("rewarded " + m + " " + std::to_string(amount));
    }
    void onRewardedInterstitialFinished(const std::string& m, int amount) override
    {
        log.push_back("finished " + m + " " + std::to_string(amount));
    }
    void onFailedToReceiveInterstitial(const std::string& m, qvutil::InterstitialError error) override
    {
        log.push_back("failed " + m + " " + std::to_string(error));
    }
    void onPresentInterstitial(const std::string& m) override { log.push_back("present " + m); }
    void onInterstitialDismissed(const std::string& m) override { log.push_back("dismissed " + m); }
    void onLeaveApplication(const std::string& m) override { log.push_back("leave " + m); }
    Strings log;
};

// A platform backend whose loads answer as its backend data says: "scripted.result" "ready" (an ad
// at once), "impossible", "fail:<code>" (in the next main-queue run) or "" (no answer); every
// request is noted in `asked`.
class ScriptedBackend : public qvplatform::AbstractInterstitialBackend {
public:
    static constexpr const char* kClassName = "ScriptedInterstitialBackend";
    static constexpr const char* kType = "scripted";

    static Strings& asked()
    {
        static Strings modules;
        return modules;
    }

    // Makes the class and its module type known; once per process is enough.
    static void registerType()
    {
        qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new ScriptedBackend(); });
        qvutil::InterstitialManager::registerModuleType(std::make_shared<qvutil::InterstitialManager::Descriptor>(
            kType, [](const std::string& module, const std::string& type) -> qvinternal::InterstitialConnector* {
                return new qvinternal::InterstitialConnectorObjC(module, type, kClassName);
            }));
    }

    static ScriptedBackend* of(const std::string& module)
    {
        return dynamic_cast<ScriptedBackend*>(qvplatform::InterstitialManager::backendFor(module).get());
    }

    bool initWithModuleIdentifier(const std::string& module, const BackendData& data) override
    {
        AbstractInterstitialBackend::initWithModuleIdentifier(module, data);
        mLogTag = "ScriptedBackend";
        result = FrameworkWrapper::getStringProperty("scripted.result", data, "");
        reward = FrameworkWrapper::getIntegerProperty("scripted.reward", data, 0);
        return true;
    }
    void setup() override { onInitalizationCompleted(); }

    void requestInterstitial() override
    {
        asked().push_back(mModuleIdentifier);
        AbstractInterstitialBackend::requestInterstitial();
    }
    int doRequestInterstitial() override
    {
        ++loads;
        if (result == "ready") {
            return kRequestReady;
        }
        if (result == "impossible") {
            return kRequestImpossible;
        }
        if (result.compare(0, 5, "fail:") == 0) {
            const int code = std::atoi(result.c_str() + 5);
            qvplatform::MainQueue::async([this, code]() { onInterstitialFailed(code); });
        }
        return kRequestStarted;
    }
    bool hasInterstitialReady() override { return held; }
    void doShowInterstitial() override { ++shows; }
    int getInterstitialReward() override { return reward; }

    std::string result;
    int reward = 0;
    bool held = true;
    int loads = 0;
    int shows = 0;
};

// A fresh interstitial manager over a manual clock for every test.
class InterstitialTest : public ::testing::Test {
public:
    void SetUp() override
    {
        qvutil::Framework::startup();
        ScriptedBackend::registerType();
        ScriptedBackend::asked().clear();
        qvplatform::MainQueue::setClock([this]() { return now; });
    }
    void TearDown() override
    {
        qvutil::InterstitialManager::purgeInstance();
        frames(2);
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        qvplatform::MainQueue::setClock(nullptr);
    }

    using Modules = std::map<std::string, std::map<std::string, std::string>>;

    // The shipped modules plus `extra` (module to backend data, "type" naming its backend type),
    // `heard` as the global delegate, initialised; the backends' set-up has not run yet.
    qvutil::InterstitialManager* start(const Modules& extra)
    {
        qvutil::InterstitialManager::purgeInstance();
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
        for (const auto& [module, data] : extra) {
            auto type = data.find("type");
            if (type != data.end()) {
                manager->createModule(module, type->second, qvutil::Framework::PLATFORM_ALL);
            }
            for (const auto& [key, value] : data) {
                if (key != "type") {
                    manager->setBackendData(module, key, value, qvutil::Framework::PLATFORM_ALL);
                }
            }
        }
        manager->addDelegate(&heard, "");
        manager->init();
        return manager;
    }

    // One frame: the platform's main queue, then the answers on the game's side.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
        }
    }

    // Moves the manual clock on and runs two frames, so that what fell due has been heard.
    void wait(double seconds)
    {
        now += seconds;
        frames(2);
    }

    double now = 1000.0;
    HeardInterstitials heard;
};

}  // namespace qvtest
