/*
 * Gives button tests a scene they can touch, a clock they move by hand and a log of the callbacks
 * they cause. A test adds frames, creates buttons, puts them into the scene and then alternates
 * between finger or mouse calls and advance. Nothing moves on between those calls, so timers and
 * actions stand still until advance runs the scheduler. Input is given in design points and
 * converted by each helper to the units its receiver takes. The operators at the top let
 * assertions compare and print points and sizes.
 */
#ifndef ASHVALE_UI_TESTS_BUTTONTESTSUPPORT_H
#define ASHVALE_UI_TESTS_BUTTONTESTSUPPORT_H

// Buttons in a running scene on the offscreen window: touches go in as SDL events through the
// platform view, time advances on the director's scheduler by hand, and the sprite frames come
// from one small texture.

#include <SDL.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTString.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "game/core/Utility.h"
#include "game/ui/MenuButton.h"

namespace kite {

// Geometry compared and printed in assertions.
inline bool operator==(const KTPoint& a, const KTPoint& b)
{
    return a.equals(b);
}

inline bool operator==(const KTSize& a, const KTSize& b)
{
    return a.equals(b);
}

// Stands in the namespace of the type, where argument-dependent lookup finds it when a failed
// assertion prints its values.
inline std::ostream& operator<<(std::ostream& out, const KTPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

inline std::ostream& operator<<(std::ostream& out, const KTSize& s)
{
    return out << s.width << " x " << s.height;
}

} // namespace kite

namespace ashvale {
namespace test {

// Notes every callback a button makes, as "<name>.<what>".
class CallbackLog : public kite::KTObject {
public:
    // The callback is given the button but not the kind of event, so each kind has its own method
    // that adds the word.
    void onClick(MenuButton* button) { note(button, "click"); }
    void onPress(MenuButton* button) { note(button, "press"); }
    void onRelease(MenuButton* button) { note(button, "release"); }
    void onGained(MenuButton* button) { note(button, "gained"); }
    void onLost(MenuButton* button) { note(button, "lost"); }

    // Callbacks of every kind go to this log.
    void watch(MenuButton* button, const std::string& name)
    {
        // Takes over the button's user object to carry the name, so a watched button cannot use it
        // for anything else.
        button->setUserObject(kite::KTString::create(name));
        // The log must be alive for as long as the button can still make callbacks.
        button->setTarget(this);
        // The casts to the general callback type hold because the target set above is a
        // CallbackLog.
        button->setClickCallback(static_cast<SEL_MenuButton>(&CallbackLog::onClick));
        button->registerOnFocusCallbacks(static_cast<SEL_MenuButton>(&CallbackLog::onGained),
                                         static_cast<SEL_MenuButton>(&CallbackLog::onLost));
        button->registerOnPressReleasCallbacks(static_cast<SEL_MenuButton>(&CallbackLog::onPress),
                                               static_cast<SEL_MenuButton>(&CallbackLog::onRelease));
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping leaves the log empty, so the next call returns just what was noted since this
        // one.
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;

private:
    void note(MenuButton* button, const char* what)
    {
        // The cast relies on the user object being the string that watch put there. A button
        // without one is noted as "?".
        auto* name = static_cast<kite::KTString*>(button->getUserObject());
        lines.push_back(std::string(name != nullptr ? name->getCString() : "?") + "." + what);
    }
};

// A plain button of a given size at a position (anchor at its lower left corner).
class PlainButton : public MenuButton {
public:
    static PlainButton* create(float x, float y, float width, float height)
    {
        auto* button = new PlainButton();
        button->init();
        button->setPosition(kite::KTPoint(x, y));
        button->setContentSize(kite::KTSize(width, height));
        // The caller owns no reference. A button that is not added to a parent lives until the
        // pool is emptied.
        button->autorelease();
        return button;
    }
};

// Holds one reference each to the scene and the texture, and gives both back in tear-down.
class ButtonTest : public kite::testing::GLTestFixture {
protected:
    void SetUp() override
    {
        // Comes first, because the director is given the view that the base fixture sets up.
        GLTestFixture::SetUp();
        director = kite::KTDirector::sharedDirector();
        director->setOpenGLView(glView_);
        director->setProjection(kite::kKTDirectorProjection2D);
        // The count is shared by the whole process, so it is reset here and again in tear-down to
        // keep tests apart.
        Utility::resetBlockCount();
        texture = new kite::KTTexture2D();
        // Every byte is 255, so the texture is opaque white all over and frames may overlap in it.
        std::vector<uint8_t> pixels(256 * 256 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 256, 256,
                              kite::KTSize(256.0f, 256.0f));
        scene = kite::KTScene::create();
        // The scene is created autoreleased. This reference keeps it until tear-down, whatever
        // happens to the pool.
        scene->retain();
        // Entered by hand, since the director is never told to run the scene. Children added later
        // then join a scene that is already running.
        scene->onEnter();
    }

