// Creating 100 labels, as a menu or result screen does on entry: system-font labels rendered
// through the text rasteriser, and bitmap-font labels laid out from a font file.

#include "engine/bench/BenchStage.h"

#include "engine/render/KTImage.h"
#include "engine/text/KTLabelBMFont.h"
#include "engine/text/KTLabelTTF.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kite {
namespace bench {
namespace {

constexpr int kLabels = 100;

const char* const kTexts[] = {"New Game", "Continue", "Settings", "Victory!", "Turn 12", "Units lost: 4",
                              "Cities captured: 7", "Back", "Play again", "Score 10,250"};

// The number at the end makes each text different even though the ten phrases repeat: 12 takes the
// phrase at 12 % 10 = 2 and gives "Settings 12".
std::string labelText(int i)
{
    return std::string(kTexts[i % 10]) + " " + std::to_string(i);
}

// A bitmap font of the printable ASCII characters, 14x20 glyphs in 16x20 cells, written once
// into a temporary folder that goes when the process ends.
class BitmapFontFile {
public:
    static const std::string& path()
    {
        // A function-local static, so the font is written on the first call and the destructor
        // removes the folder at normal process exit. Later calls only return the stored path.
        static BitmapFontFile font;
        return font.fnt;
    }

private:
    // The sheet is 16 columns by 6 rows of cells, 256x120 pixels, with room for 96 cells of which
    // 95 are used.
    static constexpr int kCell = 16;
    static constexpr int kHeight = 20;
    static constexpr int kColumns = 16;
    static constexpr int kRows = 6;

    BitmapFontFile()
    {
        // mkdtemp replaces the X's in place and creates the folder, so it needs a writable string
        // and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-bench-XXXXXX").string();
        folder = mkdtemp(&pattern[0]);
        const int width = kCell * kColumns;
        const int height = kHeight * kRows;
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Ink fills columns 2 to 15 and rows 3 to 16 of a cell, less every third diagonal:
                // pixel (2,3) is set since 5 % 3 is 2, pixel (3,3) is clear since 6 % 3 is 0.
                bool ink = x % kCell >= 2 && y % kHeight >= 3 && y % kHeight < 17 && (x + y) % 3 != 0;
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = p[1] = p[2] = p[3] = ink ? 255 : 0;
            }
        }
        auto* image = new KTImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), KTImage::kFmtRawData, width, height, 8);
        image->saveToFile((folder / "bench.png").string().c_str(), false);
        image->release();

        // The stream is flushed and closed when the constructor returns, so the file is complete
        // before path() hands out its name.
        std::ofstream out(folder / "bench.fnt");
        out << "info face=\"Bench\" size=20 padding=0,0,0,0 spacing=0,0\n"
            << "common lineHeight=" << kHeight << " base=16 scaleW=" << width << " scaleH=" << height << " pages=1\n"
            << "page id=0 file=\"bench.png\"\n"
            << "chars count=95\n";
        // Codes 32 to 126 fill the cells row by row: 'A' (65) is cell 33, at x 16 and y 40. The
        // advance of 14 is less than the cell's 16, so neighbours overlap by the two empty columns
        // at each cell's left.
        for (int c = 32; c < 127; ++c) {
            int cell = c - 32;
            out << "char id=" << c << " x=" << (cell % kColumns) * kCell << " y=" << (cell / kColumns) * kHeight
                << " width=" << kCell << " height=" << kHeight << " xoffset=0 yoffset=0 xadvance=14 page=0\n";
        }
        fnt = (folder / "bench.fnt").string();
    }

    ~BitmapFontFile()
    {
        // With an error code remove_all reports a file system failure there instead of throwing,
        // which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string fnt;
};

// Times makeLabel over the same 100 texts in each iteration; makeLabel takes a string and returns
// the new label.
template <class MakeLabel>
void labelCreation(benchmark::State& state, MakeLabel makeLabel)
{
    if (stageOrSkip(state) == nullptr) {
        return;
    }
    // The texts are built ahead of the loop so that string formatting is not timed.
    std::vector<std::string> texts;
    for (int i = 0; i < kLabels; ++i) {
        texts.push_back(labelText(i));
    }
    // The first label loads the font; that is not what is measured.
    makeLabel(texts[0]);
    BenchStage::drainPool();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(makeLabel(text));
        }
        // The pool is drained with the clock stopped, so the time covers making the labels and not
        // the clean-up between iterations.
        state.PauseTiming();
        BenchStage::drainPool();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_SystemFontLabels(benchmark::State& state)
{
    labelCreation(state, [](const std::string& text) { return KTLabelTTF::create(text.c_str(), "Helvetica", 24); });
}

void BM_BitmapFontLabels(benchmark::State& state)
{
    // The untimed first label in labelCreation is also the first call of path(), so writing the
    // font's files stays out of the measurement.
    labelCreation(state, [](const std::string& text) {
        return KTLabelBMFont::create(text.c_str(), BitmapFontFile::path().c_str());
    });
}

BENCHMARK(BM_SystemFontLabels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BitmapFontLabels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace bench
} // namespace kite
