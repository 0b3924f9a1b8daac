/*
 * Tests the quad-based particle system against a real GL context, from the vertices of a single
 * quad up to pixels read back from a drawn frame. The early tests call updateQuadWithParticle
 * directly or read the quad, index and buffer storage, so they need no drawing. The
 * embedded-texture tests load property lists from a temporary folder and look the result up in the
 * shared texture cache. That cache outlives a single system, so two of those tests remove their
 * texture again when done.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/KTDictionary.h"
#include "engine/render/KTParticleSystemQuad.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktParticleDot.h"
#include "engine/render/tests/ParticleGLSupport.h"
#include "engine/render/tests/ParticleTestSupport.h"

namespace kite {
namespace particletest {
namespace {

// Fields not set here are zero, including the position. The tests pass the drawn position to
// updateQuadWithParticle separately, so the one inside the particle does not matter to them.
sKTParticle particleAt(float size, float rotation, ktColor4F color)
{
    sKTParticle particle = {};
    particle.size = size;
    particle.rotation = rotation;
    particle.color = color;
    return particle;
}

// The tolerance absorbs rounding from the sine and cosine of the rotation. z must be exactly 0,
// since the quads lie flat in the node's plane.
void expectVertex(const ktV3F_C4B_T2F& vertex, float x, float y)
{
    EXPECT_NEAR(x, vertex.vertices.x, 1e-3f);
    EXPECT_NEAR(y, vertex.vertices.y, 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, vertex.vertices.z);
}

using ParticleSystemQuadTest = ParticleGLTest;

TEST_F(ParticleSystemQuadTest, QuadCornersFollowSizeAndClockwiseRotation)
{
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(nullptr, system);
    sKTParticle upright = particleAt(10.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    // No particle has been emitted, so both calls in this test write to quad 0. Size is the full
    // edge length: 10 puts the corners 5 away from (100, 50), which gives 95 to 105 across and 45
    // to 55 up.
    system->updateQuadWithParticle(&upright, KTPoint(100.0f, 50.0f));
    const ktV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    expectVertex(quad.bl, 95.0f, 45.0f);
    expectVertex(quad.br, 105.0f, 45.0f);
    expectVertex(quad.tl, 95.0f, 55.0f);
    expectVertex(quad.tr, 105.0f, 55.0f);

    sKTParticle turned = particleAt(10.0f, 90.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    system->updateQuadWithParticle(&turned, KTPoint(100.0f, 50.0f));
    // A quarter turn clockwise: each corner takes the place of the one before it.
    expectVertex(quad.tl, 105.0f, 55.0f);
    expectVertex(quad.tr, 105.0f, 45.0f);
    expectVertex(quad.br, 95.0f, 45.0f);
    expectVertex(quad.bl, 95.0f, 55.0f);
}

// Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and is stored as 127. With
// opacityModifyRGB on, the colour is first multiplied by alpha, so green becomes 0.5 * 0.5 * 255 =
// 63.75, stored as 63. Alpha itself is 127 either way.
TEST_F(ParticleSystemQuadTest, ColoursBecomeBytes)
{
    struct Case {
        ktColor4F color;
        bool opacityModifyRGB;
        ktColor4B expected;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 0.5f}, true, {127, 63, 0, 127}},
        {{1.0f, 0.5f, 0.0f, 0.5f}, false, {255, 127, 0, 127}},
        // A fade that overshoots stays in range instead of wrapping.
        {{-0.1f, 1.2f, 0.5f, 1.0f}, false, {0, 255, 127, 255}},
    };
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(1);
    for (const Case& c : cases) {
        system->setOpacityModifyRGB(c.opacityModifyRGB);
        sKTParticle particle = particleAt(2.0f, 0.0f, c.color);
        system->updateQuadWithParticle(&particle, KTPoint(0.0f, 0.0f));
        const ktV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        // A particle has one colour, so the four corners must carry the same bytes. A corner left
        // out would show as a gradient across the quad.
        for (const ktV3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            EXPECT_EQ(c.expected.r, vertex->colors.r);
            EXPECT_EQ(c.expected.g, vertex->colors.g);
            EXPECT_EQ(c.expected.b, vertex->colors.b);
            EXPECT_EQ(c.expected.a, vertex->colors.a);
        }
    }
}

// Asks GL how many bytes the buffer really holds, rather than trusting the system's own
// bookkeeping. The target is unbound again so that later GL calls do not work on this buffer by
// accident.
GLint bufferSize(GLenum target, GLuint buffer)
{
    GLint size = 0;
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

TEST_F(ParticleSystemQuadTest, IndicesAndBuffersCoverEverySlot)
{
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(3);
    // A quad owns four vertices, so quad i starts at 4 * i. Its two triangles are base + 0, 1, 2
    // and base + 3, 2, 1, sharing the edge between vertices 1 and 2. For quad 2 the base is 8,
    // giving 8, 9, 10, 11, 10, 9.
    const uint16_t expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(expected[i], system->getIndices()[i]) << i;
    }
    ASSERT_NE(0u, system->getBuffersVBO()[0]);
    ASSERT_NE(0u, system->getBuffersVBO()[1]);
    // One quad takes 96 bytes: four vertices of 24, made of 12 for the position, 4 for the colour
    // and 8 for the texture coordinates. Its six 16-bit indices take 12 bytes.
    EXPECT_EQ(3 * 96, bufferSize(GL_ARRAY_BUFFER, system->getBuffersVBO()[0]));
    EXPECT_EQ(3 * 12, bufferSize(GL_ELEMENT_ARRAY_BUFFER, system->getBuffersVBO()[1]));
    // 16-bit indices reach 65536 vertices, which is 16384 quads of four. One quad more could not
    // be addressed, so creation must fail instead of letting indices wrap.
    EXPECT_EQ(nullptr, KTParticleSystemQuad::createWithTotalParticles(16385));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(ParticleSystemQuadTest, TotalParticlesGrowOrOnlyLowerTheCount)
{
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(4);
    system->setTexture(dotTexture());
    system->setLife(1.0f);
    system->setEmissionRate(100.0f);
    // The interval is 1 / 100 = 0.01 seconds, so 0.05 is enough to emit. The test needs a live
    // particle here to show below that changing the total kills it.
    system->update(0.05f);
    ASSERT_GT(system->getParticleCount(), 0u);

    ktV3F_C4B_T2F_Quad* quads = system->getQuads();
    system->setTotalParticles(2);
    // Lowering the total from 4 to 2 keeps the same storage and only changes the limit. It also
    // restarts the system, which shows in the active flag and in the remaining life of 0 in slot
    // 0.
    EXPECT_EQ(quads, system->getQuads());
    EXPECT_EQ(2u, system->getTotalParticles());
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(0.0f, system->getParticles()[0].timeToLive);

    // Six exceeds the four slots allocated at creation, so quads, indices and GL buffers must all
    // be enlarged. Quads are fetched anew from here on, because a pointer taken before growth may
    // no longer be valid.
    system->setTotalParticles(6);
    EXPECT_EQ(6u, system->getTotalParticles());
    // This is the very last index: quad 5 starts at vertex 20 and its sixth index is base + 1, so
    // 21.
    EXPECT_EQ(21, system->getIndices()[6 * 5 + 5]);
    EXPECT_EQ(6 * 96, bufferSize(GL_ARRAY_BUFFER, system->getBuffersVBO()[0]));
    // The new quads still show the whole texture.
    EXPECT_FLOAT_EQ(1.0f, system->getQuads()[5].br.texCoords.u);
    EXPECT_FLOAT_EQ(1.0f, system->getQuads()[5].br.texCoords.v);
}

TEST_F(ParticleSystemQuadTest, TexturesSetCoordinatesAndBlending)
{
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(2);
    KTTexture2D* dot = dotTexture();
    ASSERT_TRUE(dot->hasPremultipliedAlpha());
    system->setTexture(dot);
    EXPECT_EQ(dot, system->getTexture());
    EXPECT_TRUE(system->getOpacityModifyRGB());
    // The dot's colours are already multiplied by alpha, so the source factor has to be 1
    // (GL_ONE). GL_SRC_ALPHA would apply alpha a second time and darken the edges.
    EXPECT_EQ(1u, system->getBlendFunc().src);
    // The second quad is checked on purpose, to show that the coordinates are written to more than
    // the first one. v runs downwards: 0 at the top corners, 1 at the bottom.
    const ktV3F_C4B_T2F_Quad& quad = system->getQuads()[1];
    EXPECT_FLOAT_EQ(0.0f, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.0f, quad.tl.texCoords.v);
    EXPECT_FLOAT_EQ(1.0f, quad.br.texCoords.u);
    EXPECT_FLOAT_EQ(1.0f, quad.br.texCoords.v);

    // The rectangle is in pixels of the 32 by 32 dot. Its edges at 8 and 24 become 8 / 32 = 0.25
    // and 24 / 32 = 0.75, and the bottom corners get the larger v.
    system->setTextureWithRect(dot, KTRect(8.0f, 8.0f, 16.0f, 16.0f));
    EXPECT_FLOAT_EQ(0.25f, quad.bl.texCoords.u);
    EXPECT_FLOAT_EQ(0.75f, quad.bl.texCoords.v);
    EXPECT_FLOAT_EQ(0.75f, quad.tr.texCoords.u);
    EXPECT_FLOAT_EQ(0.25f, quad.tr.texCoords.v);

    KTParticleSystemQuad* straight = KTParticleSystemQuad::createWithTotalParticles(1);
    straight->setTexture(whiteTexture());
    EXPECT_FALSE(straight->getOpacityModifyRGB());
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), straight->getBlendFunc().src);
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA), straight->getBlendFunc().dst);
    // Turning additive blending off chooses the factors by the texture. With straight alpha the
    // source stays GL_SRC_ALPHA, whereas a premultiplied texture calls for 1.
    straight->setBlendAdditive(false);
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), straight->getBlendFunc().src);
}

class EmbeddedTextureTest : public ParticleGLTest {
protected:
    // The nesting is PNG, then gzip, then base64, so the loader has to undo base64 first and unzip
    // before it decodes the image.
    std::string embeddedDot() const { return "<string>" + base64Text(gzipBytes(ktParticleDotPngData())) + "</string>"; }
};

// The cache key is the list's own directory plus the bare file name of the texture. For
// fx/smoke.plist and images/fire.png the images part is dropped, giving fx/fire.png. No picture
// exists at these paths, so the pixels must come from the embedded data.
TEST_F(EmbeddedTextureTest, AnEmbeddedImageIsCachedUnderTheResolvedName)
{
    TemporaryFolder folder;
    const std::string dir = folder.path.string() + "/";
    struct Case {
        const char* plist;
        const char* textureFileName;
        std::string key;
    };
    const Case cases[] = {
        {"fx/smoke.plist", "images/fire.png", dir + "fx/fire.png"},
        {"images/smoke.plist", "images/fire.png", dir + "images/fire.png"},
        {"smoke.plist", "spark.png", dir + "spark.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        const std::string path = folder.write(
            c.plist, plistText({{"maxParticles", "<integer>4</integer>"},
                                {"textureFileName", std::string("<string>") + c.textureFileName + "</string>"},
                                {"textureImageData", embeddedDot()}}));
        KTParticleSystemQuad* system = KTParticleSystemQuad::create(path.c_str());
        ASSERT_NE(nullptr, system);
        ASSERT_NE(nullptr, system->getTexture());
        EXPECT_EQ(32u, system->getTexture()->getPixelsWide());
        EXPECT_EQ(32u, system->getTexture()->getPixelsHigh());
        EXPECT_EQ(system->getTexture(), KTTextureCache::sharedTextureCache()->textureForKey(c.key.c_str()));
        // Takes the entry out of the process-wide cache so that it does not linger into later
        // tests.
        KTTextureCache::sharedTextureCache()->removeTexture(system->getTexture());
    }
}

// Initialising from a dictionary passes no path, so there is no directory to put in front. The
// texture is then cached under fire.png alone.
TEST_F(EmbeddedTextureTest, WithoutADirectoryTheTextureNameLosesItsOwn)
{
    TemporaryFolder folder;
    const std::string path = folder.write(
        "list.plist", plistText({{"maxParticles", "<integer>4</integer>"},
                                 {"textureFileName", "<string>images/fire.png</string>"},
                                 {"textureImageData", embeddedDot()}}));
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(nullptr, dictionary);
    auto* system = new KTParticleSystemQuad();
    ASSERT_TRUE(system->initWithDictionary(dictionary));
    EXPECT_EQ(system->getTexture(), KTTextureCache::sharedTextureCache()->textureForKey("fire.png"));
    // The removal has to come before the release, since the system supplies the texture pointer.
    // The system was made with new, so this test owns it and must release it itself.
    KTTextureCache::sharedTextureCache()->removeTexture(system->getTexture());
    system->release();
}

TEST_F(EmbeddedTextureTest, AFileBesideTheListWinsAndANamelessImageStaysUncached)
{
    TemporaryFolder folder;
    const std::vector<unsigned char>& png = ktParticleDotPngData();
    const std::string pngPath = folder.write("look/dot.png", std::string(png.begin(), png.end()));
    const std::string withFile = folder.write(
        "look/file.plist", plistText({{"maxParticles", "<integer>4</integer>"},
                                      {"textureFileName", "<string>dot.png</string>"},
                                      {"textureImageData", "<string>&amp;&amp;</string>"}}));
    // The embedded text decodes from its XML entities to two ampersands, which are not base64.
    // Creation can therefore succeed only if the picture file is found first and the embedded data
    // is left alone.
    KTParticleSystemQuad* fromFile = KTParticleSystemQuad::create(withFile.c_str());
    ASSERT_NE(nullptr, fromFile);
    EXPECT_EQ(fromFile->getTexture(), KTTextureCache::sharedTextureCache()->textureForKey(pngPath.c_str()));

    const std::string nameless =
        folder.write("nameless.plist", plistText({{"maxParticles", "<integer>4</integer>"},
                                                  {"textureImageData", embeddedDot()}}));
    // Without a file name there is no key to cache under, so the two loads decode the image
    // separately and end up with different textures. The retain count of 1 confirms that the cache
    // holds no reference of its own.
    KTParticleSystemQuad* first = KTParticleSystemQuad::create(nameless.c_str());
    KTParticleSystemQuad* second = KTParticleSystemQuad::create(nameless.c_str());
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, first->getTexture());
    EXPECT_NE(first->getTexture(), second->getTexture());
    EXPECT_EQ(1u, first->getTexture()->retainCount());
}

TEST_F(ParticleSystemQuadTest, AStandaloneSystemDrawsItsParticles)
{
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(4);
    system->setTexture(whiteTexture());
    system->setLife(10.0f);
    system->setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
    system->setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
    system->setStartSize(40.0f);
    system->setEndSize(kKTParticleStartSizeEqualToEndSize);
    system->setPosition(KTPoint(240.0f, 160.0f));
    system->addParticle();
    // A step of zero length ages nothing, but it is the update that turns the particle into a
    // quad. The particle must be added before it.
    system->update(0.0f);

    beginFrame();
    const unsigned long drawsBefore = g_uNumberOfDraws;
    system->visit();
    EXPECT_EQ(drawsBefore + 1, g_uNumberOfDraws);
    // Size 40 around (240, 160) covers 220 to 260 across and 140 to 180 up. (255, 175) lies 5
    // inside the corner and must be white, while (265, 160) lies 5 outside and keeps the black
    // background.
    EXPECT_TRUE(pixelNear(pixelAt(240.0f, 160.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(255.0f, 175.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(265.0f, 160.0f), {0, 0, 0, 255}));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
} // namespace particletest
} // namespace kite
