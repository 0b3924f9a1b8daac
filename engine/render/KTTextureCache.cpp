/*
 * Maps resolved file paths to textures, loading each on demand and handing back the stored object
 * on later requests. Synchronous loads decode and create the texture in the calling thread.
 * Asynchronous ones pass through a request queue to a loader thread, which only decodes; a
 * scheduled callback then takes the decoded images from a result queue, makes the textures and
 * calls the requesters. The dictionary keeps a reference to each stored texture, and the removal
 * methods give that reference up. The loader and its pending count are shared by all caches and
 * end when a cache is destroyed.
 */
#include "engine/render/KTTextureCache.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTString.h"
#include "engine/base/KTThread.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kite {

namespace {

KTTextureCache* sharedCache = nullptr;

// The loader thread and its queues, shared by every cache; made on the first asynchronous request.
struct AsyncLoader {
    std::thread thread;
    std::deque<_AsyncStruct*> requests;
    std::deque<_ImageInfo*> results;
    // Guards `requests`. The loader thread also takes it while holding `sleepMutex`, so no code
    // may take the two in the opposite order.
    std::mutex requestMutex;
    // Guards `results`, which the loader thread fills and the scheduled callback empties.
    std::mutex resultMutex;
    // Guards the decision to sleep: the loader tests for work while holding it, and whoever wants
    // to wake the loader takes it before notifying.
    std::mutex sleepMutex;
    std::condition_variable sleepCondition;
    std::atomic<bool> quit{false};
};

AsyncLoader* loader = nullptr;
// Requests accepted but not yet answered. Going from 0 to 1 schedules the callback and returning
// to 0 unschedules it; the loader thread never touches it.
unsigned long long asyncRefCount = 0;

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

std::string fullPathOf(const char* name)
{
    return KTFileUtils::sharedFileUtils()->fullPathForFilename(name);
}

// Finds the part anywhere in the text, not just at the end, so ".pvr" also matches a name such as
// "hero.pvr.ccz".
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The loader thread knows fewer names than addImage and does not fold the case.
int asyncImageFormat(const std::string& path)
{
    if (contains(path, ".jpg") || contains(path, ".jpeg")) {
        return KTImage::kFmtJpg;
    }
    if (contains(path, ".png") || contains(path, ".PNG")) {
        return KTImage::kFmtPng;
    }
    if (contains(path, ".tiff") || contains(path, ".TIFF")) {
        return KTImage::kFmtTiff;
    }
    if (contains(path, ".webp") || contains(path, ".WEBP")) {
        return KTImage::kFmtWebp;
    }
    // Negative means no known format, which loadImage turns into a failed result without trying to
    // decode.
    return -1;
}

// Hands the request and the image, which may be null, over to the result queue. From here the
// callback, or stopLoader, releases them. Failures are queued too, so that each request is counted
// off and its target released.
void pushResult(AsyncLoader* state, _AsyncStruct* request, KTImage* image, int imageType, bool decoded)
{
    std::lock_guard<std::mutex> lock(state->resultMutex);
    state->results.push_back(new _ImageInfo{request, image, imageType, decoded});
}

bool hasRequest(AsyncLoader* state)
{
    std::lock_guard<std::mutex> lock(state->requestMutex);
    return !state->requests.empty();
}

void loadImage(AsyncLoader* state)
{
    for (;;) {
        // Made inside the loop, so its scope ends with each round instead of lasting as long as
        // the thread.
        KTThread thread;
        thread.createAutoreleasePool();
        _AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(state->requestMutex);
            if (!state->requests.empty()) {
                request = state->requests.front();
                state->requests.pop_front();
            }
        }
        if (request == nullptr) {
            // The queue is checked again under the sleep lock, so a request queued meanwhile
            // is never slept through.
            std::unique_lock<std::mutex> sleep(state->sleepMutex);
            // Quitting is considered only when no request was found, so requests queued before the
            // stop are still decoded before the thread ends.
            if (state->quit) {
                return;
            }
            state->sleepCondition.wait(sleep, [state]() { return state->quit || hasRequest(state); });
            continue;
        }
        int format = asyncImageFormat(request->filename);
        if (format < 0) {
            logError("unsupported format " + request->filename);
            pushResult(state, request, nullptr, format, false);
            continue;
        }
        KTImage* image = new KTImage();
        bool decoded = image->initWithImageFileThreadSafe(request->filename.c_str(),
                                                          static_cast<KTImage::EImageFormat>(format));
        if (!decoded) {
            logError("can not load " + request->filename);
        }
        pushResult(state, request, image, format, decoded);
    }
}

