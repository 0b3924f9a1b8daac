/*
 * Saves small raw pixel buffers through GallerySaver and loads the written file again with the
 * engine's own image class, so the checks cover the real file and not just the return value. A
 * second test passes buffers that don't fit the stated size or depth and expects a refusal. The
 * fixture gives each test its own writable folder.
 */
#include "framework/platform/GallerySaver.h"
#include "framework/platform/tests/TemporaryWritableFolder.h"

#include "engine/render/KTImage.h"

#include <vector>

namespace qvinternal {
namespace {

using GallerySaverTest = qvtest::TemporaryWritableFolderTest;

TEST_F(GallerySaverTest, PixelsAreWrittenAsAnOpaquePngInsideTheGallery)
{
    // Two pixels of 32 bits: the alpha byte is dropped.
    const unsigned char rgba[] = {255, 0, 0, 128, 0, 0, 255, 0};
    std::string path;
    ASSERT_TRUE(GallerySaver::saveRawPixels(rgba, sizeof(rgba), 2, 1, 32, "../../shot one", &path));
    // Slashes and the space turn into underscores and the leading dots are dropped, so "../../shot
    // one" becomes "_.._shot_one" and can't climb out of the gallery.
    EXPECT_EQ(path, GallerySaver::galleryPath() + "_.._shot_one.png");

    kite::KTImage* image = new kite::KTImage();
    ASSERT_TRUE(image->initWithImageFile(path.c_str()));
    ASSERT_EQ(image->getWidth(), 2);
    const unsigned char* pixels = image->getData();
    // The loaded image has four bytes per pixel: 0 is the first pixel's red, 6 the second one's
    // blue, and 3 and 7 are the alphas, 255 although 128 and 0 went in.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[6], 255);
    EXPECT_EQ(pixels[7], 255);
    image->release();

    const unsigned char rgb[] = {1, 2, 3};
    ASSERT_TRUE(GallerySaver::saveRawPixels(rgb, sizeof(rgb), 1, 1, 24, "", &path));
    // An empty name gets a generated one; rfind from position 0 can match only at the very start.
    EXPECT_EQ(path.rfind(GallerySaver::galleryPath() + "image-", 0), 0u);
}

TEST_F(GallerySaverTest, MismatchedBuffersAreRefused)
{
    const unsigned char rgb[] = {1, 2, 3};
    std::string path;
    // Two pixels of 24 bits need 6 bytes, but the buffer has 3.
    EXPECT_FALSE(GallerySaver::saveRawPixels(rgb, sizeof(rgb), 2, 1, 24, "a", &path));
    EXPECT_FALSE(GallerySaver::saveRawPixels(rgb, sizeof(rgb), 1, 1, 16, "a", &path));
    EXPECT_FALSE(GallerySaver::saveRawPixels(nullptr, 0, 0, 0, 32, "a", &path));
    // A refusal leaves the caller's path as it was.
    EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace qvinternal
