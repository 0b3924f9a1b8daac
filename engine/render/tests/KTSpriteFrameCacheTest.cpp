/*
 * Loads sprite sheets from the data folder into a frame cache and checks which frames, aliases and
 * loaded-file marks exist afterwards. Most tests go through the shared cache; the last one makes a
 * cache of its own. Log text is part of what is checked: a silent miss, a warning about a lost
 * frame and an error about a bad sheet are told apart by the captured output. Lookups by name,
 * alias and file then show what each way of removing frames takes with it.
 */
#include "engine/render/KTSpriteFrameCache.h"

#include "engine/base/KTDictionary.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <string>

namespace kite {
namespace test {
namespace {

class KTSpriteFrameCacheTest : public SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        cache = KTSpriteFrameCache::sharedSpriteFrameCache();
    }

    // Loads a sheet of the data folder and returns what was logged meanwhile.
    std::string load(const char* sheet)
    {
        ::testing::internal::CaptureStdout();
        // Output is captured around this one call. Google Test allows a single stdout capture at a
        // time, so neither load() nor lookUp() may be called while a test has its own capture
        // open.
        cache->addSpriteFramesWithFile(dataFile(sheet).c_str());
        return ::testing::internal::GetCapturedStdout();
    }

    // Returns the log and hands the frame out through the pointer, which is overwritten with null
    // on a miss.
    std::string lookUp(const char* name, KTSpriteFrame** frame)
    {
        ::testing::internal::CaptureStdout();
        *frame = cache->spriteFrameByName(name);
        return ::testing::internal::GetCapturedStdout();
    }

    // The texture cache returns the same object for the same file, so tests can compare this
    // pointer with a frame's texture.
    KTTexture2D* sheetTexture()
    {
        return KTTextureCache::sharedTextureCache()->addImage(dataFile("quadrants.png").c_str());
    }

    KTSpriteFrameCache* cache = nullptr;
};

TEST_F(KTSpriteFrameCacheTest, EverySheetFormatFillsTheCache)
{
    // Values are in pixels. The strip has the same 30 by 10 rectangle in formats 1 and 2 although
    // only the second is rotated, so the rectangle is kept unrotated. A frame without an original
    // size reports 0 by 0.
    const struct {
        const char* sheet;
        const char* frame;
        KTRect rect;
        bool rotated;
        KTPoint offset;
        KTSize originalSize;
    } cases[] = {
        {"quadrants.plist", "red", {0, 0, 8, 8}, false, {-4, 4}, {16, 16}},
        {"quadrants.plist", "unsized", {8, 8, 8, 8}, false, {0, 0}, {0, 0}},
        {"sheet-format1.plist", "green", {8, 0, 8, 8}, false, {1, -2}, {10, 12}},
        {"sheet-format1.plist", "strip", {2, 4, 30, 10}, false, {0, 0}, {30, 10}},
        {"sheet-format2.plist", "strip", {2, 4, 30, 10}, true, {0, 0}, {30, 10}},
        {"sheet-format3.plist", "blue", {0, 8, 8, 8}, false, {0, 0}, {8, 8}},
        {"sheet-format3.plist", "yellow", {8, 8, 8, 8}, true, {2, 3}, {12, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.frame);
        // Frames already in the cache win over those of a sheet. Without this, "strip" from format
        // 1 would still be there when format 2 is checked.
        cache->removeSpriteFrames();
        load(c.sheet);
        EXPECT_TRUE(cache->isFileLoaded(dataFile(c.sheet).c_str()));
        KTSpriteFrame* frame = cache->spriteFrameByName(c.frame);
        ASSERT_NE(nullptr, frame);
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect));
        EXPECT_EQ(c.rotated, frame->isRotated());
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.originalSize));
        EXPECT_EQ(sheetTexture(), frame->getTexture());
    }
}

TEST_F(KTSpriteFrameCacheTest, SheetsAreReadOnceUntilAFrameOfThemGoes)
{
    const std::string firstLog = load("quadrants.plist");
    EXPECT_NE(std::string::npos, firstLog.find("Kite: Warning: kite: WARNING: originalWidth/Height not found on the "
                                               "KTSpriteFrame. AnchorPoint won't work as expected. Regenrate the "
                                               ".plist\n"));
    KTSpriteFrame* red = cache->spriteFrameByName("red");
    KTSpriteFrame* unsized = cache->spriteFrameByName("unsized");
    // The extra reference marks this frame as in use, so the clean-up below keeps it and drops
    // "red".
    unsized->retain();
    // Reading the sheet again would repeat the warning, so an empty log shows that the second load
    // stopped early.
    EXPECT_EQ("", load("quadrants.plist"));
    EXPECT_EQ(red, cache->spriteFrameByName("red"));

    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(nullptr, cache->spriteFrameByName("red"));
    EXPECT_EQ(unsized, cache->spriteFrameByName("unsized"));
    // Losing one frame is enough for the sheet to count as not loaded. The next load can then
    // bring "red" back, while "unsized" stays the same object.
    EXPECT_FALSE(cache->isFileLoaded(dataFile("quadrants.plist").c_str()));

    load("quadrants.plist");
    EXPECT_NE(nullptr, cache->spriteFrameByName("red"));
    EXPECT_EQ(unsized, cache->spriteFrameByName("unsized"));
    unsized->release();
}

