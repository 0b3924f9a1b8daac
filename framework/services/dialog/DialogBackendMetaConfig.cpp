/*
 * Turns the weights of the child modules into a shuffled list and walks through it one entry per
 * draw. create() reads the children, registers this object as their delegate and builds the list.
 * The position in the list and the chosen child are kept between calls, so a button press sent
 * from code goes to the child drawn last.
 */
#include "framework/services/dialog/DialogBackendMetaConfig.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Rand.h"
#include "framework/core/Utility.h"
#include "framework/services/dialog/DialogManager.h"

#include <algorithm>
#include <set>

namespace qvinternal {

DialogBackendMetaConfig::DialogBackendMetaConfig(const std::string& moduleIdentifier, const std::string& backendType)
    : DialogConnector(moduleIdentifier, backendType, "", PlatformData())
{
}

DialogBackendMetaConfig::~DialogBackendMetaConfig()
{
    qvutil::DialogManager* manager = qvutil::DialogManager::sharedInstance();
    // Undoes each addDelegate of create(), so that no press is delivered to a destroyed pool.
    for (const std::string& child : childModules) {
        manager->removeDelegate(this, child);
    }
}

bool DialogBackendMetaConfig::create()
{
    qvutil::DialogManager* manager = qvutil::DialogManager::sharedInstance();
    const std::map<std::string, std::string> data = manager->getBackendData(moduleIdentifier);
    // Numbers run up from 0 to the first missing or empty name; a child of type "dummy" is passed
    // over without ending the list.
    for (int number = 0;; ++number) {
        const std::string name =
            qvutil::Utility::getProperty<std::string>("backend." + std::to_string(number), data, "");
        if (name.empty()) {
            break;
        }
        if (manager->getModuleType(name) == "dummy") {
            continue;
        }
        childModules.push_back(name);
        const int weight = qvutil::Utility::getProperty<int>(name + ".weight", data, 0);
        manager->addDelegate(this, name);
        // One entry per unit of weight: weights 3 and 1 give four entries. A child of weight 0
        // gets none, though it stays in childModules.
        for (int copy = 0; copy < weight; ++copy) {
            drawPool.push_back(name);
        }
    }
    drawIndex = 0;
    if (drawPool.empty()) {
        return false;
    }
    // Fisher-Yates on the framework's generator.
    for (size_t index = drawPool.size() - 1; index > 0; --index) {
        const size_t other = static_cast<size_t>(qvutil::Rand::instance.inRange(0, static_cast<int>(index)));
        std::swap(drawPool[index], drawPool[other]);
    }
    currentModule = drawPool.front();
    const std::set<std::string> names(drawPool.begin(), drawPool.end());
    // Counts distinct names, not entries: with a single child, a limit of 2 would keep
    // checkShowDialog looking for a second one forever.
    maxAttempts = std::min(names.size(), kMaxAttempts);
    return true;
}

bool DialogBackendMetaConfig::checkShowDialog(qvutil::DialogRequestType type)
{
    if (maxAttempts == 0) {
        return false;
    }
    std::set<std::string> tried;
    size_t attemptsLeft = maxAttempts;
    while (true) {
        currentModule = drawPool[drawIndex];
        drawIndex = (drawIndex + 1) % drawPool.size();
        // Entries of a child already asked cost no attempt: with A, A, B and A refusing, the
        // second A is skipped and B is asked.
        if (tried.count(currentModule) != 0) {
            continue;
        }
        if (qvutil::DialogManager::sharedInstance()->checkShowDialog(type, currentModule)) {
            return true;
        }
        tried.insert(currentModule);
        if (--attemptsLeft == 0) {
            return false;
        }
    }
}

bool DialogBackendMetaConfig::requestDialog(qvutil::DialogRequestType type)
{
    // The check has already applied the type and set currentModule, so the child is then asked
    // with the forced type.
    return checkShowDialog(type) &&
           qvutil::DialogManager::sharedInstance()->requestDialog(qvutil::DIALOG_REQUEST_FORCED, currentModule);
}

void DialogBackendMetaConfig::sendDialogButtonPressed(int button)
{
    qvutil::DialogManager::sharedInstance()->sendDialogButtonPressed(button, currentModule);
}

void DialogBackendMetaConfig::onDialogButtonClicked(const std::string& /*childModuleIdentifier*/, int button)
{
    NativeMessageHandler::fireNativeCallback(qvutil::DialogManager::sharedInstance()->getReceiverId(),
                                             qvutil::DialogManager::kCallbackButtonPressed, moduleIdentifier,
                                             {std::to_string(button)}, 0, nullptr);
}

}  // namespace qvinternal
