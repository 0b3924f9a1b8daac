// What a frame drawn by its changed rectangles pays for a draw made once more in another
// rectangle, against what it pays to fill a pixel: the figures the screen's record joins its
// rectangles by (KTScreenDamage::kCallPixels and kQuadPixels). In one run, in turn: a draw of one
// quad across kRects rectangles and one of kManyQuads tiny quads spread over them, each made in
// one rectangle and then in all (through the director's frame rectangles, as a frame draws them:
// the question, the scissor, the call), and a blended textured quad of kFillWidth x kFillHeight
// pixels against one of a rectangle's size. Each phase ends with glFinish, so that the
// renderer's work lands in it; the figures are the process's CPU time.
//   calls       the calls the draw made in kRects rectangles
//   call_us     a draw call made once more (one quad)
//   quad_ns     each quad of a draw made once more
//   pixel_ns    a blended textured pixel filled
//   call_pixels, quad_pixels   the first two over the third

#include "engine/bench/BenchStage.h"

#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktGLStateCache.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace kite {
namespace bench {
namespace {

constexpr int kRects = 16;
constexpr int kRectSide = 16;
constexpr int kManyQuads = 256;
constexpr int kFillWidth = 480;
constexpr int kFillHeight = 320;
constexpr int kTextureSide = 32;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A soft disc, premultiplied, as a sprite's texture is.
KTTexture2D* discTexture()
{
    std::vector<unsigned char> pixels(kTextureSide * kTextureSide * 4);
    const float centre = kTextureSide / 2.0f;
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            const float distance = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            const float alpha = std::fmin(std::fmax(centre - distance, 0.0f) / 4.0f, 1.0f);
            unsigned char* p = &pixels[static_cast<size_t>(y * kTextureSide + x) * 4];
            p[0] = p[1] = p[2] = p[3] = static_cast<unsigned char>(alpha * 255.0f);
        }
    }
    auto* texture = new KTTexture2D();
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, kTextureSide, kTextureSide,
                          KTSize(kTextureSide, kTextureSide));
    return texture;
}

ktV3F_C4B_T2F_Quad quadAt(float x, float y, float width, float height)
{
    ktV3F_C4B_T2F_Quad quad{};
    const ktColor4B white{255, 255, 255, 255};
    quad.bl = {{x, y, 0.0f}, white, {0.0f, 1.0f}};
    quad.br = {{x + width, y, 0.0f}, white, {1.0f, 1.0f}};
    quad.tl = {{x, y + height, 0.0f}, white, {0.0f, 0.0f}};
    quad.tr = {{x + width, y + height, 0.0f}, white, {1.0f, 0.0f}};
    return quad;
}

KTTextureAtlas* atlasOf(KTTexture2D* texture, const std::vector<ktV3F_C4B_T2F_Quad>& quads)
{
    auto* atlas = new KTTextureAtlas();
    atlas->initWithTexture(texture, static_cast<unsigned>(quads.size()));
    for (unsigned i = 0; i < quads.size(); ++i) {
        atlas->insertQuad(&quads[i], i);
    }
    return atlas;
}