TEST_F(KTSpriteFrameCacheTest, FramesAlreadyCachedStay)
{
    // No texture is needed, because only the identity of the frame is compared.
    KTSpriteFrame* mine = KTSpriteFrame::createWithTexture(nullptr, KTRect(0, 0, 1, 1));
    cache->addSpriteFrame(mine, "green");
    cache->addSpriteFrame(mine, "blue");
    load("sheet-format1.plist");
    EXPECT_EQ(mine, cache->spriteFrameByName("green"));
    EXPECT_NE(nullptr, cache->spriteFrameByName("strip"));
    // A skipped format-3 entry does not read its aliases either.
    load("sheet-format3.plist");
    EXPECT_EQ(mine, cache->spriteFrameByName("blue"));
    KTSpriteFrame* frame = nullptr;
    // An unknown name gives null without a log line; a known alias whose frame is gone would give
    // a warning.
    EXPECT_EQ("", lookUp("navy", &frame));
    EXPECT_EQ(nullptr, frame);
    // "lemon" belongs to "yellow", which was not cached before, so that entry and its alias were
    // read as usual.
    EXPECT_NE(nullptr, cache->spriteFrameByName("lemon"));
}

TEST_F(KTSpriteFrameCacheTest, AliasesNameFramesUntilTheFrameGoes)
{
    load("sheet-format3.plist");
    KTSpriteFrame* blue = cache->spriteFrameByName("blue");
    ASSERT_NE(nullptr, blue);
    EXPECT_EQ(blue, cache->spriteFrameByName("navy"));
    EXPECT_EQ(blue, cache->spriteFrameByName("azure"));

    // Removing by alias removes the frame behind it, here "blue", together with the alias used.
    // The other alias, "azure", stays and now points to nothing.
    cache->removeSpriteFrameByName("navy");
    EXPECT_FALSE(cache->isFileLoaded(dataFile("sheet-format3.plist").c_str()));
    // Starts as a real frame, so the null found after the lookup must have been written by it.
    KTSpriteFrame* frame = blue;
    EXPECT_EQ("", lookUp("navy", &frame));
    EXPECT_EQ(nullptr, frame);
    // The alias is known but its frame is not, which is the case that warns. The message carries
    // the alias that was asked for, not the name of the frame.
    EXPECT_EQ("Kite: Warning: kite: KTSpriteFrameCache: Frame 'azure' not found\n", lookUp("azure", &frame));
    EXPECT_EQ(nullptr, frame);
    EXPECT_EQ("", lookUp("neither frame nor alias", &frame));
    EXPECT_EQ(nullptr, frame);
    cache->removeSpriteFrameByName(nullptr);
}

TEST_F(KTSpriteFrameCacheTest, ALaterSheetsAliasReplacesAnEarlierOne)
{
    load("sheet-format3.plist");
    EXPECT_EQ(cache->spriteFrameByName("yellow"), cache->spriteFrameByName("lemon"));
    // The warning does not stop the replacement: "lemon" leads to "yellow" before this load and to
    // "gold" after it.
    EXPECT_EQ("Kite: Warning: kite: WARNING: an alias with name lemon already exists\n",
              load("sheet-format3-more.plist"));
    EXPECT_EQ(cache->spriteFrameByName("gold"), cache->spriteFrameByName("lemon"));
}

TEST_F(KTSpriteFrameCacheTest, RemovingByFileTextureOrAll)
{
    load("sheet-format3.plist");
    load("sheet-format1.plist");
    // Only the frames listed in that file go, and only that file loses its loaded mark.
    cache->removeSpriteFramesFromFile(dataFile("sheet-format1.plist").c_str());
    EXPECT_EQ(nullptr, cache->spriteFrameByName("green"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("strip"));
    EXPECT_NE(nullptr, cache->spriteFrameByName("blue"));
    EXPECT_FALSE(cache->isFileLoaded(dataFile("sheet-format1.plist").c_str()));
    EXPECT_TRUE(cache->isFileLoaded(dataFile("sheet-format3.plist").c_str()));

    // This frame has a texture of its own, so removing by the sheet's texture must pass it by.
    KTSpriteFrame* other = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0, 0, 1, 1));
    cache->addSpriteFrame(other, "other");
    cache->removeSpriteFramesFromTexture(sheetTexture());
    EXPECT_EQ(nullptr, cache->spriteFrameByName("blue"));
    EXPECT_EQ(other, cache->spriteFrameByName("other"));
    EXPECT_FALSE(cache->isFileLoaded(dataFile("sheet-format3.plist").c_str()));
    KTSpriteFrame* frame = nullptr;
    // Removing by texture takes the frames but leaves the aliases, so "navy" is still known and
    // warns. After the reload it leads to the new "blue".
    EXPECT_EQ("Kite: Warning: kite: KTSpriteFrameCache: Frame 'navy' not found\n", lookUp("navy", &frame));

    // A loading screen drops a sheet by its texture and loads it again later: the frames come back.
    load("sheet-format3.plist");
    EXPECT_NE(nullptr, cache->spriteFrameByName("blue"));
    EXPECT_EQ("", lookUp("navy", &frame));
    EXPECT_EQ(cache->spriteFrameByName("blue"), frame);
    EXPECT_TRUE(cache->isFileLoaded(dataFile("sheet-format3.plist").c_str()));

    cache->removeSpriteFrames();
    EXPECT_EQ(nullptr, cache->spriteFrameByName("other"));
    // No warning this time: clearing the whole cache drops the aliases as well.
    EXPECT_EQ("", lookUp("navy", &frame));
    EXPECT_FALSE(cache->isFileLoaded(dataFile("sheet-format3.plist").c_str()));
}

