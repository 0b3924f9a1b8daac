// The painted battlefield behind the menus and the main menu's ambient animation.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTJumpBy.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/render/KTSprite.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Rand.h"
#include "framework/extensions/KTActionSuicide.h"
#include "game/scenes/MainMenu.h"
#include "game/shop/AdBannerManager.h"
#include "game/ui/BackdropCache.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/MenuBackdrop.h"
#include "game/ui/ScissorNode.h"
#include "game/sound/SoundFadeAction.h"
#include "game/sound/SoundSystem.h"
#include "game/core/Utility.h"

namespace ashvale {

namespace {

// Returns null when no sprite can be made from the frame name, and nothing is added then, so a
// caller that goes on to use the sprite has to test the result first. The pointer is not retained
// here.
kite::KTSprite* addSprite(kite::KTNode* node, const char* frame, const kite::KTPoint& anchor,
                          const kite::KTPoint& position, int z)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    node->addChild(sprite, z);
    return sprite;
}

// Full-width layers grow with a window wider than their art, never shrink below their size.
float widthScale(const kite::KTSprite* sprite, float width)
{
    // A 960 point window over 800 point art gives 1.2; over 1200 point art the quotient of 0.8 is
    // raised to 1, and the art hangs over the sides. Callers check that the art's width is above
    // zero before they get here.
    return std::max(width / sprite->getContentSize().width, 1.0f);
}

// Takes null, so the result of addSprite can be passed straight in. The scale is uniform: a layer
// widened by 1.2 also stands 1.2 times as tall.
void fitToWidth(kite::KTSprite* sprite, float width)
{
    if (sprite != nullptr && sprite->getContentSize().width > 0.0f) {
        sprite->setScale(widthScale(sprite, width));
    }
}

// Height of the band at the bottom that the foreground covers opaquely: its ridge never dips below
// half the art's height. A point is kept off for the smoothed edge of the scaled art.
float foregroundCover(float width)
{
    // This sprite only lends its size and is never added to a node. A result of 0 means that
    // nothing counts as covered: cutBottomUnder then leaves its layer whole and addAboveForeground
    // adds its content without a clip.
    kite::KTSprite* foreground = kite::KTSprite::createWithSpriteFrameName("artworkForeground");
    if (foreground == nullptr || foreground->getContentSize().width <= 0.0f) {
        return 0.0f;
    }
    // Art of 1000 by 300 points in a 1200 point window is scaled by 1.2, so the band is 0.5 * 300
    // * 1.2 - 1 = 179 points high. The width passed in has to be the one the visible foreground
    // was fitted to, or the band won't match it.
    return std::max(0.5f * foreground->getContentSize().height * widthScale(foreground, width) - 1.0f, 0.0f);
}

// Cuts `height` points (on screen) off the bottom of a full-width layer that lies under the
// foreground's opaque band there: those rows never show, and a software renderer would fill them.
// Only a frame drawn whole (not turned or trimmed in its sheet) is cut.
void cutBottomUnder(kite::KTSprite* sprite, float height)
{
    // In a turned frame the rectangle's height is not the art's height, and in a trimmed one the
    // pixels are offset from the sprite's box, so shortening the rectangle would not take exactly
    // the bottom rows. The scale is divided by below and must be positive.
    if (sprite == nullptr || sprite->isTextureRectRotated() || sprite->getOffsetPosition().x != 0.0f ||
        sprite->getOffsetPosition().y != 0.0f || sprite->getScaleY() <= 0.0f) {
        return;
    }
    const kite::KTRect rect = sprite->getTextureRect();
    // Converts screen points to rows of unscaled art: 180 points at a scale of 1.2 are 150 rows.
    const float rows = height / sprite->getScaleY();
    // Nothing to cut, or a cut that would leave no rows at all: the layer stays whole.
    if (rows <= 0.0f || rows >= rect.size.height) {
        return;
    }
    // A frame's rectangle runs down the sheet from the art's top row.
    sprite->setTextureRect(kite::KTRect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height - rows));
    // The sprite stands on its bottom edge, so after losing rows there it is lifted by the same
    // height on screen and the remaining rows stay where they were. This holds only for a sprite
    // anchored at its bottom.
    sprite->setPositionY(sprite->getPositionY() + height);
}

// After the delay, scale and fade together.
void scaleAndFadeAfter(kite::KTNode* node, float delay, kite::KTFiniteTimeAction* scale, kite::KTFiniteTimeAction* fade)
{
    if (node != nullptr) {
        // The node keeps its present scale and opacity through the delay, then both actions start
        // together. The null at the end of each call closes the engine's argument list.
        node->runAction(
            kite::KTSequence::create(kite::KTDelayTime::create(delay), kite::KTSpawn::create(scale, fade, nullptr), nullptr));
    }
}

