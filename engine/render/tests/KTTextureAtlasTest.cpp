/*
 * Checks the quad array of the texture atlas without drawing, then its drawing and upload. The
 * editing tests mark each quad with a letter, run one operation and read the array back as a
 * string, so the order of quads is visible at a glance. The drawing test uses a texture with a
 * different colour in each quadrant and samples the screen. It also pins down the dirty flag:
 * asking for the quad array marks the atlas for upload, and drawing clears the mark.
 */
#include "engine/render/KTTextureAtlas.h"

#include "engine/render/KTGLProgram.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

// Quads are told apart by a letter kept in the top-left x coordinate.
ktV3F_C4B_T2F_Quad letterQuad(char letter)
{
    // The quad starts zeroed and a letter is never zero ('A' is stored as 65), so a zero
    // coordinate can stand for an empty quad.
    ktV3F_C4B_T2F_Quad quad = {};
    quad.tl.vertices.x = static_cast<float>(letter);
    return quad;
}

std::string letters(KTTextureAtlas* atlas)
{
    std::string text;
    // Reading through getQuads also marks the atlas dirty, which does no harm in tests that don't
    // check uploads.
    const ktV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned i = 0; i < atlas->getTotalQuads(); ++i) {
        text += quads[i].tl.vertices.x == 0.0f ? '.' : static_cast<char>(quads[i].tl.vertices.x);
    }
    return text;
}

class KTTextureAtlasTest : public SpriteDrawingTest {
protected:
    // The capacity must be at least the length of content. The default of 10 leaves four free
    // slots after the six letters used below, enough for the insertions and for an update past the
    // end.
    KTTextureAtlas* atlasWith(const std::string& content, unsigned capacity = 10)
    {
        KTTextureAtlas* atlas = KTTextureAtlas::createWithTexture(quadrantTexture(), capacity);
        for (char letter : content) {
            const ktV3F_C4B_T2F_Quad quad = letterQuad(letter);
            // Writing at the index equal to the current total appends the quad and raises the
            // total by one.
            atlas->updateQuad(&quad, atlas->getTotalQuads());
        }
        return atlas;
    }
};

TEST_F(KTTextureAtlasTest, QuadOperationsKeepTheOrder)
{
    const ktV3F_C4B_T2F_Quad x = letterQuad('X');
    const ktV3F_C4B_T2F_Quad pair[] = {letterQuad('X'), letterQuad('Y')};
    // Target indices are positions in the finished order: moving B from 1 to 4 gives ACDEBF. With
    // three arguments moveQuadsFromIndex takes the start, the amount and the target, so (1, 2, 3)
    // moves BC behind DE. With two it copies the tail from index 4 to 2 and leaves the total
    // alone, hence ABEFEF. Updating index 7 of six quads raises the total to 8, and the skipped
    // slot 6 reads as empty.
    const struct {
        const char* name;
        std::function<void(KTTextureAtlas*)> operation;
        const char* expected;
    } cases[] = {
        {"insert in the middle", [&](KTTextureAtlas* a) { a->insertQuad(&x, 2); }, "ABXCDEF"},
        {"insert at the end", [&](KTTextureAtlas* a) { a->insertQuad(&x, 6); }, "ABCDEFX"},
        {"insert two", [&](KTTextureAtlas* a) { a->insertQuads(pair, 2, 2); }, "ABXYCDEF"},
        {"move one up", [](KTTextureAtlas* a) { a->insertQuadFromIndex(1, 4); }, "ACDEBF"},
        {"move one down", [](KTTextureAtlas* a) { a->insertQuadFromIndex(4, 1); }, "AEBCDF"},
        {"move to itself", [](KTTextureAtlas* a) { a->insertQuadFromIndex(3, 3); }, "ABCDEF"},
        {"move a block of one down", [](KTTextureAtlas* a) { a->moveQuadsFromIndex(4, 1, 1); }, "AEBCDF"},
        {"move a block of two up", [](KTTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 3); }, "ADEBCF"},
        {"remove one", [](KTTextureAtlas* a) { a->removeQuadAtIndex(2); }, "ABDEF"},
        {"remove the last", [](KTTextureAtlas* a) { a->removeQuadAtIndex(5); }, "ABCDE"},
        {"remove two", [](KTTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "ADEF"},
        {"remove the last two", [](KTTextureAtlas* a) { a->removeQuadsAtIndex(4, 2); }, "ABCD"},
        {"update past the end", [&](KTTextureAtlas* a) { a->updateQuad(&x, 7); }, "ABCDEF.X"},
        {"empty two", [](KTTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); }, "A..DEF"},
        {"shift the tail", [](KTTextureAtlas* a) { a->moveQuadsFromIndex(4, 2); }, "ABEFEF"},
        {"grow the total", [](KTTextureAtlas* a) { a->increaseTotalQuadsWith(1); }, "ABCDEF."},
        {"remove all", [](KTTextureAtlas* a) { a->removeAllQuads(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own atlas, so no operation sees what an earlier one left behind.
        KTTextureAtlas* atlas = atlasWith("ABCDEF");
        c.operation(atlas);
        EXPECT_EQ(c.expected, letters(atlas));
    }
}

TEST_F(KTTextureAtlasTest, ResizingKeepsQuadsAndCutsTheTotal)
{
    KTTextureAtlas* atlas = atlasWith("ABCDEF", 6);
    EXPECT_TRUE(atlas->resizeCapacity(40));
    EXPECT_EQ(40u, atlas->getCapacity());
    EXPECT_EQ("ABCDEF", letters(atlas));
    // The slots gained by growing must be zeroed, or the two new quads would show leftover memory
    // instead of dots.
    atlas->increaseTotalQuadsWith(2);
    EXPECT_EQ("ABCDEF..", letters(atlas));
    // Shrinking below the total cuts it from 8 to 3 and keeps the first quads.
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(3u, atlas->getTotalQuads());
    EXPECT_EQ("ABC", letters(atlas));
    // Asking for the present capacity counts as success.
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ("<KTTextureAtlas | totalQuads = 3>", atlas->description());
}

TEST_F(KTTextureAtlasTest, EmptyAtlasInitialisesAndDrawsNothing)
{
    // A capacity of zero is valid: drawing issues no GL draw call, and the atlas can still grow
    // from nothing.
    KTTextureAtlas* atlas = KTTextureAtlas::createWithTexture(quadrantTexture(), 0);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(0u, atlas->getCapacity());
    const unsigned long draws = g_uNumberOfDraws;
    atlas->drawQuads();
    EXPECT_EQ(draws, g_uNumberOfDraws);
    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(2u, atlas->getCapacity());

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, KTTextureAtlas::create(dataFile("missing.png").c_str(), 4));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find("kite: Could not open file: "));
}

