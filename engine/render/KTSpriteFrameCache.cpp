/*
 * Loads sprite sheets into a dictionary of frames by name and answers lookups from it. Loading
 * reads a property list, finds its texture, turns each entry into a frame and then records the
 * sheet's name so that a second load returns early. A second dictionary maps aliases to frame
 * names, and a lookup tries it after the frames themselves. Removing frames also has to forget
 * sheet names, or loading the sheet again would do nothing. Both dictionaries are created by init,
 * which must run before anything else is called on a cache.
 */
#include "engine/render/KTSpriteFrameCache.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTextureCache.h"

#include <cstdlib>

namespace kite {

namespace {

KTSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

void logWarning(const std::string& message)
{
    KTLog("Warning: %s", message.c_str());
}

// Gives null both for a missing key and for a value of another type, so callers need one check for
// either case.
KTDictionary* dictionaryForKey(KTDictionary* dictionary, const char* key)
{
    return dynamic_cast<KTDictionary*>(dictionary->objectForKey(std::string(key)));
}

const char* textForKey(KTDictionary* dictionary, const char* key)
{
    return dictionary->valueForKey(std::string(key))->getCString();
}

// The sheet's file name with its extension replaced by ".png"; only the last path component
// can carry the extension.
std::string defaultTexturePath(const std::string& plist)
{
    // For "ui.v2/sheet" the last dot is at 2 and the slash at 5, so the dot belongs to the folder
    // and the result is "ui.v2/sheet.png". For "ui/sheet.plist" the extension is cut and the
    // result is "ui/sheet.png".
    const size_t dot = plist.rfind('.');
    const size_t slash = plist.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return plist + ".png";
    }
    return plist.substr(0, dot) + ".png";
}

// A frame from one entry of a sheet's "frames" dictionary, all values in pixels; null for a
// format this engine does not know.
KTSpriteFrame* makeFrame(KTDictionary* entry, int format, KTTexture2D* texture, const char* name)
{
    KTRect rect;
    bool rotated = false;
    KTPoint offset;
    KTSize originalSize;
    switch (format) {
    case 0: {
        rect = KTRect(entry->valueForKey("x")->floatValue(), entry->valueForKey("y")->floatValue(),
                      entry->valueForKey("width")->floatValue(), entry->valueForKey("height")->floatValue());
        offset = KTPoint(entry->valueForKey("offsetX")->floatValue(), entry->valueForKey("offsetY")->floatValue());
        const int originalWidth = entry->valueForKey("originalWidth")->intValue();
        const int originalHeight = entry->valueForKey("originalHeight")->intValue();
        // A missing size is only reported: the frame is still made, with zero for the side that
        // was zero.
        if (originalWidth == 0 || originalHeight == 0) {
            logWarning("kite: WARNING: originalWidth/Height not found on the KTSpriteFrame. AnchorPoint won't "
                       "work as expected. Regenrate the .plist");
        }
        // The sign is dropped, so an original width of -64 counts as 64.
        originalSize = KTSize(static_cast<float>(abs(originalWidth)), static_cast<float>(abs(originalHeight)));
        break;
    }
    case 1:
    case 2:
        rect = KTRectFromString(textForKey(entry, "frame"));
        // Format 1 shares this code but is never rotated; its "rotated" key is not even read.
        rotated = format == 2 && entry->valueForKey("rotated")->boolValue();
        offset = KTPointFromString(textForKey(entry, "offset"));
        originalSize = KTSizeFromString(textForKey(entry, "sourceSize"));
        break;
    case 3: {
        const KTSize spriteSize = KTSizeFromString(textForKey(entry, "spriteSize"));
        const KTRect textureRect = KTRectFromString(textForKey(entry, "textureRect"));
        // Only the position comes from textureRect, the size from spriteSize. A textureRect at
        // (10, 20) sized 30 x 40 with a spriteSize of 40 x 30 gives a rectangle at (10, 20) sized
        // 40 x 30.
        rect = KTRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
        rotated = entry->valueForKey("textureRotated")->boolValue();
        offset = KTPointFromString(textForKey(entry, "spriteOffset"));
        originalSize = KTSizeFromString(textForKey(entry, "spriteSourceSize"));
        break;
    }
    default:
        logError(std::string("kite: KTSpriteFrameCache: unknown sheet format ") + std::to_string(format) +
                 ", frame " + name + " skipped");
        return nullptr;
    }
    KTSpriteFrame* frame = new KTSpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    return frame;
}

} // namespace

KTSpriteFrameCache::KTSpriteFrameCache() : spriteFrames(nullptr), spriteFramesAliases(nullptr)
{
}

KTSpriteFrameCache::~KTSpriteFrameCache()
{
    if (spriteFrames != nullptr) {
        spriteFrames->release();
    }
    if (spriteFramesAliases != nullptr) {
        spriteFramesAliases->release();
    }
}

