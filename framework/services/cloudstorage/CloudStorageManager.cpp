/*
 * Stands between the game and the connectors of the cloud storage modules. Calls from the game
 * look up the module's connector and are forwarded to it. Answers come back through
 * onNativeCallback, which checks the id and the number of texts, looks up the snapshot, and then
 * stores a record in it or tells the module's delegates. A record has to arrive before the event
 * that names its snapshot, because opened, saved, deleted and selected events for an unknown
 * snapshot are dropped. Snapshots are held by the connector; the manager itself holds a reference
 * on the pending one.
 */
#include "framework/services/cloudstorage/CloudStorageManager.h"

#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Convert.h"
#include "framework/core/KTData.h"
#include "framework/services/cloudstorage/CloudStorageBackendDummy.h"
#include "framework/services/cloudstorage/CloudStorageCallbacks.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"

#include <climits>

namespace qvutil {

using namespace qvinternal;

namespace {

int64_t number(const std::string& text)
{
    // Starts at 0, so a text from which convert stores nothing counts as 0.
    int64_t value = 0;
    convert(text, value);
    return value;
}

bool flag(const std::string& text)
{
    // Exactly "1" means true; other spellings such as "true" or "01" read as false.
    return text == "1";
}

// The texts a callback needs; a shorter list is not decoded.
size_t argumentCount(int callbackId)
{
    // These counts are what lets the code further down index the arguments without checking again.
    // A conflict record, for example, uses indexes 0 to 4 and so needs 5. Raise the count here
    // when a callback starts to read a further text.
    switch (callbackId) {
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_OPENED:
    case CLOUDSTORAGE_CALLBACK_OPEN_CONFLICT:
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_SELECTED:
    case CLOUDSTORAGE_CALLBACK_PENDING_SNAPSHOT:
        return 2;
    case CLOUDSTORAGE_CALLBACK_OPEN_FAILED:
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_SAVED:
    case CLOUDSTORAGE_CALLBACK_SAVE_FAILED:
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_DELETED:
    case CLOUDSTORAGE_CALLBACK_DELETE_FAILED:
    case CLOUDSTORAGE_CALLBACK_COVER_IMAGE:
        return 1;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_RECORD:
        return 4;
    case CLOUDSTORAGE_CALLBACK_CONFLICT_LOCAL:
    case CLOUDSTORAGE_CALLBACK_CONFLICT_REMOTE:
        return 5;
    // Login, logout and the other plain events need no text. The loaded event also lands here,
    // because its list of ids may have any length, including none.
    default:
        return 0;
    }
}

// The decoded cover, or null when there is none to decode.
kite::KTTexture2D* decodeCover(const std::string& snapshotId, unsigned long dataLength, char* data)
{
    if (data == nullptr || dataLength == 0) {
        return nullptr;
    }
    // Image and texture are autoreleased as soon as they exist, so the failure path needs no
    // clean-up. Whoever wants to keep the returned texture has to retain it.
    auto* image = new kite::KTImage();
    image->autorelease();
    auto* texture = new kite::KTTexture2D();
    texture->autorelease();
    // The size test comes first and short-circuits, so the cast to int below sees only lengths
    // that fit. With a 32-bit int, a length of 2147483648 is turned down here instead of becoming
    // negative.
    if (dataLength > static_cast<unsigned long>(INT_MAX) ||
        !image->initWithImageData(data, static_cast<int>(dataLength)) || !texture->initWithImage(image)) {
        logError("Cover image of snapshot " + snapshotId + " could not be decoded");
        return nullptr;
    }
    return texture;
}

}  // namespace

CloudStorageManager::CloudStorageManager() : AbstractManager("CloudStorageManager")
{
    // Declares the modules and their backend data for this system, so they are known before
    // anything calls init().
    readCloudStorageManagerConfiguration(this);
}

CloudStorageManager::~CloudStorageManager()
{
    // Gives back the reference taken when the pending snapshot was set in onNativeCallback.
    if (pendingSnapshot != nullptr) {
        pendingSnapshot->release();
    }
}

CloudStorageConnector* CloudStorageManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new CloudStorageBackendDummy(moduleIdentifier);
}

void CloudStorageManager::notify(const std::string& moduleIdentifier,
                                 const std::function<void(CloudStorageDelegate*)>& call)
{
    for (CloudStorageDelegate* delegate : getDelegates(moduleIdentifier)) {
        call(delegate);
    }
}

void CloudStorageManager::login(const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->login();
    }
}

void CloudStorageManager::logout(const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->logout();
    }
}

bool CloudStorageManager::isCloudStorageAvailable(const std::string& moduleIdentifier)
{
    CloudStorageConnector* connector = getInitializedModule(moduleIdentifier);
    // A module that is unknown or not initialized reads as unavailable, not as an error.
    return connector != nullptr && connector->isCloudStorageAvailable();
}