TEST_F(KTSpriteFrameCacheTest, RemovingTheFramesOfADictionaryKeepsOthers)
{
    load("sheet-format1.plist");
    KTSpriteFrame* mine = KTSpriteFrame::createWithTexture(nullptr, KTRect(0, 0, 1, 1));
    cache->addSpriteFrame(mine, "mine");
    // Read separately from the load above, so the cache has to match the entries by frame name.
    // "mine" is not in the sheet and stays.
    KTDictionary* sheet = KTDictionary::createWithContentsOfFile(dataFile("sheet-format1.plist").c_str());
    ASSERT_NE(nullptr, sheet);
    cache->removeSpriteFramesFromDictionary(sheet);
    EXPECT_EQ(nullptr, cache->spriteFrameByName("green"));
    EXPECT_EQ(mine, cache->spriteFrameByName("mine"));
}

TEST_F(KTSpriteFrameCacheTest, BadSheetsAddNothingAndSayWhy)
{
    // The checks for null in this test depend on the cache holding neither "ghost" nor "green" at
    // the start.
    const std::string missingTexture = load("sheet-missing-texture.plist");
    EXPECT_NE(std::string::npos, missingTexture.find("Kite: Error: kite: KTSpriteFrameCache: Couldn't load texture\n"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("ghost"));
    EXPECT_FALSE(cache->isFileLoaded(dataFile("sheet-missing-texture.plist").c_str()));

    ::testing::internal::CaptureStdout();
    // The sheet itself is good, as other tests show; the texture name given here replaces its own
    // and can't be found, so no frame is added.
    cache->addSpriteFramesWithFile(dataFile("sheet-format1.plist").c_str(), "nothere.png");
    const std::string noTexture = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              noTexture.find("kite: KTSpriteFrameCache: couldn't load texture file. File not found nothere.png"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("green"));

    EXPECT_NE(std::string::npos, load("sheet-format7.plist").find("unknown sheet format 7"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("ghost"));

    EXPECT_NE(std::string::npos, load("no-such-sheet.plist").find("couldn't read the sprite sheet"));
    EXPECT_FALSE(cache->isFileLoaded(dataFile("no-such-sheet.plist").c_str()));
    ::testing::internal::CaptureStdout();
    // Only has to return normally for a file that can't be read; its output is thrown away.
    cache->removeSpriteFramesFromFile(dataFile("no-such-sheet.plist").c_str());
    ::testing::internal::GetCapturedStdout();
}

TEST_F(KTSpriteFrameCacheTest, ASheetWithAGivenTextureUsesIt)
{
    KTTexture2D* texture = quadrantTexture();
    ::testing::internal::CaptureStdout();
    // The same sheet fails when it has to find its own texture. With one supplied it loads without
    // a word, and the file is marked as loaded.
    cache->addSpriteFramesWithFile(dataFile("sheet-missing-texture.plist").c_str(), texture);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, cache->spriteFrameByName("ghost"));
    EXPECT_EQ(texture, cache->spriteFrameByName("ghost")->getTexture());
    EXPECT_TRUE(cache->isFileLoaded(dataFile("sheet-missing-texture.plist").c_str()));
}

TEST_F(KTSpriteFrameCacheTest, PrivateCachesAreSeparate)
{
    auto* mine = new KTSpriteFrameCache();
    ASSERT_TRUE(mine->init());
    mine->addSpriteFramesWithFile(dataFile("sheet-format3.plist").c_str());
    EXPECT_NE(nullptr, mine->spriteFrameByName("blue"));
    // Filling the private cache must not show up in the shared one.
    EXPECT_EQ(nullptr, cache->spriteFrameByName("blue"));
    mine->release();
}

} // namespace
} // namespace test
} // namespace kite