// Gives null for a missing or an empty animation, so a sprite returned from here also proves that
// the animation exists and has a frame. startExplosion relies on that.
kite::KTSprite* firstFrameSprite(kite::KTAnimation* animation)
{
    if (animation == nullptr || animation->getFrames() == nullptr || animation->getFrames()->count() == 0) {
        return nullptr;
    }
    kite::KTAnimationFrame* frame = static_cast<kite::KTAnimationFrame*>(animation->getFrames()->objectAtIndex(0));
    return kite::KTSprite::createWithSpriteFrame(frame->getSpriteFrame());
}

// The shared menus' overlays paint this backdrop through their hook.
struct BackdropPainter {
    // The static object below registers the painter while the program's static objects are
    // constructed, so nobody has to call anything to set it up. The overlays go through the hook
    // and need not know MainMenu.
    BackdropPainter()
    {
        MenuBackdrop::setPainter([](kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog) {
            MainMenu::addMenuBackground(node, withTank, logo, withClouds, withFog);
        });
    }
    // Clears the hook when the static object is destroyed, so the painter is not called through it
    // after that.
    ~BackdropPainter() { MenuBackdrop::setPainter(nullptr); }
} backdropPainter;

} // namespace

// With one node for both halves, the depth numbers alone keep the layers in order. The size comes
// from the node's content size, so that has to be set before the call.
void MainMenu::addMenuBackground(kite::KTNode* node, bool withTank, LogoType logoType, bool withClouds, bool withFog)
{
    if (node != nullptr) {
        addMenuBackground(node, node, node->getContentSize(), withTank, logoType, withClouds, withFog);
    }
}

void MainMenu::addMenuBackground(kite::KTNode* back, kite::KTNode* node, const kite::KTSize& win, bool withTank,
                                 LogoType logoType, bool withClouds, bool withFog)
{
    if (back == nullptr || node == nullptr) {
        return;
    }
    const float w = win.width;
    const float h = win.height;

    // Depth, not the order of these calls, decides what covers what: sky 0, mountains 1, forest 2,
    // ground 3, wreck 4, hull 5, foreground 6, logo 10. With two nodes, the depths only compare
    // within each node, and the caller orders the nodes themselves.
    fitToWidth(addSprite(node, "artworkForeground", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.0f), 6), w);
    if (kite::KTSprite* sky =
            addSprite(back, "artworkBackground", kite::KTPoint(0.5f, 1.0f), kite::KTPoint(0.5f * w, h), 0)) {
        // Stretches the sky sideways only, to one and a half times the window: at 960 points it is
        // 1440 wide and reaches 240 beyond each side.
        sky->setScaleX(1.5f * w / sky->getContentSize().width);
        // The sky is opaque and drawn first: without blending a software renderer fills the
        // whole screen for it at a fraction of the cost.
        sky->setBlendFunc(kite::ktBlendFunc{GL_ONE, GL_ZERO});
    }
    fitToWidth(addSprite(back, "artworkForest", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.0f), 2), w);
    kite::KTSprite* ground = addSprite(node, "artworkGround", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.0f), 3);
    fitToWidth(ground, w);
    // Has to follow the fitting, because the cut divides by the sprite's scale to find how many
    // rows lie under the band.
    cutBottomUnder(ground, foregroundCover(w));
    addSprite(node, "artworkWreck", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.125f * w, 0.155f * h), 4);
    fitToWidth(addSprite(back, "artworkMountains", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.0f), 1), w);

    if (withClouds) {
        // Three still clouds hang from the top edge, centred on the left side, the middle and the
        // right side, so half of each outer one is out of view. The drifting ones are made in
        // addCloudAndFogRows.
        for (float x : {0.0f, 0.5f * w, w}) {
            addSprite(node, "artworkClouds", kite::KTPoint(0.5f, 1.0f), kite::KTPoint(x, h), 1);
        }
    }
    if (logoType == 2) {
        const float banner = AdBannerManager::sharedInstance()->getBannerSize().height;
        // The band runs from the banner's lower edge down to 0.47 of the height, whatever the
        // banner measures. With a height of 640 and a banner of 50 it is 339.2 - 50 = 289.2 points
        // high and centred at 640 - 50 - 144.6 = 445.4.
        const float band = 0.53f * h - banner;
        if (kite::KTSprite* logo = addSprite(node, "Logo", kite::KTPoint(0.5f, 0.5f),
                                             kite::KTPoint(0.5f * w, h - banner - band / 2.0f), 10)) {
            // Fitted into the band, but never drawn above its own size: on a window with no banner
            // the band is far taller than the title plate, which then overran the window's sides.
            // Unscaled, it matches the plate the main menu shows.
            logo->setScale(std::min(1.1f * band / logo->getContentSize().height, 1.0f));
        }
    } else if (logoType == 1) {
        addSprite(node, "Logo", kite::KTPoint(0.5f, 0.5f), kite::KTPoint(0.5f * w, 0.73f * h), 10);
    }
    if (withTank) {
        addSprite(node, "artworkTank1", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.1f * h), 5);
        // The turret lies one depth behind the hull, which hides its lower edge where they
        // overlap. The barrel is the turret's child and so takes on its place and any turn.
        if (kite::KTSprite* turret =
                addSprite(node, "artworkTank3", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0.5f * w, 0.1f * h), 4)) {
            const kite::KTSize size = turret->getContentSize();
            addSprite(turret, "artworkTank2", kite::KTPoint(0.52f, 0.27f),
                      kite::KTPoint(0.52f * size.width, 0.27f * size.height), 0);
        }
    }
    if (withFog) {
        const kite::KTPoint places[3] = {kite::KTPoint(0.2f * w, 0.25f * h), kite::KTPoint(0.5f * w, 0.28f * h),
                                         kite::KTPoint(0.8f * w, 0.25f * h)};
        for (const kite::KTPoint& place : places) {
            addSprite(node, "artworkFog", kite::KTPoint(0.5f, 0.5f), place, 5);
        }
    }
}

void MainMenu::addGradient()
{
    // Drawn into the still backdrop and by the moving sprites themselves: the two bands over the
    // whole screen were a large part of the idle menu's frame for a software renderer.
    EdgeShade::addUnderSprites(backdrop, this, getContentSize(), 0, 9);
}

// Builds the tank from separate parts kept in fields, since the firing, recoil and driving code
// moves each of them. The driving tanks get their real place and scale in startTankMovment.
void MainMenu::addTank()
{
    const kite::KTSize win = getContentSize();
    drivingTanks[1] = addSprite(this, "artworkTankBack2", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0, 0), 4);
    drivingTanks[0] = addSprite(this, "artworkTankBack1", kite::KTPoint(0.5f, 0.0f), kite::KTPoint(0, 0), 4);
    if (drivingTanks[0] != nullptr) {
        drivingTanks[0]->setVisible(false);
    }
    tankBody = addSprite(this, "artworkTank1", kite::KTPoint(0.5f, 0.0f),
                         kite::KTPoint(0.5f * win.width, 0.1f * win.height), 5);
    // Without the hull neither the turret nor the animations are set up: startTankAction,
    // startTankMovment and startExplosion then find null and return without doing anything.
    if (tankBody == nullptr) {
        return;
    }
    tankTurret = kite::KTSprite::createWithSpriteFrameName("artworkTank3");
    if (tankTurret == nullptr) {
        return;
    }
    const kite::KTSize turret = tankTurret->getContentSize();
    // The anchor is the point the turret turns about. The position makes up for it, so the turret
    // stands just as if anchored at its bottom centre on the hull's position: for a turret of 200
    // by 100 the left edge is at x - 20 - 80 = x - 100 and the bottom at y + 50 - 50 = y.
    tankTurret->setAnchorPoint(kite::KTPoint(0.4f, 0.5f));
    tankTurret->setPosition(kite::KTPoint(tankBody->getPositionX() - 0.1f * turret.width,
                                          tankBody->getPositionY() + 0.5f * turret.height));
    addChild(tankTurret, 4);
    tankBarrel = kite::KTSprite::createWithSpriteFrameName("artworkTank2");
    if (tankBarrel != nullptr) {
        const kite::KTSize barrel = tankBarrel->getContentSize();
        // The same fractions of the barrel's own size serve as anchor and position, so its lower
        // left corner falls on the turret's, and the recoil turns it about this inner point.
        tankBarrel->setAnchorPoint(kite::KTPoint(0.5178f, 0.2181f));
        tankBarrel->setPosition(kite::KTPoint(0.5178f * barrel.width, 0.2181f * barrel.height));
        tankTurret->addChild(tankBarrel);
    }
    // One round takes 12 + 1.5 + 8 + 1.5 = 23 seconds. The recoil in startTankAction shifts the
    // turret but does not rotate it, so a shot during a turn leaves the aim alone.
    tankTurret->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTDelayTime::create(12.0f), kite::KTEaseSineInOut::create(kite::KTRotateTo::create(1.5f, -3.0f)),
        kite::KTDelayTime::create(8.0f), kite::KTEaseSineInOut::create(kite::KTRotateTo::create(1.5f, 0.0f)),
        nullptr)));

    kite::KTAnimationCache* animations = kite::KTAnimationCache::sharedAnimationCache();
    fireAnimation = animations->animationByName("Firing-Tank");
    explosionAnimation = animations->animationByName("MainExplosion");
    // The menu takes its own reference to both animations, so they outlive a purge of the shared
    // cache. Each retain needs a matching release.
    if (fireAnimation != nullptr) {
        fireAnimation->retain();
    }
    if (explosionAnimation != nullptr) {
        explosionAnimation->retain();
    }
    muzzleFlash = firstFrameSprite(fireAnimation);
    if (muzzleFlash != nullptr && tankBarrel != nullptr) {
        // The flash is taken off the barrel between shots and then has no parent to hold it;
        // without this reference it would be destroyed after the first shot.
        muzzleFlash->retain();
        muzzleFlash->setAnchorPoint(kite::KTPoint(0.35f, 0.5f));
        muzzleFlash->setRotation(-24.0f);
        muzzleFlash->setScale(2.0f);
        // In the barrel's coordinates, at its right end and near its top, so the flash follows the
        // turret's turn and the barrel's recoil.
        muzzleFlash->setPosition(
            kite::KTPoint(tankBarrel->getContentSize().width, 0.9f * tankBarrel->getContentSize().height));
    } else {
        // Without a barrel the sprite was neither retained nor added to a node, so the pointer
        // would dangle once the engine drops it.
        muzzleFlash = nullptr;
    }
}