void CloudStorageManager::showSnapshots(const std::string& title, bool allowAdd, bool allowDelete,
                                        const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->showSnapshots(title, allowAdd, allowDelete);
    }
}

void CloudStorageManager::loadSnapshots(bool forceReload, const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->loadSnapshots(forceReload);
    }
}

const std::vector<CloudStorageSnapshot*>& CloudStorageManager::getSnapshots(const std::string& moduleIdentifier)
{
    CloudStorageConnector* connector = getInitializedModule(moduleIdentifier);
    // The result is a reference, so the fallback has to be a member that outlives the call; a
    // temporary empty vector would leave it dangling.
    return connector != nullptr ? connector->getSnapshots() : emptySnapshotList;
}

void CloudStorageManager::createSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        // Creating is opening with creation allowed. The connector has no separate create
        // operation, and the flag in onSnapshotOpened tells the delegate whether a new snapshot
        // was made.
        connector->openSnapshot(snapshotId, true);
    }
}

void CloudStorageManager::openSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier)
{
    if (snapshot != nullptr) {
        openSnapshot(snapshot->getSnapshotIdentifier(), moduleIdentifier);
    }
}

void CloudStorageManager::openSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        // Creation is not allowed on this path, which sets it apart from createSnapshot.
        connector->openSnapshot(snapshotId, false);
    }
}

void CloudStorageManager::takeSnapshot(const std::string& snapshotId, const std::string& moduleIdentifier)
{
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->takeSnapshot(snapshotId);
    }
}

void CloudStorageManager::saveSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier)
{
    // A null snapshot skips the module lookup and leaves connector null, so the single test below
    // covers both cases.
    CloudStorageConnector* connector = snapshot != nullptr ? getInitializedModule(moduleIdentifier) : nullptr;
    if (connector != nullptr) {
        // The data object is never null, because the snapshot's constructor makes one and setData
        // ignores null. The pointer passed on still belongs to that object.
        KTData* data = snapshot->getDataObject();
        connector->saveSnapshot(snapshot->getSnapshotIdentifier(), snapshot->getDescription(),
                                snapshot->getPlaytime(), data->getSize(), data->getData());
    }
}

void CloudStorageManager::deleteSnapshot(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier)
{
    CloudStorageConnector* connector = snapshot != nullptr ? getInitializedModule(moduleIdentifier) : nullptr;
    if (connector != nullptr) {
        connector->deleteSnapshot(snapshot->getSnapshotIdentifier());
    }
}

void CloudStorageManager::resolveSnapshotConflict(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier)
{
    // Connectors read the conflict id straight from the conflict data, so a snapshot without it
    // must not get past this point. A new snapshot record clears the conflict data, after which
    // this call does nothing.
    if (snapshot == nullptr || snapshot->getConflictData() == nullptr) {
        return;
    }
    if (CloudStorageConnector* connector = getInitializedModule(moduleIdentifier)) {
        connector->resolveSnapshotConflict(snapshot);
    }
}

void CloudStorageManager::requestCoverImage(CloudStorageSnapshot* snapshot, const std::string& moduleIdentifier)
{
    CloudStorageConnector* connector = snapshot != nullptr ? getInitializedModule(moduleIdentifier) : nullptr;
    if (connector != nullptr) {
        connector->requestCoverImage(snapshot);
    }
}

CloudStorageSnapshot* CloudStorageManager::getSnapshot(const std::string& snapshotId,
                                                       const std::string& moduleIdentifier)
{
    CloudStorageConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getSnapshot(snapshotId) : nullptr;
}