// The instance is made on first use and again on the first call after a purge, then starting
// empty. Callers that keep the pointer across a purge need a reference of their own.
KTSpriteFrameCache* KTSpriteFrameCache::sharedSpriteFrameCache()
{
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new KTSpriteFrameCache();
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void KTSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    if (s_sharedSpriteFrameCache != nullptr) {
        s_sharedSpriteFrameCache->release();
        s_sharedSpriteFrameCache = nullptr;
    }
}

// Calling this again keeps the dictionaries and their frames but forgets the loaded sheets, so
// each sheet can be read once more.
bool KTSpriteFrameCache::init()
{
    if (spriteFrames == nullptr) {
        spriteFrames = new KTDictionary();
    }
    if (spriteFramesAliases == nullptr) {
        spriteFramesAliases = new KTDictionary();
    }
    loadedFileNames.clear();
    return true;
}

KTDictionary* KTSpriteFrameCache::readSheet(const char* plist)
{
    const std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (dictionary == nullptr) {
        logError(std::string("kite: KTSpriteFrameCache: couldn't read the sprite sheet ") + plist);
    }
    return dictionary;
}

void KTSpriteFrameCache::addSpriteFramesWithFile(const char* plist)
{
    // Sheets are remembered by the exact text passed in, not by full path. The same file under
    // another spelling is read again, but frames already present are skipped.
    if (plist == nullptr || isFileLoaded(plist)) {
        return;
    }
    KTDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        return;
    }
    std::string texturePath;
    if (KTDictionary* metadata = dictionaryForKey(dictionary, "metadata")) {
        if (auto* name = dynamic_cast<KTString*>(metadata->objectForKey(std::string("textureFileName")))) {
            texturePath = KTFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name->getCString(), plist);
        }
    }
    // The path is still empty when the sheet has no metadata or no textureFileName string.
    if (texturePath.empty()) {
        texturePath = defaultTexturePath(plist);
    }
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (texture != nullptr) {
        addSpriteFramesWithDictionary(dictionary, texture);
        // The name is recorded only once a texture was found, so a failed load can be tried again
        // later.
        loadedFileNames.insert(plist);
    } else {
        logError("kite: KTSpriteFrameCache: Couldn't load texture");
    }
    dictionary->release();
}

void KTSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName)
{
    // The texture is fetched before the sheet is checked, so this lookup happens even for a sheet
    // that is already loaded.
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (texture == nullptr) {
        logError(std::string("kite: KTSpriteFrameCache: couldn't load texture file. File not found ") +
                 (textureFileName != nullptr ? textureFileName : ""));
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

void KTSpriteFrameCache::addSpriteFramesWithFile(const char* plist, KTTexture2D* texture)
{
    if (plist == nullptr || isFileLoaded(plist)) {
        return;
    }
    KTDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    loadedFileNames.insert(plist);
    dictionary->release();
}

void KTSpriteFrameCache::addSpriteFramesWithDictionary(KTDictionary* dictionary, KTTexture2D* texture)
{
    KTDictionary* metadata = dictionaryForKey(dictionary, "metadata");
    KTDictionary* frames = dictionaryForKey(dictionary, "frames");
    if (frames == nullptr) {
        logError("kite: KTSpriteFrameCache: the sprite sheet has no frames dictionary");
        return;
    }
    // A sheet without metadata is read as format 0.
    const int format = metadata != nullptr ? metadata->valueForKey("format")->intValue() : 0;
    for (KTDictElement* element = frames->firstElement(); element != nullptr; element = element->next()) {
        const char* name = element->getStrKey();
        auto* entry = dynamic_cast<KTDictionary*>(element->getObject());
        // A name already in the cache wins over the sheet's entry, and the aliases listed in the
        // skipped entry are not added either.
        if (entry == nullptr || spriteFrames->objectForKey(std::string(name)) != nullptr) {
            continue;
        }
        KTSpriteFrame* frame = makeFrame(entry, format, texture, name);
        if (frame == nullptr) {
            continue;
        }
        // Aliases are read for format 3 only. Each one maps to the frame's name, not to the frame,
        // so it finds whatever frame is stored under that name at lookup time.
        if (format == 3) {
            KTString* frameName = KTString::create(name);
            if (auto* aliases = dynamic_cast<KTArray*>(entry->objectForKey(std::string("aliases")))) {
                for (KTObject* item : *aliases) {
                    auto* alias = dynamic_cast<KTString*>(item);
                    if (alias == nullptr) {
                        continue;
                    }
                    // The warning does not stop the change: the alias is set to the current
                    // frame's name either way. It also appears when a sheet is loaded again after
                    // its frames were removed, since its aliases may still be there.
                    if (spriteFramesAliases->objectForKey(alias->getString()) != nullptr) {
                        logWarning("kite: WARNING: an alias with name " + alias->getString() + " already exists");
                    }
                    spriteFramesAliases->setObject(frameName, alias->getString());
                }
            }
        }
        spriteFrames->setObject(frame, std::string(name));
        // The dictionary holds its own reference, so the creating one is given up here. Keeping it
        // would hold the count above 1 and removeUnusedSpriteFrames would never drop the frame.
        frame->release();
    }
}

void KTSpriteFrameCache::addSpriteFrame(KTSpriteFrame* frame, const char* name)
{
    if (frame == nullptr || name == nullptr) {
        return;
    }
    spriteFrames->setObject(frame, std::string(name));
}

// A real frame name takes precedence over an equal alias. An alias is followed one step only: its
// target is looked up among the frames, not among the aliases. The static casts rely on the adding
// methods putting only frames in one dictionary and only strings in the other.
KTSpriteFrame* KTSpriteFrameCache::spriteFrameByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (auto* frame = static_cast<KTSpriteFrame*>(spriteFrames->objectForKey(std::string(name)))) {
        return frame;
    }
    auto* alias = static_cast<KTString*>(spriteFramesAliases->objectForKey(std::string(name)));
    if (alias == nullptr) {
        return nullptr;
    }
    auto* frame = static_cast<KTSpriteFrame*>(spriteFrames->objectForKey(alias->getString()));
    if (frame == nullptr) {
        logWarning(std::string("kite: KTSpriteFrameCache: Frame '") + name + "' not found");
    }
    return frame;
}

void KTSpriteFrameCache::removeSpriteFrames()
{
    spriteFrames->removeAllObjects();
    spriteFramesAliases->removeAllObjects();
    loadedFileNames.clear();
}

void KTSpriteFrameCache::removeUnusedSpriteFrames()
{
    bool removed = false;
    KTDictElement* element = spriteFrames->firstElement();
    while (element != nullptr) {
        // The next element is fetched first because removing the current one takes it out of the
        // chain being walked.
        KTDictElement* next = element->next();
        // A count of 1 is the dictionary's own reference, so nobody else has retained the frame.
        // Code that holds a plain pointer without retaining it is not noticed here.
        if (element->getObject()->retainCount() == 1) {
            spriteFrames->removeObjectForElememt(element);
            removed = true;
        }
        element = next;
    }
    if (removed) {
        // It is not known which sheets the removed frames came from, so all of them become
        // loadable again.
        loadedFileNames.clear();
    }
}

void KTSpriteFrameCache::removeSpriteFrameByName(const char* name)
{
    if (name == nullptr) {
        return;
    }
    const std::string key(name);
    // Aliases are tried first here, unlike in spriteFrameByName. Given an alias, this removes the
    // frame it stands for as well as the alias. Other aliases of that frame remain, and looking
    // one up logs a warning and gives null.
    if (auto* alias = static_cast<KTString*>(spriteFramesAliases->objectForKey(key))) {
        spriteFrames->removeObjectForKey(alias->getString());
        spriteFramesAliases->removeObjectForKey(key);
    } else {
        spriteFrames->removeObjectForKey(key);
    }
    loadedFileNames.clear();
}

void KTSpriteFrameCache::removeSpriteFramesFromFile(const char* plist)
{
    if (plist == nullptr) {
        return;
    }
    // The cache does not store which frames a sheet brought, so the file is read again for its
    // names. If it can no longer be read, nothing is removed and the sheet still counts as loaded.
    KTDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
    loadedFileNames.erase(plist);
    dictionary->release();
}

// Frames are matched by name alone, so one stored under the same name from elsewhere goes too.
// Called directly, this leaves the loaded sheet names as they are; removeSpriteFramesFromFile
// erases its own sheet's name afterwards.
void KTSpriteFrameCache::removeSpriteFramesFromDictionary(KTDictionary* dictionary)
{
    KTDictionary* frames = dictionaryForKey(dictionary, "frames");
    if (frames == nullptr) {
        return;
    }
    KTArray* keys = KTArray::create();
    for (KTDictElement* element = frames->firstElement(); element != nullptr; element = element->next()) {
        if (spriteFrames->objectForKey(std::string(element->getStrKey())) != nullptr) {
            keys->addObject(KTString::create(element->getStrKey()));
        }
    }
    spriteFrames->removeObjectsForKeys(keys);
}

void KTSpriteFrameCache::removeSpriteFramesFromTexture(KTTexture2D* texture)
{
    // Keys are gathered first and removed after the loop, so the dictionary does not change while
    // it is being walked.
    KTArray* keys = KTArray::create();
    for (KTDictElement* element = spriteFrames->firstElement(); element != nullptr; element = element->next()) {
        // For a frame known only by file name, getTexture asks the texture cache, so it matches
        // when the cache returns this same object.
        if (static_cast<KTSpriteFrame*>(element->getObject())->getTexture() == texture) {
            keys->addObject(KTString::create(element->getStrKey()));
        }
    }
    spriteFrames->removeObjectsForKeys(keys);
    // The sheets these frames came from are not recorded; forget all loaded sheets so that
    // loading one again brings its frames back (frames still present stay as they are).
    if (keys->count() != 0) {
        loadedFileNames.clear();
    }
}

} // namespace kite