void MainMenu::addAboveForeground(kite::KTNode* content, int z)
{
    // Nothing of it shows under the opaque foreground, where a software renderer would fill it
    // all the same: it is clipped above it, in the menu's own coordinates.
    const kite::KTSize win = getContentSize();
    const float cover = foregroundCover(win.width);
    // No band, or no clip node, means the content goes straight into the menu at the same depth,
    // so it is drawn either way.
    ostrevia::ScissorNode* clip =
        cover > 0.0f ? ostrevia::ScissorNode::create(kite::KTSize(win.width, win.height - cover)) : nullptr;
    if (clip == nullptr) {
        addChild(content, z);
        return;
    }
    clip->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    clip->setPosition(kite::KTPoint(0.0f, cover));
    // The clip's lower edge sits at the top of the band and is the only one that cuts; content may
    // run past the other three sides, as sprites entering or leaving the window do.
    clip->setScissorException(ostrevia::ScissorNode::ExtendLeft | ostrevia::ScissorNode::ExtendRight |
                              ostrevia::ScissorNode::ExtendUp);
    addChild(clip, z);
    kite::KTNode* place = kite::KTNode::create();
    // Cancels the clip's own offset. With a band of 180, content placed at 300 lands at 300 - 180
    // + 180 = 300 in the menu.
    place->setPosition(kite::KTPoint(0.0f, -cover));
    clip->addChild(place);
    place->addChild(content);
}

