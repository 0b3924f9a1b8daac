#pragma once

#include "engine/base/KTObject.h"

namespace kite {

class KTDictionary;
class KTGLProgram;

// Built-in program types, in the order they are loaded.
enum {
    kKTShaderType_PositionTextureColor,
    kKTShaderType_PositionTextureColorAlphaTest,
    kKTShaderType_PositionColor,
    kKTShaderType_PositionTexture,
    kKTShaderType_PositionTexture_uColor,
    kKTShaderType_PositionTextureA8Color,
    kKTShaderType_Position_uColor,
    kKTShaderType_PositionLengthTexureColor,
    kKTShaderType_ControlSwitch,
    kKTShaderType_MAX
};

// The programs of the engine by key; the nine built-in ones are made when the cache is.
class KTShaderCache : public KTObject {
public:
    KTShaderCache();
    ~KTShaderCache() override;

    static KTShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();

    bool init();
    // Builds the built-in programs; false when one of them failed (it is kept, and logged).
    bool loadDefaultShaders();
    // Builds the programs of the built-in types again after the GL context was lost.
    void reloadDefaultShaders();
    // Initialises, links and looks up the uniforms of a program of a built-in type.
    bool loadDefaultShader(KTGLProgram* program, int type);

    KTGLProgram* programForKey(const char* key);
    void addProgram(KTGLProgram* program, const char* key);

private:
    KTDictionary* programs_ = nullptr;
};

}  // namespace kite
