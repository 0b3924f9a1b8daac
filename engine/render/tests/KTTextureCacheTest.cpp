/*
 * Checks the texture cache from loading to removal. Files are written to a temporary folder and
 * loaded either directly or through the loader thread, whose results reach the cache and the
 * call-back only when the director's scheduler is stepped on the main thread. Retain counts are
 * compared throughout, because they show who owns a texture and decide which ones count as unused.
 * The shared cache is purged after each test, so no test starts with another's textures.
 */
#include "engine/render/KTTextureCache.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "engine/render/tests/ImageFixtures.h"
#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kite {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes pngOf(unsigned char red)
{
    // Four opaque pixels of one colour. Only the red value varies, which is enough to give each
    // file its own content.
    PngFixture fixture;
    fixture.width = 2;
    fixture.height = 2;
    fixture.colorType = PNG_COLOR_TYPE_RGBA;
    fixture.pixels = {red, 0, 0, 255, red, 0, 0, 255, red, 0, 0, 255, red, 0, 0, 255};
    return encodePng(fixture);
}

Bytes pvrFile()
{
    // A 52-byte header followed by one 4-byte pixel. The header fields are little-endian, so
    // setting the low byte of each is enough for these small values.
    Bytes file(52, 0);
    file[4] = 1;    // height
    file[8] = 1;    // width
    file[16] = 0x12; // RGBA8888
    file[20] = 4;   // data length
    // Copies the four characters without the string's closing zero.
    memcpy(file.data() + 44, "PVR!", 4);
    // Growing from 52 to 56 bytes fills just the new ones, which are the pixel; the header stays
    // as written.
    file.resize(56, 0x80);
    return file;
}

// Records the textures handed to its call-back.
class Receiver : public KTObject {
public:
    // Stores the pointer without retaining it, so an entry can be followed only as long as the
    // cache or someone else holds the texture.
    void loaded(KTObject* texture) { textures.push_back(static_cast<KTTexture2D*>(texture)); }

    std::vector<KTTexture2D*> textures;
};

class KTTextureCacheTest : public kite::testing::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        KTConfiguration::sharedConfiguration()->gatherGPUInfo();
        // A pool of the test's own catches autoreleased objects, such as snapshots, so that they
        // go at tear-down and not at some later time.
        KTPoolManager::sharedPoolManager()->push();
        cache_ = KTTextureCache::sharedTextureCache();
    }

    void TearDown() override
    {
        // The order matters: the cache lets go of its textures, then the pool frees what was
        // autoreleased, and the base fixture ends last, since deleting a texture needs GL to be
        // still there.
        KTTextureCache::purgeSharedTextureCache();
        KTPoolManager::sharedPoolManager()->pop();
        GLTestFixture::TearDown();
    }

    // One frame's scheduler step, which runs the loader's main-thread call-back.
    static void stepFrame() { KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f); }

    // Runs frames until `done` holds; the loader thread decodes meanwhile.
    template <typename Done>
    static int stepFramesUntil(Done done)
    {
        int frames = 0;
        // The condition is checked before each frame, so no frame runs when it already holds. The
        // limit turns a load that never arrives into a failed check instead of a hang, so callers
        // test the outcome again afterwards.
        for (int guard = 0; guard < 200000 && !done(); ++guard) {
            stepFrame();
            ++frames;
            // Gives the loader thread a chance to run between frames.
            std::this_thread::yield();
        }
        return frames;
    }

    // Has to be fetched again after a purge, which destroys the object it points to.
    KTTextureCache* cache_ = nullptr;
    TemporaryFolder folder_;
};

