/*
 * Times the way of failed purchase results from a worker thread to a delegate. Each iteration
 * starts a thread that fires the results, joins it and runs one framework update that has to
 * deliver them. The delegate's count is compared at the end, so a lost or doubled result is
 * reported as an error.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "framework/core/Framework.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/BillingManager.h"

namespace qvutil {
namespace {

class CountingDelegate : public BillingDelegate {
public:
    void onInAppPurchaseAvailable(const std::string&, bool) override {}
    void onPurchaseSuccess(const std::string&, const std::string&) override {}
    void onPurchaseRestored(const std::string&, const std::string&) override {}
    void onRestoreTransactionsFinished(const std::string&) override {}
    // The worker fires failures only, so this is the one callback that counts.
    void onPurchaseFailure(const std::string&, const std::string&, BillingError) override { ++heard; }
    void onReceivedProductInformation(const std::string&) override {}
    long heard = 0;
};

// A store answering from its own thread: the copies and queueing there, then the one frame that
// hands every answer to the delegate on the GL thread.
void BM_BillingResultsFromAWorkerDeliveredInOneFrame(benchmark::State& state)
{
    const int results = static_cast<int>(state.range(0));
    BillingManager* manager = BillingManager::sharedInstance();
    CountingDelegate delegate;
    manager->addDelegate(&delegate, "");
    manager->init();
    BillingManager_configure(manager->getReceiverId());
    for (auto _ : state) {
        std::thread worker([results]() {
            for (int i = 0; i < results; ++i) {
                qvplatform::BillingManager::fireOnRequestPurchaseFailure("MyBilling", "com.qv.ashvalefree.gold_pack_01",
                                                                         7);
            }
        });
        // Joining before the update ensures that the whole batch is queued when the frame begins.
        // Thread start and join lie inside the timed loop.
        worker.join();
        Framework::processFrameworkUpdates();
    }
    // With 1000 results and 50 iterations, for example, the delegate must have heard exactly
    // 50000.
    if (delegate.heard != static_cast<long>(state.iterations()) * results) {
        state.SkipWithError("not every result was delivered");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * results);
    // The delegate is a local whose address the manager was given, so the manager is purged before
    // it goes out of scope.
    BillingManager::purgeInstance();
}
BENCHMARK(BM_BillingResultsFromAWorkerDeliveredInOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvutil
