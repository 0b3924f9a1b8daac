/*
 * Shows on one map tile what may be done there and whether it is seen, through selection markers,
 * rule flags, a highlight animation and fog. Selecting a kind lists the tile with its map, sets
 * flags and fades in sprites that are made on first use and then kept; deselecting clears the
 * flags and fades the sprites out. Fog changes update the cell's visibility first, then recolour
 * the points shared with neighbouring tiles and hide or show the units drawn here. A tile takes
 * its map from HexMap::currentMap when it is initialised, so the map must be current before its
 * tiles are made.
 */
#include "game/map/HexTile.h"

#include <algorithm>
#include <string>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Context.h"
#include "game/model/IMatchPlayer.h"
#include "game/core/LambdaAction.h"
#include "game/core/Utility.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/FogVertex.h"
#include "game/map/HexMap.h"
#include "game/map/ITileUnit.h"

namespace ashvale {

namespace {

// How a marker is drawn. The batch is an index into the map's marker batches, or one of the
// negative values below; the opacity is where its fade-in ends; removedAfterFade becomes the
// sprite's tag, which fadeOut reads.
struct MarkerStyle {
    const char* frame;
    int batch;
    kite::ktColor3B color;
    uint8_t opacity;
    bool removedAfterFade;
};

const kite::ktColor3B kWhite = {255, 255, 255};

// Markers that are not in a batch: a child of the tile, or an icon a tap uses, drawn in the map's
// tap icon layer.
constexpr int kOnTile = -1;
constexpr int kTapIcon = -2;

// In the order of the tile's marker list.
const MarkerStyle kMarkerStyles[] = {
    {"TileSelectionArea", 0, kWhite, 127, false},
    {"TileSelectionPath", 1, kWhite, 76, true},
    {"TileSelectionPath", 2, kWhite, 76, false},
    {"TileSelectionGoal", 3, kWhite, 255, true},
    {"TileSelectionTarget", 4, kWhite, 127, true},
    {"TileSelectionSupply", 5, kWhite, 127, true},
    {"TileSelectionArea", 6, {255, 128, 0}, 127, false},
    {"TileSelectionArea", 7, {255, 0, 0}, 204, false},
    {"TileSelectionArea", 8, {0, 255, 255}, 204, true},
    {"TileSelectionGoalGlow", 9, kWhite, 204, true},
    {"TileSelectionTargetGlow", 10, kWhite, 127, true},
    {"TileSelectionSupplyGlow", 11, kWhite, 127, true},
    {"TileSelectionSupplyGlow", 12, kWhite, 127, true},
    {"iconLandActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardInfantryActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardATInfantryActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardArtileryActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardAntiAirActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardTankActive", kTapIcon, kWhite, 255, true},
    {"iconUnboardTruckActive", kTapIcon, kWhite, 255, true},
    {"ControllerFieldSelection", kOnTile, kWhite, 255, true},
};

// A sprite with this tag leaves its parent some time after fading out. One with tag 0 stays
// attached and is only hidden.
const int kRemovedTag = 1;
const int kHighlightLayer = 4;
const float kFadeTime = 0.3f;

// Markers show only while a human player is on turn.
bool markersMayShow()
{
    // With no active player, or an object of another type, the cast gives null and no marker
    // shows.
    auto* player = dynamic_cast<IMatchPlayer*>(Utility::getApplicationContext()->get("active.player"));
    return player != nullptr && !player->getIsAI();
}

} // namespace

HexTile::HexTile() : highlightMarker(nullptr), map(nullptr), fogTile(nullptr), listedAsMarked(false)
{
}

HexTile::~HexTile()
{
    // A marker's parent may be a batch or layer of the map that still holds it after the tile has
    // gone. Stopping its actions keeps the fade-in's callback, which captures this tile, from
    // running later.
    for (kite::KTSprite* marker : markers) {
        if (marker != nullptr) {
            marker->stopAllActions();
            marker->release();
        }
    }
    for (kite::KTSpriteFrame* frame : markerFrames) {
        if (frame != nullptr) {
            frame->release();
        }
    }
    if (highlightMarker != nullptr) {
        highlightMarker->release();
    }
}

// The tile is returned autoreleased, so the caller must add or retain it to keep it. A failed
// initialisation gives null.
HexTile* HexTile::createTileWithTileDataAndPosition(int category, int column, int row, int width, int height)
{
    auto* tile = new HexTile();
    if (!tile->initWithTileDataAndPosition(category, column, row, width, height)) {
        delete tile;
        return nullptr;
    }
    tile->autorelease();
    return tile;
}

bool HexTile::initWithTileDataAndPosition(int tileCategory, int x, int y, int width, int height)
{
    if (!KTNode::init()) {
        return false;
    }
    setContentSize(kite::KTSize(static_cast<float>(width), static_cast<float>(height)));
    // The pointer is taken without a reference. Without a current map the cell gets no grid, and
    // markers later become children of the tile itself.
    map = HexMap::currentMap;
    initCell(map != nullptr ? map->getGrid() : nullptr, tileCategory, x, y);
    // Markers whose frames are not loaded stay absent; the map draws without them. The sprites
    // are made when first shown: most tiles of a large map never show most markers.
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    markers.assign(kMarkerCount, nullptr);
    markerFrames.assign(kMarkerCount, nullptr);
    for (int i = 0; i < kMarkerCount; ++i) {
        // The lookup happens once, here. A frame loaded after the tile was made does not bring its
        // marker back, so the sprite sheets must be loaded first. The reference keeps the frame
        // usable until a sprite is made from it.
        kite::KTSpriteFrame* frame = frames->spriteFrameByName(kMarkerStyles[i].frame);
        if (frame != nullptr) {
            frame->retain();
            markerFrames[static_cast<size_t>(i)] = frame;
        }
    }
    return true;
}

// Gives the existing sprite, makes it on the first request, or gives null when its frame was not
// found. Callers have to handle null.
kite::KTSprite* HexTile::makeMarker(Marker marker)
{
    const size_t i = static_cast<size_t>(marker);
    if (markers[i] != nullptr || markerFrames[i] == nullptr) {
        return markers[i];
    }
    const MarkerStyle& style = kMarkerStyles[marker];
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrame(markerFrames[i]);
    // The tile's own reference lets the sprite outlive its removal from a parent, so the next
    // fade-in can attach it again.
    sprite->retain();
    // Hidden and fully transparent at first, so the first fade-in rises from nothing.
    sprite->setVisible(false);
    sprite->setOpacity(0);
    sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    sprite->setColor(style.color);
    sprite->setTag(style.removedAfterFade ? kRemovedTag : 0);
    // The range runs from the first unload icon up to, but not including, the controller cursor,
    // so it relies on the order of the marker list. An icon placed after the cursor would not be
    // tilted.
    if (marker == kLandingIcon || (marker >= kUnloadIcon0 && marker < kControllerCursor)) {
        sprite->setRotation(-10.0f);
    }
    markers[i] = sprite;
    return sprite;
}

// Being an airfield tile is not enough: ownership comes from the bases. The search goes through
// the units for a base of the same player that counts this tile among its landing tiles, and gives
// false when none does.
bool HexTile::isFriendlyAirfield(IMapUnit* unit) const
{
    if (unit == nullptr || !isAirfield()) {
        return false;
    }
    for (ITileUnit* base : ITileUnit::everyUnit()) {
        const std::vector<HexTile*>* landing = base != nullptr ? base->getLandingTiles() : nullptr;
        if (landing == nullptr || base->getPlayer() != unit->getPlayer() || !base->isBase()) {
            continue;
        }
        if (std::find(landing->begin(), landing->end(), this) != landing->end()) {
            return true;
        }
    }
    return false;
}

HexTile* HexTile::getNeighbour(int direction) const
{
    // Every cell of a map's grid is one of its tiles.
    return static_cast<HexTile*>(getNeighbourCell(direction));
}

// Tests a tap against a node that must be one of this tile's own tap icons; batched markers and
// the controller cursor never match. An icon still fading out takes the tap until it is hidden or
// its opacity reaches zero.
bool HexTile::tapIconContainsWindowPoint(const kite::KTNode* node, const kite::KTPoint& point) const
{
    for (int i = 0; i < kMarkerCount; ++i) {
        kite::KTSprite* icon = markers[static_cast<size_t>(i)];
        if (icon == nullptr || icon != node || kMarkerStyles[i].batch != kTapIcon) {
            continue;
        }
        if (!icon->isVisible() || icon->getOpacity() == 0) {
            return false;
        }
        const kite::KTSize size = icon->getContentSize();
        // Converting the point into the icon's own space accounts for its tilt and for the landing
        // icon's pulsing scale, so a plain rectangle at the origin is enough.
        return kite::KTRect(0.0f, 0.0f, size.width, size.height).containsPoint(icon->convertToNodeSpace(point));
    }
    return false;
}

// A marker counts as visible during its whole fade-out, because only the hide at the end clears
// the flag. A marker never made is not visible.
bool HexTile::isMarkerVisible(Marker marker) const
{
    const kite::KTSprite* sprite = markers[static_cast<size_t>(marker)];
    return sprite != nullptr && sprite->isVisible();
}

// Does nothing while markers may not show, so no sprite is made on a computer player's turn.
// Otherwise it makes the sprite if needed, attaches it and starts its fade.
void HexTile::fadeIn(Marker marker, bool immediately)
{
    if (!markersMayShow()) {
        return;
    }
    kite::KTSprite* sprite = makeMarker(marker);
    if (sprite == nullptr) {
        return;
    }
    // Cancels a fade-out in progress together with its pending hide and removal, which would
    // otherwise take the marker away again after this call.
    sprite->stopAllActions();
    sprite->setVisible(true);
    const MarkerStyle& style = kMarkerStyles[marker];
    // A sprite whose removal had not yet come still has its parent and must not be added twice.
    if (sprite->getParent() == nullptr) {
        if (style.batch >= 0 && map != nullptr) {
            map->addSelectionMarker(column, row, sprite, style.batch);
        } else if (style.batch == kTapIcon && map != nullptr) {
            map->addTapIcon(column, row, sprite);
        } else {
            // The tile's own origin is its centre on the map, where the batched markers and the
            // tile picking have it.
            sprite->setPosition(kite::KTPoint(0.0f, 0.0f));
            addChild(sprite);
        }
    }
    if (marker == kLandingIcon) {
        sprite->runAction(kite::KTFadeTo::create(kFadeTime, style.opacity));
        // The pulse runs beside the fade, one second down to 0.85 and one second back to full
        // size, until the sprite's actions are stopped.
        sprite->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(1.0f, 0.85f)),
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(1.0f, 1.0f)), nullptr)));
        return;
    }
    // The glow starts only once the fade has ended, since both drive the opacity and would work
    // against each other if they ran together.
    sprite->runAction(kite::KTSequence::create(kite::KTFadeTo::create(immediately ? 0.0f : kFadeTime, style.opacity),
                                               ostrevia::LambdaAction::create([this, marker] { startGlowing(marker); }),
                                               nullptr));
}

// Called at the end of each ordinary fade-in, but only the glow markers go on to loop. The goal
// glow arrives at 204, sinks to 140 in one second and rises to 204 in the next. The sprite exists
// here because it is running the action that makes the call.
void HexTile::startGlowing(Marker marker)
{
    uint8_t low;
    uint8_t high;
    if (marker == kGoalGlow) {
        low = 140;
        high = 204;
    } else if (marker == kTargetGlow || marker == kSupplyGlow || marker == kLandingGlow) {
        low = 63;
        high = 153;
    } else {
        return;
    }
    markers[static_cast<size_t>(marker)]->runAction(kite::KTRepeatForever::create(
        kite::KTSequence::create(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(1.0f, low)),
                                 kite::KTEaseSineInOut::create(kite::KTFadeTo::create(1.0f, high)), nullptr)));
}

// Never makes a sprite. One that is detached only has its actions stopped.
void HexTile::fadeOut(Marker marker, bool immediately)
{
    kite::KTSprite* sprite = markers[static_cast<size_t>(marker)];
    if (sprite == nullptr) {
        return;
    }
    sprite->stopAllActions();
    if (sprite->getParent() == nullptr) {
        return;
    }
    if (sprite->isVisible()) {
        // This sequence and the removal below run side by side. The hide comes after 0.3 seconds
        // and the removal after 0.8, or at once and after 0.5, so the marker is out of sight
        // before it is detached.
        sprite->runAction(kite::KTSequence::create(kite::KTFadeTo::create(immediately ? 0.0f : kFadeTime, 0),
                                                   kite::KTHide::create(), nullptr));
    }
    if (sprite->getTag() == kRemovedTag) {
        // Removal is without cleanup, and the sprite stays in the marker list for reuse. A fade-in
        // during the delay cancels it and finds the sprite still attached.
        sprite->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(immediately ? 0.5f : 0.8f),
            kite::KTRemoveSelf::create(false), nullptr));
    }
}

// Applies one kind of mark. The flags are set whoever is on turn, so the rules can read them
// during a computer player's turn, while the sprites depend on fadeIn's check.
void HexTile::select(int kind)
{
    // Listing comes before the switch so that kinds which only set a flag are reached by the map's
    // resets too. The flag keeps the tile from being listed twice.
    if (!listedAsMarked && map != nullptr) {
        listedAsMarked = true;
        map->noteMarkedTile(this);
    }
    switch (kind) {
    case kSelectPathStep:
    case kSelectPathStepMarked:
        fadeIn(kPathStep);
        break;
    case kSelectMovementRange:
        withinPathArea = true;
        fadeIn(kPathArea);
        break;
    case kSelectPathGoal:
        fadeIn(kGoalGlow);
        // The goal takes the place of the area marker. withinPathArea stays as it was, which is
        // how deselecting the goal knows whether to bring the area back.
        fadeOut(kPathArea);
        fadeIn(kGoal);
        if (map != nullptr) {
            auto* player = dynamic_cast<IMatchPlayer*>(map->getContext()->get("active.player"));
            // The label shows pathCost as it stands at this moment, so the cost must be written
            // before the goal is selected.
            map->showPathCostMarkerAt(column, row, player != nullptr ? player->getFraction() : PLAYER_FRACTION_NEUTRAL,
                                      std::to_string(pathCost));
        }
        break;
    case kSelectPathStart:
        fadeIn(kSecondPathStep);
        break;
    case kSelectFireRange:
        withinInteractionRange = true;
        break;
    case kSelectAttackable:
        attackable = true;
        break;
    case kSelectTarget:
    case kSelectTargetChosen:
        fadeIn(kTargetGlow);
        fadeIn(kTarget);
        break;
    case kSelectSuppliable:
        suppliable = true;
        break;
    case kSelectSupplyTarget:
    case kSelectSupplyTargetKept:
    case kSelectSupplyTargetChosen:
    case kSelectSupplyTargetInstant:
        fadeIn(kSupplyGlow);
        fadeIn(kSupply);
        break;
    case kSelectCapturable:
        capturable = true;
        break;
    case kSelectRestockable:
        restockable = true;
        break;
    case kSelectLoadable:
        transportLoadable = true;
        break;
    case kSelectAirRangeOrange:
    case kSelectAirRangeRed:
        withinPathArea = true;
        fadeIn(kind == kSelectAirRangeOrange ? kOrangeArea : kRedArea);
        fadeIn(kPathArea);
        break;
    case kSelectLandingField: {
        withinPathArea = true;
        bool baseOrAircraft = false;
        // One base or aircraft on the tile is enough to show the plain area instead of the landing
        // icon, which would otherwise lie over the unit.
        for (IMapUnit* unit : units) {
            baseOrAircraft = baseOrAircraft || unit->isBase() || unit->getAirplaneComp() != nullptr;
        }
        if (baseOrAircraft) {
            fadeIn(kPathArea);
        } else {
            fadeIn(kLandingGlow);
            fadeIn(kLandingIcon);
        }
        break;
    }
    case kSelectCyanArea:
        fadeIn(kCyanArea);
        break;
    case kSelectControllerCursor:
        fadeIn(kControllerCursor, true);
        break;
    default:
        // The offset within the unload kinds is also the offset within the unload icons: the first
        // kind plus two shows kUnloadIcon0 plus two. The two orders must stay in step.
        if (kind >= kSelectUnloadFirst && kind <= kSelectUnloadLast) {
            transportUnloadable = true;
            fadeIn(static_cast<Marker>(kUnloadIcon0 + kind - kSelectUnloadFirst));
        }
        break;
    }
}

// Returns true when the map may drop the tile from its list. Sprites are kept once made, so a tile
// that has shown a marker stays listed, and later resets still reach it. A dropped tile is listed
// again by its next select.
bool HexTile::releaseMarkListing()
{
    const bool holdsMark = withinPathArea || withinInteractionRange || attackable || suppliable || capturable ||
                           restockable || transportLoadable || transportUnloadable ||
                           std::any_of(markers.begin(), markers.end(), [](kite::KTSprite* sprite) { return sprite != nullptr; });
    listedAsMarked = holdsMark;
    return !holdsMark;
}

// Takes back one kind of mark. The tile stays on the map's list until releaseMarkListing lets it
// go.
void HexTile::deselect(int kind)
{
    switch (kind) {
    case kSelectMovementRange:
        withinPathArea = false;
        fadeOut(kPathArea);
        break;
    case kSelectPathStepMarked:
        fadeOut(kPathStep);
        break;
    case kSelectPathGoal:
        fadeOut(kGoalGlow);
        // Brings back the area marker that the goal replaced, unless the landing icon stands for
        // the area on this tile.
        if (withinPathArea && !isMarkerVisible(kLandingIcon)) {
            fadeIn(kPathArea);
        }
        fadeOut(kGoal);
        if (map != nullptr) {
            map->hidePathCostMarker();
        }
        break;
    case kSelectPathStart:
        fadeOut(kSecondPathStep);
        fadeOut(kPathArea);
        break;
    case kSelectFireRange:
        withinInteractionRange = false;
        break;
    case kSelectAttackable:
        attackable = false;
        break;
    case kSelectTarget:
    case kSelectTargetChosen:
        fadeOut(kTargetGlow);
        fadeOut(kTarget);
        break;
    case kSelectSuppliable:
        suppliable = false;
        break;
    case kSelectSupplyTarget:
    case kSelectSupplyTargetChosen:
    case kSelectSupplyTargetInstant:
        fadeOut(kSupplyGlow);
        fadeOut(kSupply);
        break;
    case kSelectCapturable:
        capturable = false;
        break;
    case kSelectLoadable:
        transportLoadable = false;
        break;
    case kSelectAirRangeOrange:
    case kSelectAirRangeRed:
        withinPathArea = false;
        fadeOut(kind == kSelectAirRangeOrange ? kOrangeArea : kRedArea);
        fadeOut(kPathArea);
        break;
    case kSelectLandingField:
        withinPathArea = false;
        fadeOut(kPathArea);
        fadeOut(kLandingGlow);
        fadeOut(kLandingIcon);
        break;
    case kSelectCyanArea:
        fadeOut(kCyanArea);
        break;
    case kSelectControllerCursor:
        fadeOut(kControllerCursor);
        break;
    default:
        // Kinds 0, 12 and 13 leave the tile as it is.
        if (kind >= kSelectUnloadFirst && kind <= kSelectUnloadLast) {
            transportUnloadable = false;
            fadeOut(static_cast<Marker>(kUnloadIcon0 + kind - kSelectUnloadFirst));
        }
        break;
    }
}

// Clears marks by group; the path steps go in every case. Without clearTargets the landing glow
// and icon fade instead of the goal, target and supply markers.
void HexTile::deselect(bool clearArea, bool clearTargets)
{
    fadeOut(kPathStep);
    fadeOut(kSecondPathStep);
    if (clearTargets) {
        fadeOut(kGoal);
        fadeOut(kControllerCursor);
        fadeOut(kGoalGlow);
        if (withinPathArea && !isMarkerVisible(kLandingIcon)) {
            fadeIn(kPathArea);
        }
        fadeOut(kTarget);
        fadeOut(kTargetGlow);
        fadeOut(kSupply);
        fadeOut(kSupplyGlow);
    } else {
        fadeOut(kLandingGlow);
        fadeOut(kLandingIcon);
    }
    // This has to come after the restore above. With both arguments true the area marker is first
    // faded in, then this fade-out stops that and wins. The transport flags are left to the
    // deselect by kind.
    if (clearArea) {
        fadeOut(kPathArea);
        withinPathArea = false;
        withinInteractionRange = false;
        attackable = false;
        suppliable = false;
        capturable = false;
        restockable = false;
    }
}

// Plays a short intro of up to three frames and then hands over to the loop. A marker already
// shown is left alone; with no frames or no map nothing is kept, so a later call can try again.
void HexTile::showHighlightMarker()
{
    if (highlightMarker != nullptr) {
        return;
    }
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    kite::KTArray* frames = kite::KTArray::create();
    for (int n = 1; n <= 3; ++n) {
        if (kite::KTSpriteFrame* frame = cache->spriteFrameByName(("Marker0" + std::to_string(n)).c_str())) {
            frames->addObject(frame);
        }
    }
    if (frames->count() == 0 || map == nullptr) {
        return;
    }
    kite::KTAnimation* animation = kite::KTAnimation::createWithSpriteFrames(frames, 0.1f);
    // Keeps the last intro frame on screen until the loop takes over, instead of jumping back to
    // the first.
    animation->setRestoreOriginalFrame(false);
    highlightMarker = kite::KTSprite::createWithSpriteFrame(static_cast<kite::KTSpriteFrame*>(frames->objectAtIndex(0)));
    highlightMarker->retain();
    highlightMarker->setRotation(-10.0f);
    highlightMarker->runAction(kite::KTSequence::create(
        kite::KTAnimate::create(animation), ostrevia::LambdaAction::create([this] { startHighlightMarkerLoop(); }),
        nullptr));
    map->addOnTile(column, row, highlightMarker, kHighlightLayer);
}

void HexTile::startHighlightMarkerLoop()
{
    if (highlightMarker == nullptr) {
        return;
    }
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    kite::KTArray* frames = kite::KTArray::create();
    // 61, 63, ..., 71, then 1, 3, ..., 59: the loop starts where the intro left off.
    for (int i = 0, index = 61; i < 36; ++i) {
        // Numbers below ten get a leading zero, so 9 asks for MarkerAnimation09. Frames that are
        // not loaded are skipped, which shortens the loop.
        const std::string name = "MarkerAnimation" + std::string(index < 10 ? "0" : "") + std::to_string(index);
        if (kite::KTSpriteFrame* frame = cache->spriteFrameByName(name.c_str())) {
            frames->addObject(frame);
        }
        index = index > 70 ? index - 70 : index + 2;
    }
    if (frames->count() == 0) {
        return;
    }
    // With all 36 frames at 0.05 seconds each, one round takes 1.8 seconds.
    highlightMarker->runAction(
        kite::KTRepeatForever::create(kite::KTAnimate::create(kite::KTAnimation::createWithSpriteFrames(frames, 0.05f))));
}

void HexTile::hideHighlightMarker()
{
    if (highlightMarker == nullptr) {
        return;
    }
    kite::KTSprite* marker = highlightMarker;
    // Cleared before the fade begins, so showing the highlight again during those 0.2 seconds
    // makes a new sprite instead of being refused.
    highlightMarker = nullptr;
    marker->stopAllActions();
    // The action manager keeps the marker alive until it has removed itself.
    marker->runAction(kite::KTSequence::create(kite::KTFadeTo::create(0.2f, 0), kite::KTRemoveSelf::create(true), nullptr));
    marker->release();
}

// Returns false, with nothing redrawn, when changeVisibility reports no change. That call comes
// first because the recolouring reads the tile's new state.
bool HexTile::setHasFogOfWar(bool hasFog, bool animated)
{
    if (!changeVisibility(hasFog)) {
        return false;
    }
    if (hasFog) {
        fadeFogIn(!animated);
    } else {
        fadeFogOut(!animated);
    }
    const float duration = animated ? 0.3f : 0.0f;
    // Walks a copy, so the loop holds even if a unit's reaction alters the tile's own list.
    for (IMapUnit* unit : std::vector<IMapUnit*>(units)) {
        const GameObject* object = ITileUnit::objectOf(unit);
        // A unit in motion may belong to this tile while it is drawn over another, so its drawn
        // position decides. Without a map or a game object the unit counts as being here.
        const kite::KTPoint at = map != nullptr && object != nullptr
                                     ? map->getTileCoordinates(object->getPositionX(), object->getPositionY())
                                     : kite::KTPoint(static_cast<float>(column), static_cast<float>(row));
        if (static_cast<int>(at.x) == column && static_cast<int>(at.y) == row) {
            if (auto* tiled = dynamic_cast<ITileUnit*>(unit)) {
                tiled->setIsHiddenByFogOfWar(hasFog, duration);
            }
        }
    }
    return true;
}

// Adds to the visibility count and lifts the fog once the sum is positive. From -1, one clearing
// gives 0 and the fog stays; from 0, three give 3 and it goes.
void HexTile::clearFogOfWar(int times)
{
    // The fog goes when the count passes zero, on whichever clearing that happens.
    const int visibility = getVisibilityCount() + times;
    if (getHasFogOfWar() && visibility > 0) {
        setVisibilityCount(0);
        setHasFogOfWar(false, false);
    }
    // Written last, so the stored count is the sum whatever the fog change above did to it.
    setVisibilityCount(visibility);
}

// Puts the count at one and forgets the seeing units before fogging, so the outcome does not
// depend on how many units saw the tile before.
void HexTile::resetFogOfWar()
{
    setVisibilityCount(1);
    forgetSeeingUnits();
    setHasFogOfWar(true, false);
}

// Ignored when the tile has no fog tile or the position is out of range.
void HexTile::setFogVertex(int position, FogVertex* vertex)
{
    if (fogTile != nullptr && position >= 0 && position < FOG_VERTEX_COUNT) {
        fogTile->setFogVertex(static_cast<FogVertices>(position), vertex);
    }
}

// Gives null for a position out of range, a tile without a fog tile, or whatever empty place the
// fog tile reports.
FogVertex* HexTile::getFogVertex(int position) const
{
    if (fogTile == nullptr || position < 0 || position >= FOG_VERTEX_COUNT) {
        return nullptr;
    }
    return fogTile->getFogVertex(static_cast<FogVertices>(position));
}

// Alpha first, then the colour, both for the tile's state as it is now.
void HexTile::recolourFogVertex(FogVertex* vertex, bool instantly)
{
    // The packed colour has red in the lowest byte and alpha in the highest: 0x80402010 gives red
    // 0x10, green 0x20, blue 0x40 and alpha 0x80.
    const uint32_t colour = FogOfWarLayer::getFogOfWarColor(getFogOfWarState() ? FOG_OF_WAR_STATE_CLEAR
                                                                                : FOG_OF_WAR_STATE_FOGGED);
    const auto r = static_cast<unsigned char>(colour & 0xFF);
    const auto g = static_cast<unsigned char>((colour >> 8) & 0xFF);
    const auto b = static_cast<unsigned char>((colour >> 16) & 0xFF);
    const auto a = static_cast<unsigned char>(colour >> 24);
    if (instantly) {
        vertex->setOpacity(a);
        vertex->setColor(r, g, b);
    } else {
        vertex->setTargetOpacity(a);
        // The target setter takes signed bytes. The casts keep the bits, so a channel of 200 is
        // passed as -56.
        vertex->setTargetColor(static_cast<signed char>(r), static_cast<signed char>(g), static_cast<signed char>(b));
    }
}

// Fogs the centre point in any case, and an outer point only when it is shared. Outer points with
// fewer than two tiles keep their colour.
void HexTile::fadeFogIn(bool instantly)
{
    if (fogTile == nullptr) {
        return;
    }
    for (int k = 0; k < FOG_VERTEX_COUNT; ++k) {
        FogVertex* vertex = fogTile->getFogVertex(static_cast<FogVertices>(k));
        if (vertex == nullptr) {
            continue;
        }
        bool recolour = k == FOG_VERTEX_CENTRE;
        if (!recolour && vertex->getHexTiles().size() >= 2) {
            // A point that touches a seen tile stays clear: the haze stops at the border.
            recolour = true;
            // For a point shared by three tiles, one other seen tile is enough to leave it clear;
            // it is fogged only when both others are fogged as well.
            for (HexTile* other : vertex->getHexTiles()) {
                if (other != this && other->getFogOfWarState()) {
                    recolour = false;
                    break;
                }
            }
        }
        if (recolour) {
            recolourFogVertex(vertex, instantly);
        }
    }
}

// Needs no look at the neighbours, unlike fadeFogIn: this tile is now seen, and one seen tile is
// enough to clear a shared point.
void HexTile::fadeFogOut(bool instantly)
{
    if (fogTile == nullptr) {
        return;
    }
    for (int k = 0; k < FOG_VERTEX_COUNT; ++k) {
        FogVertex* vertex = fogTile->getFogVertex(static_cast<FogVertices>(k));
        if (vertex != nullptr && (k == FOG_VERTEX_CENTRE || vertex->getHexTiles().size() >= 2)) {
            recolourFogVertex(vertex, instantly);
        }
    }
}

} // namespace ashvale