TEST_F(KTTextureCacheTest, AddImageReusesTheTextureOfAPath)
{
    std::string path = folder_.write("sprite.png", pngOf(200));
    KTTexture2D* first = cache_->addImage(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache_->addImage(path.c_str()), first);
    EXPECT_EQ(cache_->textureForKey(path.c_str()), first);
    // Asking twice adds no reference: the cache is the sole owner, and a caller who wants to keep
    // the texture must retain it.
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_TRUE(first->hasPremultipliedAlpha());
    EXPECT_EQ(cache_->description(), "<KTTextureCache | Number of textures = 1>");

    // Keeps the first texture alive past its removal. Otherwise its memory and GL name could be
    // reused for the second, and the comparisons below would prove nothing.
    first->retain();
    cache_->removeTextureForKey(path.c_str());
    EXPECT_EQ(cache_->textureForKey(path.c_str()), nullptr);
    KTTexture2D* second = cache_->addImage(path.c_str());
    EXPECT_NE(second, first);
    EXPECT_NE(second->getName(), first->getName());
    first->release();
}

TEST_F(KTTextureCacheTest, TexturesAreKeyedByTheirFullPath)
{
    std::string path = folder_.write("relative.png", pngOf(90));
    KTFileUtils* fileUtils = KTFileUtils::sharedFileUtils();
    std::string folder = path.substr(0, path.rfind('/'));
    fileUtils->addSearchPath(folder.c_str());
    KTTexture2D* byName = cache_->addImage("relative.png");
    ASSERT_NE(byName, nullptr);
    // The short name was resolved to the full path before it became the key, so both spellings
    // find one texture.
    EXPECT_EQ(cache_->addImage(path.c_str()), byName);
    EXPECT_EQ(cache_->textureForKey(path.c_str()), byName);
    EXPECT_EQ(cache_->snapshotTextures()->objectForKey(path), byName);
    // Removal resolves the name in the same way, and the entry under the full path goes.
    cache_->removeTextureForKey("relative.png");
    EXPECT_EQ(cache_->textureForKey(path.c_str()), nullptr);
    fileUtils->removeSearchPath(folder.c_str());
    // The search path is gone, but a lookup remembered from before could still find the file, so
    // those entries are cleared too.
    fileUtils->purgeCachedEntries();
    EXPECT_EQ(cache_->addImage("relative.png"), nullptr);
}

TEST_F(KTTextureCacheTest, TheLoaderFollowsTheNameWhereverTheExtensionStands)
{
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
    };
    // The name picks the reader, not the content. PNG data under .dds or .pkm fails because it
    // goes to those readers, while an unknown ending such as .bin still loads as an ordinary
    // image.
    const Case cases[] = {
        {"upper.PNG", pngOf(1), true},
        {"no-extension.bin", pngOf(2), true},
        {"png-inside.png.bak", pngOf(3), true},
        {"plain.pvr", pvrFile(), true},
        {"png-named.pvr.png", pvrFile(), true},
        {"broken.png", Bytes(20, 1), false},
        {"image.dds", pngOf(4), false},
        {"image.pkm", pngOf(5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder_.write(c.name, c.file);
        ::testing::internal::CaptureStdout();
        KTTexture2D* texture = cache_->addImage(path.c_str());
        std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(texture != nullptr, c.loads) << log;
        // For a failed load both sides are null, so this also shows that nothing was stored under
        // the path.
        EXPECT_EQ(cache_->textureForKey(path.c_str()), texture);
    }
    // The PVR reader takes any name carrying ".pvr", as the texture's 1x1 RGBA8888 size shows.
    KTTexture2D* pvr = cache_->textureForKey(folder_.file("png-named.pvr.png").c_str());
    ASSERT_NE(pvr, nullptr);
    // A texture from the PVR reader has no shader program set, and that tells it from one made by
    // another route.
    EXPECT_EQ(pvr->getShaderProgram(), nullptr);
}

TEST_F(KTTextureCacheTest, ContainerFailuresAreLogged)
{
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"bad.pvr", "kite: Couldn't add PVRImage:" + folder_.file("bad.pvr") + "in KTTextureCache"},
        {"bad.pkm", "kite: Couldn't add ETCImage: " + folder_.file("bad.pkm") + " in KTTextureCache"},
        {"bad.dds", "kite: Couldn't add DXTImage: " + folder_.file("bad.dds") + " in KTTextureCache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero bytes form no valid header in any of the three container formats.
        std::string path = folder_.write(c.name, Bytes(200, 0));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(cache_->addImage(path.c_str()), nullptr);
        std::string log = ::testing::internal::GetCapturedStdout();
        // Searches for the line instead of comparing the whole log, because the readers may print
        // messages of their own. The spacing in the expected texts is part of the check.
        EXPECT_NE(log.find("Kite: Error: " + c.message + "\n"), std::string::npos) << log;
    }
}