// Balances the retain that addImageAsync took on the target, then frees the request. It runs once
// per request, whether that was answered, failed or dropped.
void finishRequest(_AsyncStruct* request)
{
    if (request->target != nullptr) {
        request->target->release();
    }
    delete request;
}

// Ends the loader thread and drops what it had not handed over yet.
void stopLoader()
{
    if (loader == nullptr) {
        return;
    }
    {
        // The flag is set under the sleep lock so that it cannot change between the loader's test
        // and its wait, which would lose the wake-up and leave the join below waiting.
        std::lock_guard<std::mutex> sleep(loader->sleepMutex);
        loader->quit = true;
    }
    loader->sleepCondition.notify_one();
    loader->thread.join();
    // After the join no other thread uses the queues, so they are walked without their locks.
    // Targets are released but their selectors are not called.
    for (_AsyncStruct* request : loader->requests) {
        finishRequest(request);
    }
    for (_ImageInfo* result : loader->results) {
        if (result->image != nullptr) {
            result->image->release();
        }
        finishRequest(result->asyncStruct);
        delete result;
    }
    delete loader;
    loader = nullptr;
    asyncRefCount = 0;
}

} // namespace

KTTextureCache::KTTextureCache() : textures(new KTDictionary()) {}

KTTextureCache::~KTTextureCache()
{
    // The loader thread is joined before the dictionary goes. Pending loads are dropped without an
    // answer.
    stopLoader();
    textures->release();
}

KTTextureCache* KTTextureCache::sharedTextureCache()
{
    if (sharedCache == nullptr) {
        sharedCache = new KTTextureCache();
    }
    return sharedCache;
}

// Gives up the cache's own reference and clears the pointer, so the next call to
// sharedTextureCache builds a new, empty cache.
void KTTextureCache::purgeSharedTextureCache()
{
    if (sharedCache != nullptr) {
        sharedCache->release();
        sharedCache = nullptr;
    }
}

std::string KTTextureCache::description() const
{
    char text[64];
    snprintf(text, sizeof(text), "<KTTextureCache | Number of textures = %u>", textures->count());
    return text;
}

// The new dictionary refers to the same texture objects under the same keys, so a caller can walk
// it while the cache itself changes.
KTDictionary* KTTextureCache::snapshotTextures()
{
    KTDictionary* snapshot = KTDictionary::create();
    for (KTDictElement* element = textures->firstElement(); element != nullptr; element = element->next()) {
        snapshot->setObject(element->getObject(), element->getStrKey());
    }
    return snapshot;
}

KTTexture2D* KTTextureCache::addImage(const char* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    // The key is the full path, so different names that resolve to one file share one texture.
    KTTexture2D* texture = static_cast<KTTexture2D*>(textures->objectForKey(fullPath));
    if (texture != nullptr) {
        return texture;
    }
    std::string lowerCase = fullPath;
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    // Container formats are tested before ordinary images and return through their own loaders, so
    // a path that contains both ".pvr" and ".png" loads as PVR.
    if (contains(lowerCase, ".pvr")) {
        return addPVRImage(fullPath.c_str());
    }
    if (contains(lowerCase, ".pkm")) {
        return addETCImage(fullPath.c_str());
    }
    if (contains(lowerCase, ".dds")) {
        return addDXTImage(fullPath.c_str());
    }
    KTImage::EImageFormat format = KTImage::kFmtUnKnown;
    if (contains(lowerCase, ".png")) {
        format = KTImage::kFmtPng;
    } else if (contains(lowerCase, ".jpg") || contains(lowerCase, ".jpeg")) {
        format = KTImage::kFmtJpg;
    } else if (contains(lowerCase, ".tif") || contains(lowerCase, ".tiff")) {
        format = KTImage::kFmtTiff;
    } else if (contains(lowerCase, ".webp")) {
        format = KTImage::kFmtWebp;
    }
    KTImage* image = new KTImage();
    if (image->initWithImageFile(fullPath.c_str(), format)) {
        KTTexture2D* created = new KTTexture2D();
        if (created->initWithImage(image)) {
            textures->setObject(created, fullPath);
            // Drops the creation reference and leaves the dictionary's as the one that keeps the
            // texture alive. The caller gets a borrowed pointer and must retain it to keep it
            // beyond a removal from the cache.
            created->release();
            texture = created;
        } else {
            logError(std::string("kite: Couldn't create texture for file:") + path + " in KTTextureCache");
            created->release();
        }
    }
    image->release();
    return texture;
}