void MainMenu::addCloudAndFogRows()
{
    qvutil::Rand& rand = qvutil::Rand::instance;
    const kite::KTSize win = getContentSize();

    kite::KTSprite* probe = kite::KTSprite::createWithSpriteFrameName("artworkClouds");
    // The width check also keeps the loop finite, since a width of zero would give a step of zero.
    if (probe != nullptr && probe->getContentSize().width > 0.0f) {
        const kite::KTSize cloud = probe->getContentSize();
        // Each cloud overlaps the last by a fifth of its width. With 400 point clouds in a 960
        // point window they start at -400, -80, 240, 560, 880 and 1200, so one waits beyond each
        // side.
        for (float x = -cloud.width; x < win.width + cloud.width; x += 0.8f * cloud.width) {
            kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName("artworkClouds");
            sprite->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
            sprite->setPosition(
                kite::KTPoint(x, win.height + static_cast<float>(rand.inRange(0, int(0.25f * cloud.height)))));
            sprite->setOpacity(0);
            sprite->runAction(kite::KTFadeIn::create(2.0f));
            addChild(sprite, 1);
            // Both lists grow together, as update uses one index for the sprite and its place. The
            // sprites belong to the node tree; the list holds plain pointers.
            clouds.push_back(sprite);
            cloudPlaces.push_back(x);
        }
    }

    kite::KTSprite* probeFog = kite::KTSprite::createWithSpriteFrameName("artworkFog");
    if (probeFog == nullptr || probeFog->getContentSize().width <= 0.0f) {
        return;
    }
    // The banks reach down under the opaque foreground; a software renderer would fill them there
    // only for the foreground to cover them, so they are clipped above it.
    const float cover = foregroundCover(win.width);
    // Unlike addAboveForeground, the fog has no way around the clip: if it can't be made, the fog
    // list stays empty and update has no banks to move.
    fogClip = ostrevia::ScissorNode::create(kite::KTSize(win.width, win.height - cover));
    if (fogClip == nullptr) {
        return;
    }
    fogClip->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    fogClip->setPosition(kite::KTPoint(0.0f, cover));
    fogClip->setScissorException(ostrevia::ScissorNode::ExtendLeft | ostrevia::ScissorNode::ExtendRight |
                                 ostrevia::ScissorNode::ExtendUp);
    addChild(fogClip, 5);
    // The banks keep the menu's own coordinates.
    kite::KTNode* banks = kite::KTNode::create();
    // Undoes the clip's offset, so update can compare and move the banks in the menu's
    // coordinates.
    banks->setPosition(kite::KTPoint(0.0f, -cover));
    fogClip->addChild(banks);

    const kite::KTSize size = probeFog->getContentSize();
    // The random part of the step varies how far the banks overlap: art 600 points wide advances
    // by 300 less 50 to 100, so 200 to 250. The loop needs art more than 200 points wide, so that
    // every step goes forward.
    for (float x = -size.width; x < win.width + size.width;
         x += 0.5f * size.width - static_cast<float>(rand.inRange(50, 100))) {
        // The measuring sprite becomes the first bank. The empty list is what marks that first
        // pass, so the bank may only be pushed at the end of the loop.
        kite::KTSprite* bank = fog.empty() ? probeFog : kite::KTSprite::createWithSpriteFrameName("artworkFog");
        // Every fog bank after the first breathes.
        if (!fog.empty()) {
            const float wait = float(Utility::visualDraw(10) + 5) * 0.1f;
            const float scaleX = float(Utility::visualDraw(5) + 7) * 0.1f;
            const float scaleY = float(Utility::visualDraw(5) + 7) * 0.1f;
            // The wait and the scales are drawn once for each bank and then repeat, which keeps
            // neighbours out of step. Every round ends at half size on both axes.
            bank->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
                kite::KTDelayTime::create(wait), kite::KTScaleTo::create(2.0f, scaleX, scaleY),
                kite::KTDelayTime::create(0.5f), kite::KTScaleTo::create(2.0f, 0.5f), nullptr)));
        }
        bank->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        // The lower edge lies between a sixth and a quarter of the art's height, 50 to 75 points
        // for art 300 tall. Being anchored at the lower left, a bank grows to the right and upward
        // as it breathes.
        bank->setPosition(kite::KTPoint(
            x, static_cast<float>(rand.inRange(int(size.height / 6.0f), int(0.25f * size.height)))));
        bank->setOpacity(0);
        bank->runAction(kite::KTFadeTo::create(2.0f, 200));
        banks->addChild(bank);
        fog.push_back(bank);
    }
}

// At two window pixels to the point this gives 0.5. Without a view, or with a scale that is not
// positive, it falls back to 1 and so never divides by zero.
float MainMenu::pointsPerWindowPixel()
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const kite::KTEGLViewProtocol* view = director->getOpenGLView();
    const float pixels = view != nullptr ? view->getScaleX() / director->getContentScaleFactor() : 1.0f;
    return pixels > 0.0f ? 1.0f / pixels : 1.0f;
}

