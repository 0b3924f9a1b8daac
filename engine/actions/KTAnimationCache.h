#ifndef KITE_ACTIONS_KTANIMATIONCACHE_H
#define KITE_ACTIONS_KTANIMATIONCACHE_H

#include "engine/base/KTObject.h"

namespace kite {

class KTAnimation;
class KTDictionary;

// The shared registry of frame animations by name, with the reader of animation property lists
// (format 1: frame names and a delay; format 2: frames with delay units, user info, loops and
// the restore flag).
class KTAnimationCache : public KTObject {
public:
    KTAnimationCache();
    ~KTAnimationCache() override;

    static KTAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    bool init();

    // Replaces an animation stored under the same name.
    void addAnimation(KTAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    KTAnimation* animationByName(const char* name);

    // `plist` (may be null) is the path the sprite sheets the list names are relative to.
    void addAnimationsWithDictionary(KTDictionary* dictionary, const char* plist);
    void addAnimationsWithFile(const char* plist);

private:
    void parseVersion1(KTDictionary* animations);
    void parseVersion2(KTDictionary* animations);

    KTDictionary* animations;
};

} // namespace kite

#endif
