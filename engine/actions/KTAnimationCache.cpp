/*
 * Keeps animations in a dictionary keyed by name and fills it from property lists. A file is read
 * into a dictionary, the sprite sheets it names are loaded into the shared sprite frame cache, and
 * one of two parsers turns each description into an animation. The parsers find sprite frames by
 * name in that cache, so the sheets have to be there before parsing starts. Unusable entries are
 * logged or skipped, and the rest of the list is still read.
 */
#include "engine/actions/KTAnimationCache.h"

#include <string>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"

namespace kite {

namespace {

// Owns the one reference made by new; null means that the next sharedAnimationCache call builds a
// fresh, empty cache.
KTAnimationCache* s_sharedAnimationCache = nullptr;

void warn(const std::string& text)
{
    KTLog("Warning: %s", text.c_str());
}

// A missing key and a value of another type both come out as null, so callers need a single test
// for the two.
template <typename T>
T* typedObject(KTDictionary* dictionary, const char* key)
{
    return dynamic_cast<T*>(dictionary->objectForKey(key));
}

// Calls `body` with each element of the array until the first null one.
template <typename Body>
void forEachUntilNull(KTArray* array, Body body)
{
    for (unsigned int i = 0; i < array->count(); ++i) {
        KTObject* object = array->objectAtIndex(i);
        if (object == nullptr) {
            return;
        }
        body(object);
    }
}

void warnNoFrames(const char* name)
{
    warn(std::string("kite: KTAnimationCache: Animation '") + name +
         "' found in dictionary without any frames - cannot add to animation cache.");
}

// Returns null after logging when the frame is not cached, so a caller drops that frame and goes
// on with the others.
KTSpriteFrame* lookUpFrame(const char* animationName, const char* frameName)
{
    KTSpriteFrame* frame = KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (frame == nullptr) {
        warn(std::string("kite: KTAnimationCache: Animation '") + animationName + "' refers to frame '" + frameName +
             "' which is not currently in the KTSpriteFrameCache. This frame will not be added to the animation.");
    }
    return frame;
}

KTAnimationFrame* newAnimationFrame(KTSpriteFrame* spriteFrame, float delayUnits, KTDictionary* userInfo)
{
    KTAnimationFrame* frame = new KTAnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

} // namespace

// The dictionary exists from init onwards; adding, finding and removing all rely on it, so a cache
// built by hand needs init first.
KTAnimationCache::KTAnimationCache() : animations(nullptr) {}

KTAnimationCache::~KTAnimationCache()
{
    if (animations != nullptr) {
        animations->release();
    }
}

KTAnimationCache* KTAnimationCache::sharedAnimationCache()
{
    if (s_sharedAnimationCache == nullptr) {
        s_sharedAnimationCache = new KTAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void KTAnimationCache::purgeSharedAnimationCache()
{
    if (s_sharedAnimationCache != nullptr) {
        s_sharedAnimationCache->release();
        s_sharedAnimationCache = nullptr;
    }
}

bool KTAnimationCache::init()
{
    // A second init releases the old dictionary first, so it empties the cache instead of leaking
    // the former contents.
    if (animations != nullptr) {
        animations->release();
    }
    animations = new KTDictionary();
    return true;
}

void KTAnimationCache::addAnimation(KTAnimation* animation, const char* name)
{
    animations->setObject(animation, name);
}

void KTAnimationCache::removeAnimationByName(const char* name)
{
    if (name == nullptr) {
        return;
    }
    animations->removeObjectForKey(name);
}

KTAnimation* KTAnimationCache::animationByName(const char* name)
{
    // The unchecked cast holds because entries get in through addAnimation, which takes a
    // KTAnimation. No reference is added here for the caller.
    return static_cast<KTAnimation*>(animations->objectForKey(name));
}

void KTAnimationCache::addAnimationsWithDictionary(KTDictionary* dictionary, const char* plist)
{
    KTDictionary* list = typedObject<KTDictionary>(dictionary, "animations");
    if (list == nullptr) {
        warn("kite: KTAnimationCache: No animations were found in provided dictionary.");
        return;
    }
    // A list without a properties dictionary is read as format 1. A format other than 1 or 2 adds
    // no animations, although the sheets are loaded all the same.
    int format = 1;
    KTDictionary* properties = typedObject<KTDictionary>(dictionary, "properties");
    if (properties != nullptr) {
        format = properties->valueForKey("format")->intValue();
        KTArray* sheets = typedObject<KTArray>(properties, "spritesheets");
        if (sheets != nullptr) {
            forEachUntilNull(sheets, [plist](KTObject* object) {
                auto* name = dynamic_cast<KTString*>(object);
                if (name == nullptr) {
                    // Leaves the lambda, not the loop: an entry that is not a string is skipped
                    // and the next sheet follows.
                    return;
                }
                const char* path = name->getCString();
                if (plist != nullptr) {
                    path = KTFileUtils::sharedFileUtils()->fullPathFromRelativeFile(path, plist);
                }
                KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(path);
            });
        }
    }
    if (format == 1) {
        parseVersion1(list);
    } else if (format == 2) {
        parseVersion2(list);
    }
}

void KTAnimationCache::addAnimationsWithFile(const char* plist)
{
    std::string path = KTFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFile(path.c_str());
    if (dictionary == nullptr) {
        warn(std::string("kite: KTAnimationCache: could not read animations from '") + plist + "'.");
        return;
    }
    // The name goes on as the caller gave it, not as the resolved path, and serves as the base for
    // the sheet names.
    addAnimationsWithDictionary(dictionary, plist);
}

// Format 1 gives each animation a list of frame names and a single delay. Every frame found lasts
// one delay unit, so that delay serves as the length of a unit, and the loop count is 1.
void KTAnimationCache::parseVersion1(KTDictionary* list)
{
    for (KTDictElement* element = list->firstElement(); element != nullptr; element = element->next()) {
        const char* name = element->getStrKey();
        auto* description = dynamic_cast<KTDictionary*>(element->getObject());
        KTArray* frameNames = description != nullptr ? typedObject<KTArray>(description, "frames") : nullptr;
        if (frameNames == nullptr) {
            warnNoFrames(name);
            continue;
        }
        float delay = description->valueForKey("delay")->floatValue();
        KTArray* frames = KTArray::createWithCapacity(frameNames->count());
        unsigned int named = 0;
        forEachUntilNull(frameNames, [&](KTObject* object) {
            // Counts entries that are not found too, which lets the comparison after the loop
            // notice gaps. With three names of which two are cached, named is 3 and frames holds
            // 2: a warning is logged and the animation is stored with two frames. With none cached
            // it is not stored.
            ++named;
            auto* frameName = dynamic_cast<KTString*>(object);
            KTSpriteFrame* spriteFrame = lookUpFrame(name, frameName != nullptr ? frameName->getCString() : "");
            if (spriteFrame != nullptr) {
                frames->addObject(newAnimationFrame(spriteFrame, 1.0f, nullptr));
            }
        });
        if (frames->count() == 0) {
            warn(std::string("kite: KTAnimationCache: None of the frames for animation '") + name +
                 "' were found in the KTSpriteFrameCache. Animation is not being added to the Animation Cache.");
            continue;
        }
        if (frames->count() != named) {
            warn(std::string("kite: KTAnimationCache: An animation in your dictionary refers to a frame which is not "
                             "in the KTSpriteFrameCache. Some or all of the frames for the animation '") +
                 name + "' may be missing.");
        }
        addAnimation(KTAnimation::create(frames, delay, 1), name);
    }
}

// Format 2 describes each frame by a dictionary with its own delay units and optional notification
// data, and adds a loop count and the restore flag.
void KTAnimationCache::parseVersion2(KTDictionary* list)
{
    for (KTDictElement* element = list->firstElement(); element != nullptr; element = element->next()) {
        const char* name = element->getStrKey();
        auto* description = dynamic_cast<KTDictionary*>(element->getObject());
        KTArray* frameList = description != nullptr ? typedObject<KTArray>(description, "frames") : nullptr;
        if (frameList == nullptr) {
            warnNoFrames(name);
            continue;
        }
        const KTString* loopsText = description->valueForKey("loops");
        // An empty text is told apart from a written 0: the first gives one loop, the second
        // passes 0 on.
        unsigned int loops = loopsText->length() == 0 ? 1u : static_cast<unsigned int>(loopsText->intValue());
        bool restoreOriginalFrame = description->valueForKey("restoreOriginalFrame")->boolValue();
        KTArray* frames = KTArray::createWithCapacity(frameList->count());
        forEachUntilNull(frameList, [&](KTObject* object) {
            auto* entry = dynamic_cast<KTDictionary*>(object);
            if (entry == nullptr) {
                return;
            }
            KTSpriteFrame* spriteFrame = lookUpFrame(name, entry->valueForKey("spriteframe")->getCString());
            if (spriteFrame == nullptr) {
                return;
            }
            float delayUnits = entry->valueForKey("delayUnits")->floatValue();
            auto* userInfo = typedObject<KTDictionary>(entry, "notification");
            frames->addObject(newAnimationFrame(spriteFrame, delayUnits, userInfo));
        });
        float delayPerUnit = description->valueForKey("delayPerUnit")->floatValue();
        KTAnimation* animation = new KTAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        addAnimation(animation, name);
        // Gives up the reference from new. The cache holds its own by now, so this has to follow
        // addAnimation.
        animation->release();
    }
}

} // namespace kite