void MainMenu::update(float dt)
{
    // Set anew on every update, so a popup that opens or closes changes the rate with the next
    // frame.
    setRestInterval(onlySceneryMoves() ? kSceneryRestInterval : kite::KTScene::kDefaultRestInterval);
    qvutil::Rand& rand = qvutil::Rand::instance;
    const kite::KTSize win = getContentSize();
    // Drift is given per frame at 60 frames per second; scaling by dt keeps the speed whatever
    // the frame rate.
    const float frames = dt * 60.0f;

    // Wrapping is done in a pass of its own before the drift, so all places compared belong to the
    // same moment. A cloud past the right side goes 0.8 of its width behind the leftmost, as in
    // the first layout: 400 wide with the leftmost at -80, it lands at -400. The places are
    // compared rather than the sprites, which may lag.
    for (size_t i = 0; i < clouds.size(); ++i) {
        if (cloudPlaces[i] > win.width) {
            const float leftmost = *std::min_element(cloudPlaces.begin(), cloudPlaces.end());
            const kite::KTSize size = clouds[i]->getContentSize();
            cloudPlaces[i] = leftmost - 0.8f * size.width;
            clouds[i]->setPosition(
                kite::KTPoint(cloudPlaces[i], win.height + float(rand.inRange(0, int(0.25f * size.height)))));
        }
    }
    // Resting, the clouds drift under a window pixel a frame (0.8 at 960 x 640): a cloud's sprite
    // moves to its place once it lags it by a pixel, so that every other resting frame leaves the
    // clouds' pixels as they were instead of filling them all again for part of a pixel. The
    // clouds show where they are within a pixel, at whole frames' drift as before.
    const float pixel = pointsPerWindowPixel();
    for (size_t i = 0; i < clouds.size(); ++i) {
        // At 12 frames a second a frame counts as 5, so a cloud's place moves 0.4 points. With
        // half a point to the pixel, the first frame's lag of 0.4 leaves the sprite alone and the
        // second's 0.8 moves it, which brings the lag back to zero.
        cloudPlaces[i] += kCloudDrift * frames;
        if (std::fabs(cloudPlaces[i] - clouds[i]->getPositionX()) >= pixel) {
            clouds[i]->setPositionX(cloudPlaces[i]);
        }
    }
    // Fog wraps to a fixed place just beyond the left side, not behind the leftmost bank, so the
    // spacing changes over time. Its sprites carry their own position: at 2.8 points for a resting
    // frame there is little to save by letting them lag.
    for (kite::KTSprite* bank : fog) {
        if (bank->getPositionX() > win.width) {
            const kite::KTSize size = bank->getContentSize();
            bank->setPosition(kite::KTPoint(
                -size.width, float(rand.inRange(int(size.height / 6.0f), int(0.25f * size.height)))));
        }
    }
    for (kite::KTSprite* bank : fog) {
        bank->setPositionX(bank->getPositionX() + kFogDrift * frames);
    }

    fireTimer -= dt;
    // The timers are set anew rather than added to, so a long frame sets off one shot, drive or
    // explosion at most and the overshoot is dropped.
    if (fireTimer <= 0.0f) {
        // The interval is read before the index moves on. The first shot comes after 3 seconds,
        // then gaps of 2, 4, 6, 3, 5, 4, 6 and 4 repeat, about 34 seconds a round. The modulus has
        // to match the length of kFireIntervals.
        fireTimer = kFireIntervals[fireIndex];
        fireIndex = (fireIndex + 1) % 8;
        startTankAction();
    }
    driveTimer -= dt;
    if (driveTimer <= 0.0f) {
        // At least 15 seconds, while a drive lasts 12, so both tanks are out of view before they
        // are sent off again.
        driveTimer = float(rand.inRange(15, 21));
        startTankMovment();
    }
    explosionTimer -= dt;
    if (explosionTimer <= 0.0f) {
        explosionTimer = float(rand.inRange(2, 4));
        startExplosion(0.0f);
    }
}

void MainMenu::startTankAction()
{
    if (tankBody == nullptr || tankTurret == nullptr || tankBarrel == nullptr) {
        return;
    }
    const float body = tankBody->getContentSize().width;
    const float turret = tankTurret->getContentSize().width;
    const float barrel = tankBarrel->getContentSize().width;
    // Each recoil is a pair of relative moves that cancel out, so the parts return to where they
    // were. The turret and barrel kick first and the hull follows 0.07 seconds later. The longest
    // takes 0.34 seconds, well within the shortest gap of 2 seconds between shots.
    tankBody->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(0.07f), kite::KTMoveBy::create(0.07f, kite::KTPoint(-0.005f * body, 0.0f)),
        kite::KTMoveBy::create(0.2f, kite::KTPoint(0.005f * body, 0.0f)), nullptr));
    tankTurret->runAction(kite::KTSequence::create(kite::KTMoveBy::create(0.07f, kite::KTPoint(-0.01f * turret, 0.0f)),
                                                   kite::KTMoveBy::create(0.2f, kite::KTPoint(0.01f * turret, 0.0f)),
                                                   nullptr));
    tankBarrel->runAction(kite::KTSpawn::create(
        kite::KTSequence::create(kite::KTRotateBy::create(0.07f, -2.0f), kite::KTRotateBy::create(0.2f, 2.0f),
                                 nullptr),
        kite::KTSequence::create(kite::KTMoveBy::create(0.07f, kite::KTPoint(-0.005f * barrel, 0.0f)),
                                 kite::KTMoveBy::create(0.2f, kite::KTPoint(0.005f * barrel, 0.0f)), nullptr),
        nullptr));

    if (muzzleFlash != nullptr && fireAnimation != nullptr) {
        // Puts the flash back to a known state in case the last shot's sequence did not finish: a
        // node that still has a parent must not be added to another one. It stays hidden until the
        // sequence shows it.
        muzzleFlash->stopAllActions();
        if (muzzleFlash->getParent() != nullptr) {
            muzzleFlash->removeFromParentAndCleanup(false);
        }
        muzzleFlash->setVisible(false);
        tankBarrel->addChild(muzzleFlash, 5);
        fireAnimation->setRestoreOriginalFrame(true);
        muzzleFlash->runAction(kite::KTSequence::create(
            kite::KTShow::create(), kite::KTAnimate::create(fireAnimation),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onFireAnimationFinished)),
            nullptr));
    }
    // The sound and the lightning do not depend on the flash: a missing firing animation only
    // costs the picture.
    SoundSystem::sharedInstance()->playSound("sfx_menu_tank_shoot");
    startLightning(0.0f);
}