// Compressed containers load straight from their file, each kind through its own initialiser.
typedef bool (KTTexture2D::*ContainerInit)(const char*);

// The texture is stored under `path` exactly as given, while the file is opened through its full
// path. addImage passes the full path, so its own lookup finds the texture the next time.
static KTTexture2D* addContainerImage(KTDictionary* textures, const char* path, ContainerInit initWith,
                                      const char* failurePrefix, const char* failureSuffix)
{
    if (path == nullptr) {
        return nullptr;
    }
    KTTexture2D* texture = static_cast<KTTexture2D*>(textures->objectForKey(path));
    if (texture != nullptr) {
        return texture;
    }
    texture = new KTTexture2D();
    if (!(texture->*initWith)(fullPathOf(path).c_str())) {
        logError(std::string(failurePrefix) + path + failureSuffix);
        texture->release();
        return nullptr;
    }
    textures->setObject(texture, path);
    // Balances the creation reference later rather than now, so the returned texture outlives this
    // call even if it is taken out of the dictionary straight away.
    texture->autorelease();
    return texture;
}

KTTexture2D* KTTextureCache::addPVRImage(const char* path)
{
    return addContainerImage(textures, path, &KTTexture2D::initWithPVRFile, "kite: Couldn't add PVRImage:",
                             "in KTTextureCache");
}

KTTexture2D* KTTextureCache::addETCImage(const char* path)
{
    return addContainerImage(textures, path, &KTTexture2D::initWithETCFile, "kite: Couldn't add ETCImage: ",
                             " in KTTextureCache");
}

KTTexture2D* KTTextureCache::addDXTImage(const char* path)
{
    return addContainerImage(textures, path, &KTTexture2D::initWithDXTFile, "kite: Couldn't add DXTImage: ",
                             " in KTTextureCache");
}

KTTexture2D* KTTextureCache::addUIImage(KTImage* image, const char* key)
{
    if (key == nullptr) {
        KTTexture2D* texture = new KTTexture2D();
        texture->initWithImage(image);
        logError("kite: Couldn't add UIImage in KTTextureCache");
        return texture;
    }
    std::string fullPath = fullPathOf(key);
    // The first image stored under a key wins: a later call with another image and the same key
    // returns the existing texture and ignores the new image.
    KTTexture2D* texture = static_cast<KTTexture2D*>(textures->objectForKey(fullPath));
    if (texture != nullptr) {
        return texture;
    }
    texture = new KTTexture2D();
    texture->initWithImage(image);
    textures->setObject(texture, fullPath);
    texture->autorelease();
    return texture;
}

void KTTextureCache::addImageAsync(const char* path, KTObject* target, SEL_CallFuncO selector)
{
    if (path == nullptr) {
        return;
    }
    std::string fullPath = fullPathOf(path);
    KTTexture2D* cached = static_cast<KTTexture2D*>(textures->objectForKey(fullPath));
    if (cached != nullptr) {
        // A cached texture is delivered at once, before this method returns, so the caller must be
        // ready for its selector to run inside the call.
        if (target != nullptr && selector != nullptr) {
            (target->*selector)(cached);
        }
        return;
    }
    if (loader == nullptr) {
        loader = new AsyncLoader();
        loader->thread = std::thread(loadImage, loader);
    }
    if (asyncRefCount == 0) {
        KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
            static_cast<SEL_SCHEDULE>(&KTTextureCache::addImageAsyncCallBack), this, 0.0f, false);
    }
    ++asyncRefCount;
    // The target is retained while the request is pending, so it still exists when its selector is
    // called. finishRequest releases it.
    if (target != nullptr) {
        target->retain();
    }
    {
        std::lock_guard<std::mutex> lock(loader->requestMutex);
        loader->requests.push_back(new _AsyncStruct{fullPath, target, selector});
    }
    // The request is already queued and its lock released. With the sleep lock held here, the
    // loader either sees the request in its test or is already waiting and receives the
    // notification.
    std::lock_guard<std::mutex> sleep(loader->sleepMutex);
    loader->sleepCondition.notify_one();
}

