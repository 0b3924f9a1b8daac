/*
 * Reads an XML sprite sheet as a stream of parser events and turns each sprite element into a
 * frame. The attributes fill one pending sprite, the text inside its list elements adds the mesh,
 * and the closing tag passes it to a callback. A small state variable tells textHandler which list
 * the text belongs to. One parse overload takes arbitrary callbacks; the other supplies a callback
 * that builds frames and puts them into a cache. A sprite with an unusable mesh still becomes a
 * plain rectangular frame.
 */
#include "framework/extensions/SpriteSheetParser_SimpleXml.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Log.h"
#include "framework/core/StrUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qvutil {

namespace {

const char* kPngExtension = ".png";

// Lower-casing first makes ".PNG" count as the extension too.
bool endsWithPng(const std::string& name)
{
    return StrUtil::endsWith(StrUtil::toLower(name), kPngExtension);
}

// Text that is no number gives 0, which for the original size means "not given".
float floatAttribute(const char* value)
{
    return static_cast<float>(std::strtod(value, nullptr));
}

// A mesh whose indices leave its vertices would make GL read past them.
bool meshIsDrawable(const SpriteData& sprite, size_t vertexCount)
{
    // Three indices make a triangle: 6 can be drawn, 7 are refused.
    if (vertexCount == 0 || sprite.triangles.size() % 3 != 0) {
        return false;
    }
    return std::all_of(sprite.triangles.begin(), sprite.triangles.end(), [vertexCount](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < vertexCount;
    });
}

} // namespace

SpriteSheetParser_SimpleXml::SpriteSheetParser_SimpleXml(uint32_t flags, const ParserCallbacks& callbacks)
    : flags(flags), callbacks(callbacks), state(kOutside)
{
}

SpriteSheetParser_SimpleXml::~SpriteSheetParser_SimpleXml() = default;

bool SpriteSheetParser_SimpleXml::parse(const char* name, kite::KTTexture2D* texture,
                                        kite::KTSpriteFrameCache* cache, uint32_t flags)
{
    if (cache == nullptr) {
        cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    }
    ParserCallbacks callbacks;
    // The callback holds plain pointers without retaining them. It runs only during the parse call
    // below, so the caller has to keep both objects alive just that long.
    callbacks.onSprite = [texture, cache](const SpriteData& sprite) {
        // Checked before a frame is built. It also settles repeated names within one sheet: the
        // first valid sprite wins.
        if (cache->spriteFrameByName(sprite.name.c_str()) != nullptr) {
            return;
        }
        kite::KTSpriteFrame* frame = createKiteSpriteFrame(sprite, texture);
        if (frame != nullptr) {
            cache->addSpriteFrame(frame, sprite.name.c_str());
            // Drops the reference handed over by createKiteSpriteFrame once the cache has the
            // frame.
            frame->release();
        }
    };
    return parse(name, callbacks, flags);
}

bool SpriteSheetParser_SimpleXml::parse(const char* name, const ParserCallbacks& callbacks, uint32_t flags)
{
    std::string path(name);
    if (!StrUtil::endsWith(path, ".xml")) {
        path += ".xml";
    }
    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    const bool popupNotify = fileUtils->isPopupNotify();
    fileUtils->setPopupNotify(false);
    // Declared before the reader that points to it, so it is destroyed after the reader.
    SpriteSheetParser_SimpleXml delegator(flags, callbacks);
    kite::KTSAXParser reader;
    reader.init("UTF-8");
    reader.setDelegator(&delegator);
    // The result is the XML reader's own; sprites skipped as invalid do not change it.
    const bool result = reader.parseFile(fileUtils->fullPathForFilename(path.c_str()));
    fileUtils->setPopupNotify(popupNotify);
    return result;
}

// Without the flag "hero.png" becomes "hero"; with it "hero" becomes "hero.png" and "hero.PNG"
// stays as it is. The 4 cut off is the length of the extension.
std::string SpriteSheetParser_SimpleXml::frameName(const std::string& name) const
{
    if ((flags & kFlagNamesWithExtension) == 0) {
        return endsWithPng(name) ? name.substr(0, name.size() - 4) : name;
    }
    return endsWithPng(name) ? name : name + kPngExtension;
}

void SpriteSheetParser_SimpleXml::startElement(void*, const char* name, const char** attributes)
{
    if (std::strcmp(name, "TextureAtlas") == 0) {
        TextureData atlas;
        // The attributes come as name and value pointers in turn, ended by a null, hence the step
        // of two.
        for (const char** a = attributes; a != nullptr && a[0] != nullptr && a[1] != nullptr; a += 2) {
            if (std::strcmp(a[0], "imagePath") == 0) {
                atlas.imagePath = a[1];
            } else if (std::strcmp(a[0], "width") == 0) {
                atlas.width = std::atoi(a[1]);
            } else if (std::strcmp(a[0], "height") == 0) {
                atlas.height = std::atoi(a[1]);
            }
        }
        // Called when the element opens, so a receiver gets the texture data before the sprites
        // inside it. Either callback may be unset.
        if (callbacks.onTexture) {
            callbacks.onTexture(atlas);
        }
        state = kInAtlas;
    } else if (std::strcmp(name, "sprite") == 0) {
        // Starts from the defaults, so an attribute that is missing keeps 0, false or an empty
        // name.
        sprite = std::make_unique<SpriteData>();
        for (const char** a = attributes; a != nullptr && a[0] != nullptr && a[1] != nullptr; a += 2) {
            const char* key = a[0];
            const char* value = a[1];
            if (std::strcmp(key, "n") == 0) {
                sprite->name = frameName(value);
            } else if (std::strcmp(key, "x") == 0) {
                sprite->x = floatAttribute(value);
            } else if (std::strcmp(key, "y") == 0) {
                sprite->y = floatAttribute(value);
            } else if (std::strcmp(key, "w") == 0) {
                sprite->w = floatAttribute(value);
            } else if (std::strcmp(key, "h") == 0) {
                sprite->h = floatAttribute(value);
            } else if (std::strcmp(key, "oX") == 0) {
                sprite->oX = floatAttribute(value);
            } else if (std::strcmp(key, "oY") == 0) {
                sprite->oY = floatAttribute(value);
            } else if (std::strcmp(key, "oW") == 0) {
                sprite->oW = floatAttribute(value);
            } else if (std::strcmp(key, "oH") == 0) {
                sprite->oH = floatAttribute(value);
            } else if (std::strcmp(key, "r") == 0) {
                // Only the first character counts: a value starting with a small "y" means
                // rotated.
                sprite->rotated = value[0] == 'y';
            }
        }
        state = kInSprite;
    } else if (sprite != nullptr && state == kInSprite) {
        // Mesh lists outside a sprite have nothing to belong to and are ignored.
        if (std::strcmp(name, "vertices") == 0) {
            // A list can open only directly inside a sprite. While one is open the state is no
            // longer kInSprite, so elements nested in it are ignored.
            state = kInVertices;
        } else if (std::strcmp(name, "verticesUV") == 0) {
            state = kInVerticesUV;
        } else if (std::strcmp(name, "triangles") == 0) {
            state = kInTriangles;
        }
    }
}

void SpriteSheetParser_SimpleXml::endElement(void*, const char* name)
{
    if (std::strcmp(name, "sprite") == 0) {
        if (sprite != nullptr && callbacks.onSprite) {
            // The sprite is destroyed right after this call, so a callback that needs it longer
            // must copy it.
            callbacks.onSprite(*sprite);
        }
        sprite.reset();
        // The next sprite element is accepted in any state, so there is no need to return to
        // kInAtlas here.
        state = kOutside;
    } else if ((state == kInVertices && std::strcmp(name, "vertices") == 0) ||
               (state == kInVerticesUV && std::strcmp(name, "verticesUV") == 0) ||
               (state == kInTriangles && std::strcmp(name, "triangles") == 0)) {
        state = kInSprite;
    }
}

void SpriteSheetParser_SimpleXml::textHandler(void*, const char* text, int length)
{
    // Text between elements, such as line breaks and indentation, arrives here as well and has no
    // sprite to go to.
    if (sprite == nullptr) {
        return;
    }
    if (state == kInVertices) {
        sprite->vertices = parseNumberList(text, length);
    } else if (state == kInVerticesUV) {
        sprite->verticesUV = parseNumberList(text, length);
    } else if (state == kInTriangles) {
        sprite->triangles = parseNumberList(text, length);
    }
}

std::vector<int32_t> SpriteSheetParser_SimpleXml::parseNumberList(const char* text, int length)
{
    std::vector<std::string> pieces;
    // The text is taken by its length, not up to a zero, and a negative length counts as empty.
    StrUtil::split(std::string(text, static_cast<size_t>(std::max(length, 0))), " ", pieces, false);
    std::vector<int32_t> numbers;
    numbers.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        // A piece that is no number becomes 0 and keeps its place, so the pairs after it do not
        // shift.
        numbers.push_back(std::atoi(piece.c_str()));
    }
    return numbers;
}

kite::KTSpriteFrame* SpriteSheetParser_SimpleXml::createKiteSpriteFrame(const SpriteData& sprite,
                                                                      kite::KTTexture2D* texture)
{
    if (!sprite.isValid()) {
        return nullptr;
    }
    // For a rotated sprite the sheet's sides are swapped: w 30 and h 50 give a frame 50 wide and
    // 30 high. Everything below uses the swapped values.
    const float width = sprite.rotated ? sprite.h : sprite.w;
    const float height = sprite.rotated ? sprite.w : sprite.h;
    // An original size of 0 stands for a missing attribute; the sprite then counts as untrimmed in
    // that direction.
    const float untrimmedWidth = sprite.oW != 0.0f ? sprite.oW : width;
    const float untrimmedHeight = sprite.oH != 0.0f ? sprite.oH : height;
    // From the centre of the untrimmed sprite to that of the trimmed one, y turned upwards. A 40
    // by 20 region at oX 5, oY 10 in a 60 by 50 original gives x = 5 + 20 - 30 = -5 and y = -(10 +
    // 10 - 25) = 5.
    const kite::KTPoint offset(sprite.oX + width * 0.5f - untrimmedWidth * 0.5f,
                               -(sprite.oY + height * 0.5f - untrimmedHeight * 0.5f));
    kite::KTSpriteFrame* frame = new kite::KTSpriteFrame();
    frame->initWithTexture(texture, kite::KTRect(sprite.x, sprite.y, width, height), sprite.rotated, offset,
                           kite::KTSize(untrimmedWidth, untrimmedHeight));
    if (!sprite.isPolygonSprite()) {
        return frame;
    }
    // Two numbers make a vertex and the shorter list decides: 8 position numbers with 6 texture
    // numbers give 3 vertices. A triangle that names vertex 3 is then refused below.
    const size_t vertexCount = std::min(sprite.vertices.size(), sprite.verticesUV.size()) / 2;
    const float textureWidth = texture != nullptr ? static_cast<float>(texture->getPixelsWide()) : 0.0f;
    const float textureHeight = texture != nullptr ? static_cast<float>(texture->getPixelsHigh()) : 0.0f;
    // Must come before the divisions by the texture size and the narrowing of the indices. With at
    // most 0x7FFF (32767) vertices the highest index is 32766, which fits int16_t.
    if (textureWidth <= 0.0f || textureHeight <= 0.0f || vertexCount > 0x7FFF || !meshIsDrawable(sprite, vertexCount)) {
        // Without a texture size there are no coordinates; a bad mesh is not drawn: the frame
        // shows its rectangle instead.
        logError("Sprite sheet frame " + sprite.name + ": polygon outline refused");
        return frame;
    }
    // Only the positions are divided by the content scale. The texture coordinates are ratios of
    // pixels to pixels and need no scaling.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    std::vector<kite::PolygonData::Vertex> vertices(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        vertices[i].x = static_cast<float>(sprite.vertices[2 * i]) / scale;
        // The sheet counts y down from the top of the untrimmed sprite, the mesh up from its
        // bottom: height 50, y 10 and scale 2 give (50 - 10) / 2 = 20.
        vertices[i].y = (untrimmedHeight - static_cast<float>(sprite.vertices[2 * i + 1])) / scale;
        // Pixels become fractions of the texture: 128 in a texture 512 wide gives 0.25. Unlike the
        // position, v is not flipped.
        vertices[i].u = static_cast<float>(sprite.verticesUV[2 * i]) / textureWidth;
        vertices[i].v = static_cast<float>(sprite.verticesUV[2 * i + 1]) / textureHeight;
    }
    // Each value is narrowed from 32 to 16 bits; the checks above guarantee that none changes.
    std::vector<int16_t> indices(sprite.triangles.begin(), sprite.triangles.end());
    frame->setPolygonData(std::move(vertices), std::move(indices));
    return frame;
}

} // namespace qvutil
