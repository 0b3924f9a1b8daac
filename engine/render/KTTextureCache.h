#ifndef KITE_RENDER_KTTEXTURECACHE_H
#define KITE_RENDER_KTTEXTURECACHE_H

#include "engine/base/KTObject.h"

#include <string>

namespace kite {

// The call-back of an asynchronous load, the same type as KTCallFunc's object call-back.
typedef void (KTObject::*SEL_CallFuncO)(KTObject*);

class KTDictionary;
class KTImage;
class KTTexture2D;

// One asynchronous request: made on the main thread, finished there too.
struct _AsyncStruct {
    std::string filename;
    KTObject* target;
    SEL_CallFuncO selector;
};

// One answer of the loader thread. A request that failed comes back too, not decoded, so that the
// main thread lets its target and its image go: engine objects are destroyed on the main thread.
struct _ImageInfo {
    _AsyncStruct* asyncStruct;
    KTImage* image;
    int imageType;
    bool decoded;
};

// The shared table of loaded textures, keyed by the full path of the file. Image files can also
// be decoded on a loader thread, the main thread making one texture per frame out of them.
class KTTextureCache : public KTObject {
public:
    KTTextureCache();
    ~KTTextureCache() override;

    static KTTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    std::string description() const;
    // A new autoreleased dictionary with the table's entries as they are now.
    KTDictionary* snapshotTextures();

    // Loads on a miss: PVR, ETC and DDS containers by name, anything else as an image.
    KTTexture2D* addImage(const char* path);
    KTTexture2D* addPVRImage(const char* path);
    KTTexture2D* addETCImage(const char* path);
    KTTexture2D* addDXTImage(const char* path);
    // With a key the texture is cached (and autoreleased); without one the caller owns it.
    KTTexture2D* addUIImage(KTImage* image, const char* key);
    // Decodes on the loader thread; `selector` is called on `target` with the texture in a later
    // frame, or at once when the file is already cached.
    void addImageAsync(const char* path, KTObject* target, SEL_CallFuncO selector);

    KTTexture2D* textureForKey(const char* key);
    void removeTexture(KTTexture2D* texture);
    void removeTextureForKey(const char* key);
    void removeAllTextures();
    // Drops the textures that only the table holds.
    void removeUnusedTextures();
    bool reloadTexture(const char* name);
    void reloadAllTextures();
    void dumpCachedTextureInfo();

    // Main-thread side of the loader: turns one decoded image into a texture per call.
    void addImageAsyncCallBack(float dt);

private:
    KTDictionary* textures;
};

} // namespace kite

#endif