// Handles at most one result per call, which spreads texture creation over several scheduler
// calls. Textures are made here and not in the loader thread because their initialisers need the
// GL thread.
void KTTextureCache::addImageAsyncCallBack(float)
{
    if (loader == nullptr) {
        return;
    }
    _ImageInfo* result = nullptr;
    {
        // The lock covers only taking the result out, so the loader can queue further images while
        // this one becomes a texture.
        std::lock_guard<std::mutex> lock(loader->resultMutex);
        if (loader->results.empty()) {
            return;
        }
        result = loader->results.front();
        loader->results.pop_front();
    }
    _AsyncStruct* request = result->asyncStruct;
    // A failed request only ends: its target is let go without a call.
    if (result->decoded) {
        KTTexture2D* texture = new KTTexture2D();
        texture->initWithImage(result->image);
        textures->setObject(texture, request->filename);
        texture->autorelease();
        if (request->target != nullptr && request->selector != nullptr) {
            (request->target->*request->selector)(texture);
        }
    }
    if (result->image != nullptr) {
        result->image->release();
    }
    // The target is released only after its selector has returned, since this may be its last
    // reference.
    finishRequest(request);
    delete result;

    // Counted down after the selector has run. If the selector of the last request starts another
    // load, the count goes from 1 to 2 and back to 1, and the callback stays scheduled.
    --asyncRefCount;
    if (asyncRefCount == 0) {
        KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            static_cast<SEL_SCHEDULE>(&KTTextureCache::addImageAsyncCallBack), this);
    }
}

// Only looks the texture up; a file that has not been loaded gives null.
KTTexture2D* KTTextureCache::textureForKey(const char* key)
{
    if (key == nullptr) {
        return nullptr;
    }
    return static_cast<KTTexture2D*>(textures->objectForKey(fullPathOf(key)));
}

void KTTextureCache::removeTexture(KTTexture2D* texture)
{
    if (texture == nullptr) {
        return;
    }
    // One texture may be stored under several keys, so all matches are collected. Removal waits
    // until the walk is over because it would invalidate the element being stepped from.
    std::vector<std::string> keys;
    for (KTDictElement* element = textures->firstElement(); element != nullptr; element = element->next()) {
        if (element->getObject() == texture) {
            keys.push_back(element->getStrKey());
        }
    }
    for (const std::string& key : keys) {
        textures->removeObjectForKey(key);
    }
}

void KTTextureCache::removeTextureForKey(const char* key)
{
    if (key == nullptr) {
        return;
    }
    textures->removeObjectForKey(fullPathOf(key));
}

// Textures retained elsewhere live on, but the cache no longer knows them, so loading the same
// path again creates a second texture.
void KTTextureCache::removeAllTextures()
{
    textures->removeAllObjects();
}

void KTTextureCache::removeUnusedTextures()
{
    if (textures->count() == 0) {
        return;
    }
    std::vector<std::string> unused;
    for (KTDictElement* element = textures->firstElement(); element != nullptr; element = element->next()) {
        // A count of 1 means only the dictionary holds the texture. One whose autorelease is still
        // pending has a higher count and stays until a later call.
        if (element->getObject()->retainCount() == 1) {
            unused.push_back(element->getStrKey());
        }
    }
    for (const std::string& key : unused) {
        textures->removeObjectForKey(key);
    }
}

bool KTTextureCache::reloadTexture(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    std::string fullPath = fullPathOf(name);
    if (fullPath.empty()) {
        return false;
    }
    KTTexture2D* texture = static_cast<KTTexture2D*>(textures->objectForKey(fullPath));
    // A texture that is not cached is simply loaded. A cached one is initialised again in the same
    // object, so pointers already held by others stay valid.
    if (texture == nullptr) {
        return addImage(fullPath.c_str()) != nullptr;
    }
    KTImage* image = new KTImage();
    // The texture is touched only if decoding succeeds; a file that cannot be decoded leaves it as
    // it was and returns false.
    bool reloaded = image->initWithImageFile(fullPath.c_str(), KTImage::kFmtPng) && texture->initWithImage(image);
    image->release();
    return reloaded;
}

void KTTextureCache::reloadAllTextures() {}

void KTTextureCache::dumpCachedTextureInfo() {}

} // namespace kite
