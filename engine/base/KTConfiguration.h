#pragma once

#include "engine/base/KTObject.h"

#include <string>

namespace kite {

class KTDictionary;

// The engine's facts and settings: the GL capabilities (probed once the GL view exists), build
// facts, and settings from a configuration file, as values under dotted keys.
class KTConfiguration : public KTObject {
public:
    // Called after a configuration file added settings, so that their readers take them again
    // (the director installs its setDefaultValues).
    using ReloadHandler = void (*)();

    KTConfiguration();
    ~KTConfiguration() override;

    static KTConfiguration* sharedConfiguration();
    static void purgeConfiguration();
    static void setReloadHandler(ReloadHandler handler);

    bool init();
    // Reads the GL facts of the current context into the fields and the table.
    void gatherGPUInfo();
    // The table as text (the engine's pretty printer); nothing is written.
    std::string dumpInfo() const;
    // The name occurs in the extension string; false before the probe.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return maxTextureSize_; }
    int getMaxModelviewStackDepth() const { return maxModelviewStackDepth_; }
    int getMaxTextureUnits() const { return maxTextureUnits_; }
    bool supportsNPOT() const { return supportsNPOT_; }
    bool supportsPVRTC() const { return supportsPVRTC_; }
    bool supportsBGRA8888() const { return supportsBGRA8888_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    bool supportsShareableVAO() const { return supportsShareableVAO_; }
    // glBlitFramebuffer between framebuffers (OpenGL ES 3.0 and later).
    bool supportsFramebufferBlit() const { return supportsFramebufferBlit_; }
    // The major version in an OpenGL ES version string ("OpenGL ES 3.2 Mesa ..." gives 3), or 0.
    static int esMajorVersion(const char* version);

    // Readers: the value when it has the reader's type, else the default.
    const char* getCString(const char* key, const char* defaultValue = nullptr) const;
    bool getBool(const char* key, bool defaultValue = false) const;
    double getNumber(const char* key, double defaultValue = 0.0) const;
    KTObject* getObject(const char* key) const;
    void setObject(const char* key, KTObject* value);

    // Adds the settings of a configuration property list; keys already present keep their values.
    // A malformed file is ignored.
    void loadConfigFile(const char* filename);

private:
    int maxTextureSize_ = 0;
    int maxModelviewStackDepth_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    bool supportsShareableVAO_ = false;
    bool supportsFramebufferBlit_ = false;
    int maxSamplesAllowed_ = 0;
    int maxTextureUnits_ = 0;
    std::string glExtensions_;
    bool hasExtensions_ = false;
    KTDictionary* valueDict_ = nullptr;
};

}  // namespace kite