TEST_F(KTTextureCacheTest, TooLargeImagesAreNotCached)
{
    // One pixel wider than the GPU allows, in one row of one-byte grey pixels. The file itself is
    // a valid PNG, so the failure comes from creating the texture, not from decoding.
    unsigned width = static_cast<unsigned>(KTConfiguration::sharedConfiguration()->getMaxTextureSize()) + 1;
    PngFixture fixture;
    fixture.width = width;
    fixture.colorType = PNG_COLOR_TYPE_GRAY;
    fixture.pixels.assign(width, 9);
    std::string path = folder_.write("wide.png", encodePng(fixture));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cache_->addImage(path.c_str()), nullptr);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Kite: Error: kite: Couldn't create texture for file:" + path + " in KTTextureCache\n"),
              std::string::npos);
    EXPECT_EQ(cache_->textureForKey(path.c_str()), nullptr);
}

TEST_F(KTTextureCacheTest, RemovalKeepsWhatOthersHold)
{
    std::string kept = folder_.write("kept.png", pngOf(10));
    std::string dropped = folder_.write("dropped.png", pngOf(20));
    std::string removed = folder_.write("removed.png", pngOf(30));
    KTTexture2D* held = cache_->addImage(kept.c_str());
    // The kept texture now has two owners, the cache and this test, while the dropped one has just
    // the cache.
    held->retain();
    cache_->addImage(dropped.c_str());
    KTTexture2D* byObject = cache_->addImage(removed.c_str());

    cache_->removeTexture(byObject);
    // A null texture is accepted and changes nothing.
    cache_->removeTexture(nullptr);
    EXPECT_EQ(cache_->textureForKey(removed.c_str()), nullptr);

    KTDictionary* snapshot = cache_->snapshotTextures();
    EXPECT_EQ(snapshot->count(), 2u);
    EXPECT_EQ(snapshot->objectForKey(kept), held);

    // The snapshot holds its textures as well. Unless it is emptied first, the dropped texture
    // would still have a second owner and would not count as unused.
    snapshot->removeAllObjects();
    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->textureForKey(kept.c_str()), held);
    EXPECT_EQ(cache_->textureForKey(dropped.c_str()), nullptr);

    cache_->removeAllTextures();
    EXPECT_EQ(cache_->textureForKey(kept.c_str()), nullptr);
    // What remains is the test's own reference, so the cache gave up exactly one.
    EXPECT_EQ(held->retainCount(), 1u);
    held->release();
    // Also has to cope with a cache that is empty.
    cache_->removeUnusedTextures();
}

TEST_F(KTTextureCacheTest, InMemoryImagesWithAndWithoutAKey)
{
    // 16 bytes are the 2 x 2 pixels at four bytes each.
    Bytes white(16, 0xFF);
    KTImage* image = new KTImage();
    ASSERT_TRUE(image->initWithImageData(white.data(), 16, KTImage::kFmtRawData, 2, 2, 8));
    KTTexture2D* keyed = cache_->addUIImage(image, "kt_2x2_white_image");
    ASSERT_NE(keyed, nullptr);
    // A known key returns the stored texture without making another.
    EXPECT_EQ(cache_->addUIImage(image, "kt_2x2_white_image"), keyed);
    EXPECT_EQ(cache_->textureForKey("kt_2x2_white_image"), keyed);

    ::testing::internal::CaptureStdout();
    // Without a key there is nothing to store the texture under. Each call logs an error, yet
    // still returns a new texture that is neither cached nor autoreleased, so its single reference
    // belongs to the caller, who must release it.
    KTTexture2D* unkeyed = cache_->addUIImage(image, nullptr);
    KTTexture2D* another = cache_->addUIImage(image, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Kite: Error: kite: Couldn't add UIImage in KTTextureCache\n"
                                                        "Kite: Error: kite: Couldn't add UIImage in KTTextureCache\n");
    EXPECT_NE(unkeyed, another);
    EXPECT_EQ(unkeyed->retainCount(), 1u);
    EXPECT_EQ(unkeyed->getAutoreleaseCount(), 0u);
    EXPECT_EQ(cache_->snapshotTextures()->count(), 1u);
    unkeyed->release();
    another->release();
    image->release();
}