void MainMenu::onFireAnimationFinished()
{
    if (muzzleFlash != nullptr && muzzleFlash->getParent() != nullptr) {
        // Runs as the last step of the flash's own sequence. The sprite is detached without
        // cleanup and lives on through the menu's reference, ready for the next shot.
        muzzleFlash->removeFromParentAndCleanup(false);
    }
}

void MainMenu::startTankMovment()
{
    if (tankBody == nullptr) {
        return;
    }
    const kite::KTSize win = getContentSize();
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* tank = drivingTanks[i];
        if (tank == nullptr) {
            continue;
        }
        const float width = tank->getContentSize().width;
        // Ends the endless rocking of the last drive, which would otherwise add up with the new
        // one.
        tank->stopAllActions();
        tank->setVisible(true);
        tank->setScale(0.5f);
        tank->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        // Both tanks set out from the big tank's position across the window, at half size, and so
        // seem to come from behind it.
        tank->setPosition(kite::KTPoint(tankBody->getPositionX(), 0.2f * win.height));
        // Both rock in rounds of 1.2 seconds, but the second tank waits 0.1 and swings back in
        // 0.5, so the two are never quite in step.
        kite::KTActionInterval* rocking =
            i == 0 ? static_cast<kite::KTActionInterval*>(kite::KTSequence::create(
                         kite::KTEaseSineOut::create(kite::KTRotateTo::create(0.6f, -2.0f)),
                         kite::KTEaseSineIn::create(kite::KTRotateTo::create(0.6f, 2.0f)), nullptr))
                   : kite::KTSequence::create(kite::KTDelayTime::create(0.1f),
                                              kite::KTEaseSineOut::create(kite::KTRotateTo::create(0.6f, -2.0f)),
                                              kite::KTEaseSineIn::create(kite::KTRotateTo::create(0.5f, 2.0f)),
                                              nullptr);
        tank->runAction(kite::KTRepeatForever::create(rocking));
        // Two legs of 6 seconds match the 12 seconds of growth below. At full size, a centre half
        // a width past the window's edge puts the tank just out of view. For the first tank the
        // null ends the argument list early, so only the second one, at the end of its drive,
        // stops the sound.
        kite::KTFiniteTimeAction* drive = kite::KTSequence::create(
            kite::KTJumpTo::create(6.0f, kite::KTPoint(0.75f * win.width + 0.25f * width, 0.1f * win.height), 1.5f,
                                   3),
            kite::KTJumpTo::create(6.0f, kite::KTPoint(win.width + 0.5f * width, 0.05f * win.height), 1.5f, 5),
            i == 1 ? kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::stopMovementSound))
                   : nullptr,
            nullptr);
        tank->runAction(kite::KTSpawn::create(kite::KTScaleTo::create(12.0f, 1.0f), drive, nullptr));
    }
    playMovementSound();
}

void MainMenu::playMovementSound()
{
    SoundSystem* sound = SoundSystem::sharedInstance();
    qvutil::AudioPlayer* player = sound->createPlayer("sfx_menu_tank_move");
    if (player == nullptr) {
        return;
    }
    // Comes after the new player is known to exist, so a failure to create one leaves a running
    // sound alone. Any earlier sound fades out while the new one fades in.
    stopMovementSound();
    movementSound = player;
    movementSound->retain();
    movementSound->setIsLooping(true);
    // The fade runs on the sound system, not on the menu, so stopping the menu's actions does not
    // cut it short.
    sound->runAction(SoundFadeAction::createFadeInAction(movementSound, 0.75f, true));
}

void MainMenu::stopMovementSound()
{
    if (movementSound == nullptr) {
        return;
    }
    // The fade gets the player before the menu gives up its reference. The field is cleared
    // afterwards, so a second call does nothing and the reference is released once.
    SoundSystem::sharedInstance()->runAction(SoundFadeAction::createFadeOutAction(movementSound, 0.75f, true));
    movementSound->release();
    movementSound = nullptr;
}