// Two quads side by side in points; the right one uses the green quadrant, the left the blue.
ktV3F_C4B_T2F_Quad texturedQuad(float x, float u, float v)
{
    // Texture v grows downwards while y grows upwards, so the bottom corners take v + 0.5. The
    // quad is 10 points square and covers one quadrant of the texture.
    ktV3F_C4B_T2F_Quad quad = {};
    const ktColor4B white = {255, 255, 255, 255};
    quad.bl = {{x, 100.0f, 0.0f}, white, {u, v + 0.5f}};
    quad.br = {{x + 10.0f, 100.0f, 0.0f}, white, {u + 0.5f, v + 0.5f}};
    quad.tl = {{x, 110.0f, 0.0f}, white, {u, v}};
    quad.tr = {{x + 10.0f, 110.0f, 0.0f}, white, {u + 0.5f, v}};
    return quad;
}

TEST_F(KTTextureAtlasTest, DrawsRunsOfQuadsAndUploadsChangesMadeThroughTheQuadArray)
{
    KTTextureAtlas* atlas = KTTextureAtlas::createWithTexture(quadrantTexture(), 4);
    const ktV3F_C4B_T2F_Quad left = texturedQuad(100.0f, 0.0f, 0.5f);
    const ktV3F_C4B_T2F_Quad right = texturedQuad(120.0f, 0.5f, 0.0f);
    atlas->updateQuad(&left, 0);
    atlas->updateQuad(&right, 1);
    // The caller puts the program in use and sets its uniforms before the atlas draws.
    KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor)->use();
    KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor)->setUniformsForBuiltins();
    ktGLBlendFunc(GL_ONE, GL_ZERO);

    const unsigned long draws = g_uNumberOfDraws;
    atlas->drawQuads();
    // Both quads go out in a single draw call.
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);
    EXPECT_FALSE(atlas->isDirty());
    // The sample points are the middles of the quads, 100 to 110 and 120 to 130 across.
    EXPECT_TRUE(colourNear(at(105, 105), kBlue));
    EXPECT_TRUE(colourNear(at(125, 105), kGreen));

    clear();
    // Draws the second quad alone, so the first one's place stays background.
    atlas->drawNumberOfQuads(1, 1);
    EXPECT_TRUE(colourNear(at(105, 105), kBackground));
    EXPECT_TRUE(colourNear(at(125, 105), kGreen));

    // A pointer kept from before is not uploaded until something marks the atlas dirty again.
    ktV3F_C4B_T2F_Quad* kept = atlas->getQuads();
    atlas->drawQuads();
    // Black vertex colours turn the green texels black, the same as the background, so the last
    // check can tell whether the change was uploaded.
    kept[1].tl.colors = kept[1].tr.colors = kept[1].bl.colors = kept[1].br.colors = ktColor4B{0, 0, 0, 255};
    clear();
    atlas->drawQuads();
    EXPECT_TRUE(colourNear(at(125, 105), kGreen));
    // Called only for its side effect of marking the atlas dirty.
    atlas->getQuads();
    clear();
    atlas->drawQuads();
    EXPECT_TRUE(colourNear(at(125, 105), kBackground));
}

} // namespace
} // namespace test
} // namespace kite