// The return value settles who owns the bytes: after true they belong to the stored record, after
// false they stay with the caller. Only the snapshot and conflict records can return true.
bool CloudStorageManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                           const std::vector<std::string>& arguments, unsigned long dataLength,
                                           char* data)
{
    // The login and remote conflict ids serve as the lowest and highest valid ids, so a callback
    // numbered outside them is turned away until these bounds are changed.
    if (callbackId < CLOUDSTORAGE_CALLBACK_LOGIN || callbackId > CLOUDSTORAGE_CALLBACK_CONFLICT_REMOTE) {
        return false;
    }
    if (arguments.size() < argumentCount(callbackId)) {
        logError("Cloud storage callback " + std::to_string(callbackId) + " with too few arguments ignored");
        return false;
    }
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    // Before initialization there is no connector. Records are then refused and events that carry
    // a snapshot are dropped, while plain and failure events still go to the delegates.
    CloudStorageConnector* connector = isInitialized() ? getModule(moduleIdentifier, false) : nullptr;
    // Looked up once for all the cases below. In the two conflict records the first text is the
    // conflict id, so storeConflictVersion does its own lookup with the second text.
    CloudStorageSnapshot* known = connector != nullptr ? connector->getSnapshot(first) : nullptr;
    // These helpers capture by reference, which works because notify makes its calls before it
    // returns. They must not be stored or run later.
    auto plainEvent = [&](void (CloudStorageDelegate::*callback)(const std::string&)) {
        notify(moduleIdentifier, [&](CloudStorageDelegate* d) { (d->*callback)(moduleIdentifier); });
    };
    // Failure events pass the id as text and need no known snapshot, so a failed open of a name
    // that was never recorded still reaches the delegates.
    auto textEvent = [&](void (CloudStorageDelegate::*callback)(const std::string&, const std::string&)) {
        notify(moduleIdentifier, [&](CloudStorageDelegate* d) { (d->*callback)(moduleIdentifier, first); });
    };
    auto snapshotEvent = [&](void (CloudStorageDelegate::*callback)(const std::string&, CloudStorageSnapshot*)) {
        if (known != nullptr) {
            notify(moduleIdentifier, [&](CloudStorageDelegate* d) { (d->*callback)(moduleIdentifier, known); });
        }
    };
    auto flaggedEvent = [&](void (CloudStorageDelegate::*callback)(const std::string&, CloudStorageSnapshot*, bool)) {
        if (known != nullptr) {
            // Reading the second text relies on argumentCount asking for 2 with both callbacks
            // that use this helper.
            const bool value = flag(arguments[1]);
            notify(moduleIdentifier, [&](CloudStorageDelegate* d) { (d->*callback)(moduleIdentifier, known, value); });
        }
    };

    switch (callbackId) {
    case CLOUDSTORAGE_CALLBACK_LOGIN:
        plainEvent(&CloudStorageDelegate::onLogin);
        break;
    case CLOUDSTORAGE_CALLBACK_LOGIN_FAILED:
        plainEvent(&CloudStorageDelegate::onLoginFailed);
        break;
    case CLOUDSTORAGE_CALLBACK_LOGOUT:
        if (connector != nullptr) {
            // Cleared before the delegates hear of it, so one that asks for the snapshots inside
            // onLogout gets an empty list.
            connector->clearKnownSnapshots({});
        }
        plainEvent(&CloudStorageDelegate::onLogout);
        break;
    case CLOUDSTORAGE_CALLBACK_UI_CLOSED:
        plainEvent(&CloudStorageDelegate::onUIClosed);
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOTS_LOADED:
        if (connector != nullptr) {
            // The texts are the ids that still exist, and whatever is not among them is forgotten.
            // With a, b and c known and the texts a and c, b is released and the delegates receive
            // a and c. Ids without an earlier record are not created here.
            connector->clearKnownSnapshots(arguments);
            const std::vector<CloudStorageSnapshot*>& snapshots = connector->getSnapshots();
            notify(moduleIdentifier,
                   [&](CloudStorageDelegate* d) { d->onReceivedSnapshots(moduleIdentifier, snapshots); });
        }
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOTS_FAILED:
        plainEvent(&CloudStorageDelegate::onFailedToReceiveSnapshots);
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_OPENED:
        flaggedEvent(&CloudStorageDelegate::onSnapshotOpened);
        break;
    case CLOUDSTORAGE_CALLBACK_OPEN_FAILED:
        textEvent(&CloudStorageDelegate::onFailedToOpenSnapshot);
        break;
    case CLOUDSTORAGE_CALLBACK_OPEN_CONFLICT:
        // The event has to name the conflict the snapshot carries now. If a later record has
        // cleared or replaced the conflict data, the event is dropped and no delegate sees
        // versions that belong to another conflict.
        if (known != nullptr && known->getConflictData() != nullptr &&
            known->getConflictData()->getConflictIdentifier() == arguments[1]) {
            snapshotEvent(&CloudStorageDelegate::onSnapshotOpenConflict);
        }
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_SAVED:
        snapshotEvent(&CloudStorageDelegate::onSnapshotSaved);
        break;
    case CLOUDSTORAGE_CALLBACK_SAVE_FAILED:
        textEvent(&CloudStorageDelegate::onFailedToSaveSnapshot);
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_DELETED:
        if (known != nullptr) {
            // Kept alive for the delegates after the connector lets it go.
            known->retain();
            // Removed before the event goes out, so the list a delegate reads inside
            // onSnapshotDeleted no longer holds the snapshot.
            connector->removeSnapshot(first);
            snapshotEvent(&CloudStorageDelegate::onSnapshotDeleted);
            known->release();
        }
        break;
    case CLOUDSTORAGE_CALLBACK_DELETE_FAILED:
        textEvent(&CloudStorageDelegate::onFailedToDeleteSnapshot);
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_SELECTED:
        flaggedEvent(&CloudStorageDelegate::onSnapshotSelected);
        break;
    case CLOUDSTORAGE_CALLBACK_PENDING_SNAPSHOT:
        // If the same snapshot is announced twice, the connector's own reference keeps it alive
        // between this release and the retain below. An unknown id leaves no pending snapshot.
        // Delegates are not told; clients read it through getPendingSnapshot.
        if (pendingSnapshot != nullptr) {
            pendingSnapshot->release();
        }
        pendingSnapshot = known;
        if (pendingSnapshot != nullptr) {
            pendingSnapshot->retain();
        }
        break;
    case CLOUDSTORAGE_CALLBACK_SNAPSHOT_RECORD:
        return storeSnapshotRecord(connector, arguments, dataLength, data);
    case CLOUDSTORAGE_CALLBACK_COVER_IMAGE:
        if (connector != nullptr) {
            // The bytes are decoded during the call and not kept, so this case ends in the false
            // below and the caller still owns them.
            deliverCoverImage(connector, first, dataLength, data);
        }
        break;
    case CLOUDSTORAGE_CALLBACK_CONFLICT_LOCAL:
    case CLOUDSTORAGE_CALLBACK_CONFLICT_REMOTE:
        return storeConflictVersion(connector, callbackId == CLOUDSTORAGE_CALLBACK_CONFLICT_LOCAL, arguments,
                                    dataLength, data);
    default:
        break;
    }
    return false;
}

