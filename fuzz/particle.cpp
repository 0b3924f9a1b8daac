// Particle-system property lists, with an embedded (gzip, base64) image or the image file
// "fire.png" beside them; the system is built and stepped on an offscreen context.

#include "FuzzSupport.h"

#include "engine/render/KTParticleSystemQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const std::string image = fuzzsupport::writeImage("fire.png", 8, 8);
    (void)image;
    std::string path = fuzzsupport::writeFile("input.plist", data, size);
    kite::KTParticleSystemQuad* system = kite::KTParticleSystemQuad::create(path.c_str());
    if (system) {
        for (int i = 0; i < 4; ++i) {
            system->update(0.25f);
        }
    }
    fuzzsupport::drainPool();
    return 0;
}
