/*
 * Carries calls and callbacks between the bridge functions and the more-games backends. The free
 * functions turn C strings into strings and pass them to the class of the platform namespace,
 * which leaves the handling of modules to its dispatcher base. The play button travels the other
 * way, as a callback number with the module's identifier.
 */
#include "framework/services/moregames/platform/MoreGamesManager.h"

#include "framework/services/moregames/MoreGamesCallbacks.h"

namespace {
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}
}  // namespace

namespace qvplatform {

void MoreGamesManager::displayMoreGames(const std::string& moduleIdentifier)
{
    // The dispatcher supplies the backend to the lambda, so no backend pointer is kept here.
    queue(moduleIdentifier, [](qvinternal::MoreGamesBackend& backend) { backend.displayMoreGames(); });
}

void MoreGamesManager::fireOnPlayButtonClicked(const std::string& moduleIdentifier)
{
    // The argument list is empty because the receiving manager uses only the number and the
    // identifier.
    fire(qvinternal::MOREGAMES_CALLBACK_PLAY_BUTTON_CLICKED, moduleIdentifier, {});
}

}  // namespace qvplatform

void MoreGamesManager_configure(int receiverId)
{
    qvplatform::MoreGamesManager::configure(receiverId);
}

bool MoreGamesManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    return qvplatform::MoreGamesManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void MoreGamesManager_initModule(const char* moduleIdentifier)
{
    qvplatform::MoreGamesManager::initModule(text(moduleIdentifier));
}

void MoreGamesManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::MoreGamesManager::disposeModule(text(moduleIdentifier));
}

void MoreGamesManager_displayMoreGames(const char* moduleIdentifier)
{
    qvplatform::MoreGamesManager::displayMoreGames(text(moduleIdentifier));
}