bool CloudStorageManager::storeSnapshotRecord(CloudStorageConnector* connector,
                                              const std::vector<std::string>& arguments, unsigned long dataLength,
                                              char* data)
{
    if (connector == nullptr) {
        return false;
    }
    // A known snapshot is updated in place, so pointers the game already holds stay valid and show
    // the new values.
    CloudStorageSnapshot* snapshot =
        connector->addSnapshot(arguments[0], arguments[1], number(arguments[2]), number(arguments[3]));
    // A fresh record ends any earlier conflict. A backend that reports a conflict must therefore
    // push its two versions after this record, or they would be lost here.
    snapshot->setConflictData(nullptr);
    // Both a length and a pointer are needed. A length of 0 with a non-null pointer gives the
    // snapshot empty data and returns false, so the caller keeps that buffer.
    const bool takesBytes = dataLength > 0 && data != nullptr;
    snapshot->setData(takesBytes ? dataLength : 0, takesBytes ? data : nullptr, false);
    return takesBytes;
}

void CloudStorageManager::deliverCoverImage(CloudStorageConnector* connector, const std::string& snapshotId,
                                            unsigned long dataLength, char* data)
{
    // A failed decode gives null, which is still passed on: the snapshot then takes the loading
    // sprites off its waiting containers and can ask again later.
    kite::KTTexture2D* texture = decodeCover(snapshotId, dataLength, data);
    if (CloudStorageSnapshot* snapshot = connector->getSnapshot(snapshotId)) {
        snapshot->onImageDataReceived(texture);
    }
}

bool CloudStorageManager::storeConflictVersion(CloudStorageConnector* connector, bool local,
                                               const std::vector<std::string>& arguments, unsigned long dataLength,
                                               char* data)
{
    // In conflict records the first text is the conflict id and the second names the snapshot, the
    // reverse of what the other callbacks might suggest.
    CloudStorageSnapshot* snapshot = connector != nullptr ? connector->getSnapshot(arguments[1]) : nullptr;
    if (snapshot == nullptr) {
        logError("Conflict record for the unknown snapshot " + arguments[1] + " ignored");
        return false;
    }
    const std::string& conflictId = arguments[0];
    CloudStorageConflictData* conflictData = snapshot->getConflictData();
    // The two versions arrive as separate callbacks. The first one creates the conflict data, and
    // the second finds the same conflict id and fills in the other side. A different id starts a
    // new object, so halves of two conflicts are never mixed.
    if (conflictData == nullptr || conflictData->getConflictIdentifier() != conflictId) {
        conflictData = CloudStorageConflictData::create(conflictId);
        // The snapshot retains the object here, which keeps the pointer usable for the lines
        // below.
        snapshot->setConflictData(conflictData);
    }
    const bool takesBytes = dataLength > 0 && data != nullptr;
    const unsigned long size = takesBytes ? dataLength : 0;
    char* bytes = takesBytes ? data : nullptr;
    if (local) {
        conflictData->setLocalData(arguments[2], number(arguments[3]), number(arguments[4]), size, bytes);
    } else {
        conflictData->setRemoteData(arguments[2], number(arguments[3]), number(arguments[4]), size, bytes);
    }
    return takesBytes;
}

}  // namespace qvutil