TEST_F(KTTextureCacheTest, ReloadDecodesTheFileIntoTheSameTexture)
{
    std::string path = folder_.write("reload.png", pngOf(50));
    KTTexture2D* texture = cache_->addImage(path.c_str());
    ASSERT_NE(texture, nullptr);
    unsigned oldName = texture->getName();
    // Writes other pixels under the same path, so the reload has a changed file to read.
    folder_.write("reload.png", pngOf(60));
    EXPECT_TRUE(cache_->reloadTexture(path.c_str()));
    // The object stays the same, so pointers held elsewhere remain good after a reload even if the
    // GL name behind them changes.
    EXPECT_EQ(cache_->textureForKey(path.c_str()), texture);
    EXPECT_NE(texture->getName(), 0u);
    // GL may hand out the old name again. The old name must therefore be a live texture exactly
    // when it is also the current one; if the names differ, the old texture must have been
    // deleted.
    EXPECT_EQ(glIsTexture(oldName) == GL_TRUE, oldName == texture->getName());

    std::string fresh = folder_.write("fresh.png", pngOf(70));
    // Reloading a path that is not cached yet simply loads it.
    EXPECT_TRUE(cache_->reloadTexture(fresh.c_str()));
    EXPECT_NE(cache_->textureForKey(fresh.c_str()), nullptr);

    // Ten zero bytes are no image, so the reload must report failure even though the path has a
    // cached texture.
    folder_.write("reload.png", Bytes(10, 0));
    EXPECT_FALSE(cache_->reloadTexture(path.c_str()));
    EXPECT_FALSE(cache_->reloadTexture(folder_.file("missing.png").c_str()));
    // Runs while the file behind the cached texture is still broken; the calls just have to get
    // through that.
    cache_->reloadAllTextures();
    cache_->dumpCachedTextureInfo();
}

