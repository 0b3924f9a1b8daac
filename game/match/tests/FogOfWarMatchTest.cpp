#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/core/BaseVisualComponent.h"
#include "game/match/tests/GameSceneFixture.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;

// What a drawn pixel shows: the fixture's unit sprites are plain red and blue, the markers'
// triangles green and the bases' flags yellow; the tiles are white under grey fog.
bool isRed(const Pixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool isBlue(const Pixel& p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool isMarker(const Pixel& p) { return p.g > 150 && p.r < 80 && p.b < 80; }
bool isFlag(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 80; }

// A pass-and-play match whose sides start out of each other's sight: the German infantry (blue)
// at (0, 0) sees one tile around it; the Soviet tank (red) stands at (4, 4) and the Soviet base
// at (5, 0). Each side's first look at the map, after the loading screen, after a hand-over and
// after a load, must show nothing of the other side's units but a base's building.
class FogOfWarMatchTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        std::vector<Pixel> pixels(64 * 16, Pixel{0, 200, 0, 255});
        for (size_t i = 64 * 8; i < pixels.size(); ++i) {
            pixels[i] = Pixel{255, 255, 0, 255};
        }
        auto* texture = new kite::KTTexture2D();
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 16, kite::KTSize(64, 16));
        texture->autorelease();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* side : {"Neutral", "German", "Soviet"}) {
            const std::string name = side;
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 40, 8)),
                                  ("triangle" + name).c_str());
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 30, 8)),
                                  ("enemy" + name).c_str());
            kite::KTSpriteFrame* flag = kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 8, 24, 8));
            cache->addSpriteFrame(flag, ("Flag" + name + "00").c_str());
            kite::KTArray* frames = kite::KTArray::create();
            frames->addObject(flag);
            kite::KTAnimationCache::sharedAnimationCache()->addAnimation(
                kite::KTAnimation::createWithSpriteFrames(frames, 0.1f), ("Flag-" + name).c_str());
        }
        for (int type = 0; type < test::kFixtureTypeCount; ++type) {
            sUnitData[type].sightRange = 1;
        }
        sUnitData[test::kBase].spriteName = "RedUnit";
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kInfantry, 0, 0, 0);
        addUnit(2, test::kTank, 1, 4, 4);
        addUnit(3, test::kBase, 1, 5, 0);
        root = std::filesystem::temp_directory_path() / ("fog-match-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
    }

    void TearDown() override
    {
        GameSceneTest::TearDown();
        for (const char* side : {"Neutral", "German", "Soviet"}) {
            kite::KTAnimationCache::sharedAnimationCache()->removeAnimationByName((std::string("Flag-") + side).c_str());
        }
        std::filesystem::remove_all(root);
    }

    // As the loading screen hands a match over: made, its first queued events handled while the
    // screen waits for the player's tap, and only then on stage.
    void startAfterLoadingScreen(GameScene* created)
    {
        ASSERT_NE(created, nullptr);
        scene = created;
        scene->retain();
        frames(3);
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    // Draws the map as it stands, with the whole map in the window.
    void drawMap()
    {
        HexMap* map = scene->getMap();
        map->stopAllActions();
        map->setScale(0.6f);
        map->setPosition(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint low = map->convertToWorldSpace(map->getTile(0, 0)->getPosition());
        const kite::KTPoint high = map->convertToWorldSpace(map->getTile(5, 4)->getPosition());
        map->setPosition(kite::KTPoint(240.0f, 160.0f) - (low + high) * 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
    }

    // Counts the pixels of each kind in the unit's sprite box and the room above it, where its
    // marker floats.
    struct Seen {
        int red = 0;
        int blue = 0;
        int marker = 0;
        int flag = 0;
    };
    static Seen seenAround(Unit* unit)
    {
        kite::KTNode* sprite = unit->getPrimaryDrawable()->getDrawable();
        const kite::KTSize size = sprite->getContentSize();
        const kite::KTPoint low = sprite->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint high = sprite->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        Seen seen;
        for (float x = std::max(1.0f, low.x - 10.0f); x < std::min(479.0f, high.x + 10.0f); x += 2.0f) {
            for (float y = std::max(1.0f, low.y); y < std::min(319.0f, high.y + 60.0f); y += 2.0f) {
                const Pixel pixel = pointPixel(x, y);
                seen.red += isRed(pixel) ? 1 : 0;
                seen.blue += isBlue(pixel) ? 1 : 0;
                seen.marker += isMarker(pixel) ? 1 : 0;
                seen.flag += isFlag(pixel) ? 1 : 0;
            }
        }
        return seen;
    }

    // The side on turn sees nothing of the other side's units but the base's building, from the
    // first frame on; once its own markers have faded in, it sees its own unit and marker.
    void expectOnlyOwnSideDrawn(const char* when)
    {
        SCOPED_TRACE(when);
        Unit* infantry = Unit::getUnitByID(1);
        Unit* tank = Unit::getUnitByID(2);
        Unit* base = Unit::getUnitByID(3);
        const bool german = activePlayer() == side(0);
        for (const bool settled : {false, true}) {
            SCOPED_TRACE(settled ? "after the fades" : "at the first frame");
            drawMap();
            const Seen infantrySeen = seenAround(infantry);
            const Seen tankSeen = seenAround(tank);
            const Seen baseSeen = seenAround(base);
            if (german) {
                EXPECT_EQ(tankSeen.red, 0);
                EXPECT_EQ(tankSeen.marker, 0);
                EXPECT_EQ(baseSeen.marker, 0);
                EXPECT_EQ(baseSeen.flag, 0);
            } else {
                EXPECT_EQ(infantrySeen.blue, 0);
                EXPECT_EQ(infantrySeen.marker, 0);
            }
            if (settled) {
                const Seen& own = german ? infantrySeen : tankSeen;
                EXPECT_GT(german ? own.blue : own.red, 0);
                EXPECT_GT(own.marker, 0);
                if (!german) {
                    EXPECT_GT(baseSeen.flag, 0);
                }
            }
            frames(30);
        }
    }

    // Ends the turn and draws the first frame after the next side's play button.
    void handOver()
    {
        endTurn(activePlayer());
        frames(45);
        TurnHandler* turns = scene->getTurnHandler();
        ASSERT_TRUE(turns->isPlayButtonActive());
        turns->getPlayButton()->activate();
        frame();
    }

    std::filesystem::path root;
};

TEST_F(FogOfWarMatchTest, EachSidesFirstLookShowsNothingOfTheOtherSide)
{
    startAfterLoadingScreen(
        GameScene::createWithLevelId(test::kFixtureLevel,
                                     settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
    frame();
    ASSERT_EQ(activePlayer(), side(0));
    expectOnlyOwnSideDrawn("the German first turn");

    handOver();
    ASSERT_EQ(activePlayer(), side(1));
    expectOnlyOwnSideDrawn("the Soviet turn after the hand-over");

    // The Soviet turn saved and loaded: the German side stays unseen.
    const std::vector<unsigned char> bytes = savedBytes((root / "match.sav").string(), 8);
    closeMatch();
    startAfterLoadingScreen(load(bytes));
    frame();
    ASSERT_EQ(activePlayer(), side(1));
    expectOnlyOwnSideDrawn("the Soviet turn after the load");

    handOver();
    ASSERT_EQ(activePlayer(), side(0));
    expectOnlyOwnSideDrawn("the German turn after the hand-over of the loaded match");
}

} // namespace
} // namespace ashvale