class DrawCosts {
public:
    DrawCosts()
    {
        texture = discTexture();
        for (int i = 0; i < kRects; ++i) {
            const int x = 16 + i * 3 * kRectSide;
            rects.push_back(KTScreenBox{x, 100, x + kRectSide, 100 + kRectSide});
        }
        // Tiny quads spread over the rectangles, so that a draw of them reaches every one.
        auto spread = [this](int count) {
            std::vector<ktV3F_C4B_T2F_Quad> quads;
            for (int i = 0; i < count; ++i) {
                const KTScreenBox& rect = rects[static_cast<size_t>(i % kRects)];
                quads.push_back(quadAt(static_cast<float>(rect.x0 + (i / kRects) % kRectSide),
                                       static_cast<float>(rect.y0 + 4), 1.0f, 1.0f));
            }
            return quads;
        };
        const KTScreenBox& last = rects.back();
        one = atlasOf(texture, {quadAt(static_cast<float>(rects.front().x0), static_cast<float>(last.y0 + 4),
                                       static_cast<float>(last.x1 - rects.front().x0), 1.0f)});
        many = atlasOf(texture, spread(kManyQuads));
        large = atlasOf(texture, {quadAt(200.0f, 200.0f, kFillWidth, kFillHeight)});
        small = atlasOf(texture, {quadAt(200.0f, 200.0f, kRectSide, kRectSide)});
        program = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor);
    }

    ~DrawCosts()
    {
        for (KTTextureAtlas* atlas : {one, many, large, small}) {
            atlas->release();
        }
        texture->release();
    }

    // The CPU seconds of drawing `atlas` in the first `count` of the rectangles (all of the
    // screen when 0), drawn so once before: a change of state from the phase before is not
    // counted.
    double draw(KTTextureAtlas* atlas, int count)
    {
        drawOnce(atlas, count);
        const unsigned long callsBefore = ktGLDrawCalls();
        const double seconds = drawOnce(atlas, count);
        lastCalls = ktGLDrawCalls() - callsBefore;
        return seconds;
    }

    double drawOnce(KTTextureAtlas* atlas, int count)
    {
        KTScreenDamage& damage = KTDirector::sharedDirector()->getScreenDamage();
        const std::vector<KTScreenBox> drawn(rects.begin(), rects.begin() + count);
        const double before = processCpuSeconds();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLPushMatrix();
        kmGLLoadIdentity();
        if (count > 0) {
            damage.setFrameRects(&drawn);
            const KTScreenBox& frame = *damage.getFrameBox();
            glEnable(GL_SCISSOR_TEST);
            glScissor(frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0);
        }
        program->use();
        program->setUniformsForBuiltins();
        ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        atlas->drawQuads();
        if (count > 0) {
            damage.setFrameRects(nullptr);
            glDisable(GL_SCISSOR_TEST);
        }
        kmGLPopMatrix();
        glFinish();
        return processCpuSeconds() - before;
    }

    KTTexture2D* texture = nullptr;
    std::vector<KTScreenBox> rects;
    KTTextureAtlas* one = nullptr;
    KTTextureAtlas* many = nullptr;
    KTTextureAtlas* large = nullptr;
    KTTextureAtlas* small = nullptr;
    KTGLProgram* program = nullptr;
    // The GL draw calls of the last draw timed.
    unsigned long lastCalls = 0;
};

void BM_DrawRepeatAgainstFill(benchmark::State& state)
{
    BenchStage* stage = stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    // The screen's record places draws by the viewport of the frame it last listed.
    KTDirector* director = KTDirector::sharedDirector();
    const bool changesOnly = director->drawsChangesOnly();
    director->setDrawsChangesOnly(true);
    stage->show(KTScene::create());
    director->setDrawsChangesOnly(changesOnly);
    DrawCosts costs;
    unsigned long repeats = 0;
    double oneOnce = 0.0;
    double oneRepeated = 0.0;
    double manyOnce = 0.0;
    double manyRepeated = 0.0;
    double largeFill = 0.0;
    double smallFill = 0.0;
    for (auto _ : state) {
        oneOnce += costs.draw(costs.one, 1);
        oneRepeated += costs.draw(costs.one, kRects);
        manyOnce += costs.draw(costs.many, 1);
        manyRepeated += costs.draw(costs.many, kRects);
        repeats += costs.lastCalls;
        largeFill += costs.draw(costs.large, 0);
        smallFill += costs.draw(costs.small, 0);
    }
    const auto frames = static_cast<double>(state.iterations());
    const double call = (oneRepeated - oneOnce) / frames / (kRects - 1);
    const double drawOfMany = (manyRepeated - manyOnce) / frames / (kRects - 1);
    const double quad = (drawOfMany - call) / (kManyQuads - 1);
    const double pixel = (largeFill - smallFill) / frames / (kFillWidth * kFillHeight - kRectSide * kRectSide);
    // The calls the repeated draw made, which are kRects.
    state.counters["calls"] = static_cast<double>(repeats) / frames;
    state.counters["call_us"] = call * 1e6;
    state.counters["quad_ns"] = quad * 1e9;
    state.counters["pixel_ns"] = pixel * 1e9;
    state.counters["call_pixels"] = pixel > 0.0 ? call / pixel : 0.0;
    state.counters["quad_pixels"] = pixel > 0.0 ? quad / pixel : 0.0;
}
BENCHMARK(BM_DrawRepeatAgainstFill)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace
} // namespace bench
} // namespace kite