void MainMenu::startExplosion(float delay)
{
    kite::KTSprite* blast = firstFrameSprite(explosionAnimation);
    if (blast == nullptr) {
        return;
    }
    const kite::KTSize win = getContentSize();
    blast->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    const char* sound = nullptr;
    int z = 2;
    // Picks one of three places. The two distant blasts are smaller and use depth 2, behind the
    // ground's 3 on the scale of addMenuBackground; the near one keeps its full size and uses
    // depth 4, in front of it.
    switch (Utility::visualDraw(3)) {
    case 1:
        blast->setPosition(kite::KTPoint(0.75f * win.width, 0.16f * win.height));
        blast->setScale(0.55f);
        sound = "sfx_explosion_distant_2";
        break;
    case 2:
        blast->setPosition(kite::KTPoint(0.9f * win.width, 0.15f * win.height));
        blast->setScale(0.45f);
        sound = "sfx_ecplosion_distant_1";
        break;
    default:
        blast->setPosition(kite::KTPoint(0.2f * win.width, 0.1f * win.height));
        z = 4;
        sound = "sfx_explosion_near";
        break;
    }
    addChild(blast, z);
    SoundSystem::sharedInstance()->playSoundWithDelay(sound, delay);
    // No null check is needed: the sprite above was made from this animation's first frame.
    explosionAnimation->setRestoreOriginalFrame(true);
    // Each blast is a new sprite that removes itself after its last frame, so blasts may overlap
    // and the menu keeps no pointer to them.
    blast->runAction(kite::KTSequence::create(kite::KTAnimate::create(explosionAnimation),
                                              qvutil::KTActionSuicide<kite::KTSprite>::create(), nullptr));
    startLightning(delay);
}

void MainMenu::startLightning(float delay)
{
    kite::KTLayerColor* flash = kite::KTLayerColor::create(kite::ktColor4B{255, 255, 255, 0});
    // Over the sky, behind the mountains.
    if (backdrop != nullptr) {
        backdrop->addLight(flash, 0);
    } else {
        addChild(flash, 0);
    }
    // Two flashes, the second half as strong: opacity jumps to 150 of 255, fades in 0.1 seconds,
    // stays dark for 0.1, jumps to 75 and fades again. The layer starts out transparent, so it
    // does not show during the delay, and it removes itself 0.3 seconds after that.
    flash->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(delay), kite::KTFadeTo::create(0.0f, 150), kite::KTFadeTo::create(0.1f, 0),
        kite::KTDelayTime::create(0.1f), kite::KTFadeTo::create(0.0f, 75), kite::KTFadeTo::create(0.1f, 0),
        kite::KTRemoveSelf::create(true), nullptr));
}

// Sets no starting values: the caller gives the node its small scale and zero opacity beforehand,
// or there is nothing to see. The target scale is 1, whatever the node had before.
void MainMenu::fadeInEaseSineOut(kite::KTNode* node, float delay, float duration)
{
    scaleAndFadeAfter(node, delay, kite::KTEaseSineInOut::create(kite::KTScaleTo::create(duration, 1.0f)),
                      kite::KTEaseSineOut::create(kite::KTFadeIn::create(duration)));
}

void MainMenu::fadeInEaseSineIn(kite::KTNode* node, float delay, float duration)
{
    scaleAndFadeAfter(node, delay, kite::KTEaseSineIn::create(kite::KTScaleTo::create(duration, 1.0f)),
                      kite::KTEaseSineIn::create(kite::KTFadeIn::create(duration)));
}

// Leaves the node in the tree at scale zero and fully transparent. It is not removed, so either of
// the fade-ins can bring it back.
void MainMenu::fadeOutEaseSineOut(kite::KTNode* node, float delay, float duration)
{
    scaleAndFadeAfter(node, delay, kite::KTEaseSineInOut::create(kite::KTScaleTo::create(duration, 0.0f)),
                      kite::KTEaseSineOut::create(kite::KTFadeOut::create(duration)));
}

// Swells by 3 percent and returns, 2 seconds a round, until the node's actions are stopped. The
// scales are absolute, so this suits a node shown at scale 1: one at 0.5 would grow to full size.
// Starting it during a fade-in would have two actions setting the same scale.
void MainMenu::wobbleNode(kite::KTNode* node)
{
    if (node == nullptr) {
        return;
    }
    node->runAction(kite::KTRepeatForever::create(
        kite::KTSequence::create(kite::KTEaseSineInOut::create(kite::KTScaleTo::create(1.0f, 1.03f)),
                                 kite::KTEaseSineInOut::create(kite::KTScaleTo::create(1.0f, 1.0f)), nullptr)));
}

} // namespace ashvale
