#ifndef KITE_RENDER_KTSPRITEFRAMECACHE_H
#define KITE_RENDER_KTSPRITEFRAMECACHE_H

#include "engine/base/KTObject.h"

#include <set>
#include <string>

namespace kite {

class KTDictionary;
class KTSpriteFrame;
class KTTexture2D;

// Sprite frames by name, filled from sprite-sheet property lists (formats 0 to 3), with alias
// names and the set of sheet files already read. One shared instance; owners of private frame
// sets make their own.
class KTSpriteFrameCache : public KTObject {
public:
    KTSpriteFrameCache();
    ~KTSpriteFrameCache() override;

    static KTSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    bool init();

    // The texture is the sheet's "metadata"/"textureFileName" beside the sheet, or the sheet's
    // name with ".png" in place of its extension.
    void addSpriteFramesWithFile(const char* plist);
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* plist, KTTexture2D* texture);
    // Frames already in the cache stay as they are.
    void addSpriteFramesWithDictionary(KTDictionary* dictionary, KTTexture2D* texture);
    void addSpriteFrame(KTSpriteFrame* frame, const char* name);

    // A frame by name or alias; null when neither is known (logged when an alias names a
    // frame that is gone). Not retained for the caller.
    KTSpriteFrame* spriteFrameByName(const char* name);

    void removeSpriteFrames();
    // Frames that only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const char* name);
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromDictionary(KTDictionary* dictionary);
    // Like the other partial removals, it empties the loaded-files set when a frame went.
    void removeSpriteFramesFromTexture(KTTexture2D* texture);

    bool isFileLoaded(const char* plist) const { return loadedFileNames.count(plist) != 0; }

private:
    // The dictionary of the property list at the full path of `plist` (the caller releases it),
    // or null (logged) when there is none.
    static KTDictionary* readSheet(const char* plist);

    KTDictionary* spriteFrames;
    KTDictionary* spriteFramesAliases;
    std::set<std::string> loadedFileNames;
};

} // namespace kite

#endif
