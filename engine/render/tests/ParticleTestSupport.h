#ifndef KITE_RENDER_TESTS_PARTICLETESTSUPPORT_H
#define KITE_RENDER_TESTS_PARTICLETESTSUPPORT_H

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTParticleSystem.h"

namespace kite {
namespace particletest {

// One draw of rand() as the particle systems map it, for replaying their births.
inline float replayDraw()
{
    return 2.0f * (static_cast<float>(rand()) / 2147483648.0f) - 1.0f;
}

// How many rand() draws `action` made, found by replaying the sequence from `seed`.
template <class Action>
int drawsMadeBy(unsigned int seed, Action action)
{
    srand(seed);
    action();
    const int next = rand();
    srand(seed);
    for (int count = 0; count < 1000; ++count) {
        if (rand() == next) {
            return count;
        }
    }
    return -1;
}

// A property list of one dictionary; each entry is a key and its value element, such as
// "<real>2.5</real>".
inline std::string plistText(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& entry : entries) {
        text += "  <key>" + entry.first + "</key>" + entry.second + "\n";
    }
    return text + "</dict>\n</plist>\n";
}

inline std::vector<unsigned char> gzipBytes(const std::vector<unsigned char>& data)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string base64Text(const std::vector<unsigned char>& data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < data.size(); i += 3) {
        const unsigned int b0 = data[i];
        const unsigned int b1 = i + 1 < data.size() ? data[i + 1] : 0;
        const unsigned int b2 = i + 2 < data.size() ? data[i + 2] : 0;
        const unsigned int triple = (b0 << 16) | (b1 << 8) | b2;
        text += alphabet[(triple >> 18) & 63];
        text += alphabet[(triple >> 12) & 63];
        text += i + 1 < data.size() ? alphabet[(triple >> 6) & 63] : '=';
        text += i + 2 < data.size() ? alphabet[triple & 63] : '=';
    }
    return text;
}

// A folder of its own for every test, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // Other tests may have pointed the temporary folder at one they removed since.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::temp_directory_path(), ignored);
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-particles-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        }
        path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

    std::filesystem::path path;
};

// A system that notes what it hands to the renderer hooks.
class RecordingParticleSystem : public KTParticleSystem {
public:
    struct Quad {
        sKTParticle particle;
        KTPoint position;
    };

    static RecordingParticleSystem* create(unsigned int total)
    {
        auto* system = new RecordingParticleSystem();
        system->initWithTotalParticles(total);
        system->autorelease();
        return system;
    }

    void updateQuadWithParticle(sKTParticle* particle, const KTPoint& position) override
    {
        quads.push_back({*particle, position});
    }
    void postStep() override { ++postSteps; }

    // A gravity-mode system with no spread anywhere.
    void configurePlain(float particleLife, float rate)
    {
        setLife(particleLife);
        setEmissionRate(rate);
        setDuration(kKTParticleDurationInfinity);
        setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
        setStartColorVar({0.0f, 0.0f, 0.0f, 0.0f});
        setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
        setEndColorVar({0.0f, 0.0f, 0.0f, 0.0f});
        setStartSize(4.0f);
        setEndSize(kKTParticleStartSizeEqualToEndSize);
    }

    std::vector<Quad> quads;
    int postSteps = 0;
};

// Each test runs inside its own autorelease pool; whatever the systems scheduled is removed.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { KTPoolManager::sharedPoolManager()->push(); }
    void TearDown() override
    {
        KTDirector::sharedDirector()->getScheduler()->unscheduleAll();
        KTPoolManager::sharedPoolManager()->pop();
    }
};

} // namespace particletest
} // namespace kite

#endif
