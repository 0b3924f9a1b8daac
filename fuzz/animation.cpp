// Animation property lists (both format versions) read into the animation cache, over a sprite
// sheet whose frames "a.png" and "b.png" they may name.

#include "FuzzSupport.h"

#include "engine/actions/KTAnimationCache.h"
#include "engine/render/KTSpriteFrameCache.h"

// Runs one input through the animation cache against two fixed 8 by 8 frames. The sheet goes into
// the frame cache before the input is read, so the names it uses can be looked up. Both caches are
// emptied and the pool drained at the end, so one input's entries don't reach the next. Without GL
// the input is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    // The initialiser runs on the first call only, and both files stay in the process's folder for
    // later inputs. The image has the default 64 by 64 size, so the frames at x 0 and x 8 lie
    // inside it.
    static const std::string sheet = [] {
        fuzzsupport::writeImage("sheet.png");
        return fuzzsupport::writeFile("sheet.plist",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>frames</key><dict>"
                               "<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
                               "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                               "<key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
                               "<key>sourceSize</key><string>{8,8}</string></dict>"
                               "<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string>"
                               "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                               "<key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
                               "<key>sourceSize</key><string>{8,8}</string></dict></dict>"
                               "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                               "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>\n");
    }();
    // Needed on every call, since the previous one ended by removing the frames.
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.c_str());
    std::string path = fuzzsupport::writeFile("animations.plist", data, size);
    kite::KTAnimationCache* cache = kite::KTAnimationCache::sharedAnimationCache();
    cache->addAnimationsWithFile(path.c_str());
    cache->animationByName("walk");
    kite::KTAnimationCache::purgeSharedAnimationCache();
    kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    fuzzsupport::drainPool();
    return 0;
}
