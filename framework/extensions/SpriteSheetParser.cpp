/*
 * Finds out which description file accompanies a sprite sheet and hands it to the matching reader.
 * The shorter overloads fill in the texture and the cache step by step until the last one does the
 * work. That one probes for the files, falls through to the next form when a reader reports
 * failure, and keeps the file utilities' popup setting switched off meanwhile.
 */
#include "framework/extensions/SpriteSheetParser.h"

#include "framework/core/StrUtil.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "framework/extensions/SpriteSheetParser_LibGDX.h"
#include "framework/extensions/SpriteSheetParser_SimpleXml.h"

#include <string>

namespace qvutil {

bool SpriteSheetParser::loadSpriteSheet(const char* name, uint32_t flags)
{
    const std::string imagePath = std::string(name) + ".png";
    kite::KTTexture2D* texture = kite::KTTextureCache::sharedTextureCache()->addImage(imagePath.c_str());
    if (texture == nullptr) {
        return false;
    }
    return loadSpriteSheet(name, texture, flags);
}

bool SpriteSheetParser::loadSpriteSheet(const char* name, kite::KTTexture2D* texture, uint32_t flags)
{
    return loadSpriteSheet(name, texture, nullptr, flags);
}

bool SpriteSheetParser::loadSpriteSheet(const char* name, kite::KTTexture2D* texture,
                                        kite::KTSpriteFrameCache* cache, uint32_t flags)
{
    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    // Two of the three forms are always missing: no notice for those.
    const bool popupNotify = fileUtils->isPopupNotify();
    // The setting belongs to the shared file utilities, so it has to be put back before returning;
    // a new early return in between would leave it off for everyone.
    fileUtils->setPopupNotify(false);
    if (cache == nullptr) {
        cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    }
    // A sheet comes in one of the forms; the others are not looked for in vain, so their absence
    // is no warning.
    const auto exists = [fileUtils](const std::string& path) {
        return fileUtils->isFileExist(fileUtils->fullPathForFilename(path.c_str()));
    };
    // A name may already carry ".xml": "ui" and "ui.xml" both give "ui.xml" here. The other two
    // forms append their extension to the name as given.
    const std::string xml = StrUtil::endsWith(name, ".xml") ? std::string(name) : std::string(name) + ".xml";
    // A file that exists but fails to parse counts as absent, so the next form gets its turn. The
    // text atlas reader fails only before it adds a frame, so its failure leaves no frames behind.
    if (!(exists(std::string(name) + ".atlas") && loadSpriteSheet_LibGDX(name, texture, cache, flags)) &&
        !(exists(xml) && loadSpriteSheet_SimpleXml(name, texture, cache, flags))) {
        const std::string plist = std::string(name) + ".plist";
        cache->addSpriteFramesWithFile(plist.c_str(), texture);
    }
    fileUtils->setPopupNotify(popupNotify);
    return true;
}

bool SpriteSheetParser::loadSpriteSheet_LibGDX(const char* name, kite::KTTexture2D* texture,
                                               kite::KTSpriteFrameCache* cache, uint32_t flags)
{
    return SpriteSheetParser_LibGDX::parse(name, texture, cache, flags);
}

bool SpriteSheetParser::loadSpriteSheet_SimpleXml(const char* name, kite::KTTexture2D* texture,
                                                  kite::KTSpriteFrameCache* cache, uint32_t flags)
{
    return SpriteSheetParser_SimpleXml::parse(name, texture, cache, flags);
}

} // namespace qvutil