TEST_F(KTTextureCacheTest, AsyncLoadOfACachedFileCallsBackAtOnce)
{
    std::string path = folder_.write("cached.png", pngOf(80));
    KTTexture2D* texture = cache_->addImage(path.c_str());
    Receiver* receiver = new Receiver();
    cache_->addImageAsync(path.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    // The call-back has run before addImageAsync returns, with no frame stepped.
    ASSERT_EQ(receiver->textures.size(), 1u);
    EXPECT_EQ(receiver->textures[0], texture);
    // No reference to the target is left behind, since nothing is waiting.
    EXPECT_EQ(receiver->retainCount(), 1u);
    // A request may come without a target and call-back.
    cache_->addImageAsync(path.c_str(), nullptr, nullptr);
    receiver->release();
}

TEST_F(KTTextureCacheTest, AsyncLoadsArriveThroughTheFrameLoopOnePerFrame)
{
    Receiver* receiver = new Receiver();
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        // The loader thread knows the upper-case PNG extension too.
        const char* extension = i == 2 ? ".PNG" : ".png";
        paths.push_back(folder_.write("async" + std::to_string(i) + extension, pngOf(static_cast<unsigned char>(i * 40))));
    }
    std::thread::id mainThread = std::this_thread::get_id();
    for (const std::string& path : paths) {
        cache_->addImageAsync(path.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    }
    // Even if the loader has already decoded a file, nothing is delivered before a frame is
    // stepped.
    EXPECT_TRUE(receiver->textures.empty());
    // Each waiting request retains its target: the test's own reference plus three.
    EXPECT_EQ(receiver->retainCount(), 4u);

    // Holds the count seen at the previous check. The condition runs once before every frame, so
    // the difference between two checks is what one frame delivered.
    size_t delivered = 0;
    stepFramesUntil([&]() {
        // Never more than one texture made in a frame.
        EXPECT_LE(receiver->textures.size(), delivered + 1);
        delivered = receiver->textures.size();
        return delivered == paths.size();
    });
    ASSERT_EQ(receiver->textures.size(), paths.size());
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    for (const std::string& path : paths) {
        KTTexture2D* texture = cache_->textureForKey(path.c_str());
        ASSERT_NE(texture, nullptr);
        // Looks the texture up anywhere in the list, so the order of arrival is left open.
        EXPECT_NE(std::find(receiver->textures.begin(), receiver->textures.end(), texture), receiver->textures.end());
    }
    // Every delivery gave back the reference its request had taken.
    EXPECT_EQ(receiver->retainCount(), 1u);
    receiver->release();
}

TEST_F(KTTextureCacheTest, FailedAsyncRequestsLetTheirTargetGo)
{
    Receiver* receiver = new Receiver();
    // The content is a readable PNG, so it is the name that the asynchronous path turns down.
    std::string unsupported = folder_.write("upper.JPG", pngOf(1));
    std::string broken = folder_.write("broken.png", Bytes(30, 3));
    std::string good = folder_.write("good.webp", encodeWebpLossless(1, 1, {1, 2, 3, 255}));
    ::testing::internal::CaptureStdout();
    cache_->addImageAsync(unsupported.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    cache_->addImageAsync(broken.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    cache_->addImageAsync(good.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    // Failed requests never call back, so the number of textures cannot show when all is done. The
    // retain count can: it is back to 1 once every request has let go of the target.
    stepFramesUntil([&]() { return receiver->retainCount() == 1u; });
    // The capture ends only after the wait, because messages may be printed while the requests are
    // being worked on.
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(receiver->retainCount(), 1u);
    ASSERT_EQ(receiver->textures.size(), 1u);
    EXPECT_EQ(cache_->textureForKey(good.c_str()), receiver->textures[0]);
    EXPECT_EQ(cache_->textureForKey(unsupported.c_str()), nullptr);
    EXPECT_NE(log.find("Kite: Error: unsupported format " + unsupported + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Kite: Error: can not load " + broken + "\n"), std::string::npos) << log;
    receiver->release();
}

TEST_F(KTTextureCacheTest, PurgingEndsTheLoaderAndTheNextRequestStartsAnother)
{
    Receiver* receiver = new Receiver();
    std::string first = folder_.write("first.png", pngOf(5));
    cache_->addImageAsync(first.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    stepFramesUntil([&]() { return receiver->textures.size() == 1; });
    KTTextureCache::purgeSharedTextureCache();
    // The purge destroyed the old cache and its loader. This call creates a new cache, which
    // starts empty.
    cache_ = KTTextureCache::sharedTextureCache();
    EXPECT_EQ(cache_->textureForKey(first.c_str()), nullptr);

    std::string second = folder_.write("second.png", pngOf(6));
    cache_->addImageAsync(second.c_str(), receiver, static_cast<SEL_CallFuncO>(&Receiver::loaded));
    // The first entry still counts towards the two, but its texture went with the old cache, so
    // that pointer is not followed again.
    stepFramesUntil([&]() { return receiver->textures.size() == 2; });
    EXPECT_EQ(receiver->textures.size(), 2u);
    EXPECT_EQ(cache_->textureForKey(second.c_str()), receiver->textures[1]);
    receiver->release();
}

} // namespace
} // namespace test
} // namespace kite