    void TearDown() override
    {
        // Leaves the scene and stops its timers and actions before letting it go. The pool, the
        // frame cache and the texture follow, and the base fixture comes last, because the texture
        // has to be freed while the graphics context still exists.
        scene->onExit();
        scene->cleanup();
        scene->release();
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
        Utility::resetBlockCount();
        GLTestFixture::TearDown();
    }

    // Registers a frame of the given size in points (content scale 1), told apart by where it
    // sits in the texture.
    kite::KTSpriteFrame* addFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrame* frame =
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(nextFrameX, 0.0f, width, height));
        nextFrameX += 1.0f;
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, name);
        return frame;
    }

    static kite::KTSpriteFrame* frame(const char* name)
    {
        return kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    }

    // Advances the scheduler (timers and actions) in steps of at most 1/60 s.
    static void advance(float seconds)
    {
        // Repeated subtraction leaves a tiny rest, and the limit keeps that from becoming a step
        // of its own. 0.2 s makes twelve steps.
        while (seconds > 1e-6f) {
            const float step = seconds < 1.0f / 60.0f ? seconds : 1.0f / 60.0f;
            kite::KTDirector::sharedDirector()->getScheduler()->update(step);
            seconds -= step;
        }
    }

    // A finger event at a point of the 480 x 320 design (origin bottom left).
    void finger(Uint32 type, float x, float y, SDL_FingerID id = 3)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        // SDL gives finger positions as fractions of the window with y running down. The point
        // (150, 120) becomes 150 / 480 = 0.3125 and (320 - 120) / 320 = 0.625. The down, motion
        // and up events of one touch need the same id.
        event.tfinger.x = x / kite::testing::kTestDesignWidth;
        event.tfinger.y = (kite::testing::kTestDesignHeight - y) / kite::testing::kTestDesignHeight;
        view_->handleEvent(event);
    }

    void mouse(Uint32 type, float x, float y)
    {
        // Mouse positions are in window units, so design points go to pixels and then back through
        // the content scale. With a view 960 pixels wide and a scale of 2, x = 150 becomes 150 * 2
        // / 2 = 150. The cast drops fractions.
        const float pixels = static_cast<float>(view_->getWidth()) / kite::testing::kTestDesignWidth;
        const float scale = view_->contentScaleFactor();
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.which = 0;
        event.button.x = static_cast<Sint32>(x * pixels / scale);
        event.button.y = static_cast<Sint32>((kite::testing::kTestDesignHeight - y) * pixels / scale);
        view_->handleEvent(event);
    }

    void cancel(float x, float y, unsigned long id = 3)
    {
        // SDL 2 has no event for a cancelled finger, so this goes straight to the GL view, in
        // pixels. The default id matches that of finger, so it cancels the touch begun there.
        const float pixels = static_cast<float>(view_->getWidth()) / kite::testing::kTestDesignWidth;
        float xs[] = {x * pixels};
        float ys[] = {(kite::testing::kTestDesignHeight - y) * pixels};
        unsigned long ids[] = {id};
        glView_->handleTouchesCancel(1, ids, xs, ys);
    }

    void tap(float x, float y)
    {
        finger(SDL_FINGERDOWN, x, y);
        finger(SDL_FINGERUP, x, y);
    }

    kite::KTDirector* director = nullptr;
    kite::KTTexture2D* texture = nullptr;
    kite::KTScene* scene = nullptr;
    // Grows with each added frame. Position plus frame width should stay within the 256 points of
    // the texture.
    float nextFrameX = 0.0f;
};

} // namespace test
} // namespace ashvale

#endif
