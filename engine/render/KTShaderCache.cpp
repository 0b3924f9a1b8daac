/*
 * Keeps the engine's shader programs in a dictionary by key and builds the built-in ones from a
 * table indexed by type. The shared cache is made on first use, and its init() runs the table
 * through loadDefaultShader(), which compiles, binds attributes, links and then looks up uniforms,
 * in that order. After a lost GL context the same program objects are rebuilt in place, so
 * pointers that sprites already hold stay valid.
 */
#include "engine/render/KTShaderCache.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/ktShaders.h"

#include <string>

namespace kite {

namespace {

KTShaderCache* s_sharedShaderCache = nullptr;

struct Attribute {
    const char* name;
    GLuint index;
};

// One row of the table. The sources are held by address and read when a program is built. Rows
// with fewer than three attributes leave the rest of the array empty, so loops must stop at
// attributeCount.
struct BuiltinProgram {
    const char* key;
    const char* const* vertexSource;
    const char* const* fragmentSource;
    Attribute attributes[3];
    int attributeCount;
};

const Attribute kPosition = {"a_position", kKTVertexAttrib_Position};
const Attribute kColor = {"a_color", kKTVertexAttrib_Color};
const Attribute kTexCoord = {"a_texCoord", kKTVertexAttrib_TexCoords};

// By type; the attributes in binding order.
const BuiltinProgram kBuiltinPrograms[kKTShaderType_MAX] = {
    {kKTShader_PositionTextureColor, &ktPositionTextureColor_vert, &ktPositionTextureColor_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kKTShader_PositionTextureColorAlphaTest, &ktPositionTextureColor_vert, &ktPositionTextureColorAlphaTest_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kKTShader_PositionColor, &ktPositionColor_vert, &ktPositionColor_frag, {kPosition, kColor}, 2},
    {kKTShader_PositionTexture, &ktPositionTexture_vert, &ktPositionTexture_frag, {kPosition, kTexCoord}, 2},
    {kKTShader_PositionTexture_uColor, &ktPositionTexture_uColor_vert, &ktPositionTexture_uColor_frag,
     {kPosition, kTexCoord}, 2},
    {kKTShader_PositionTextureA8Color, &ktPositionTextureA8Color_vert, &ktPositionTextureA8Color_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kKTShader_Position_uColor, &ktPosition_uColor_vert, &ktPosition_uColor_frag, {kPosition}, 1},
    {kKTShader_PositionLengthTexureColor, &ktPositionColorLengthTexture_vert, &ktPositionColorLengthTexture_frag,
     {kPosition, kTexCoord, kColor}, 3},
    {kKTShader_ControlSwitch, &ktPositionTextureColor_vert, &ktControlSwitch_frag, {kPosition, kColor, kTexCoord},
     3},
};

}  // namespace

KTShaderCache::KTShaderCache() = default;

KTShaderCache::~KTShaderCache()
{
    if (programs_ != nullptr) {
        programs_->release();
    }
}

// Builds the programs on the first call, so a GL context must be current by then. The result of
// init() is not passed on: a cache with a failed program is still returned.
KTShaderCache* KTShaderCache::sharedShaderCache()
{
    if (s_sharedShaderCache == nullptr) {
        s_sharedShaderCache = new KTShaderCache();
        s_sharedShaderCache->init();
    }
    return s_sharedShaderCache;
}

// Drops the shared reference; the next sharedShaderCache() call builds a new cache with new
// programs.
void KTShaderCache::purgeSharedShaderCache()
{
    if (s_sharedShaderCache != nullptr) {
        s_sharedShaderCache->release();
        s_sharedShaderCache = nullptr;
    }
}

bool KTShaderCache::init()
{
    programs_ = KTDictionary::create();
    // Kept past the autorelease pool; the destructor gives this reference back.
    programs_->retain();
    return loadDefaultShaders();
}

bool KTShaderCache::loadDefaultShaders()
{
    bool allBuilt = true;
    for (int type = 0; type < kKTShaderType_MAX; ++type) {
        KTGLProgram* program = new KTGLProgram();
        // The load stands left of `&&`, so one failure does not stop the later types from being
        // built.
        allBuilt = loadDefaultShader(program, type) && allBuilt;
        programs_->setObject(program, kBuiltinPrograms[type].key);
        // The dictionary now holds the program, so the reference from `new` is given up.
        program->release();
    }
    return allBuilt;
}

void KTShaderCache::reloadDefaultShaders()
{
    // The control-switch program is not rebuilt: only the first eight types come back.
    for (int type = 0; type < kKTShaderType_ControlSwitch; ++type) {
        KTGLProgram* program = programForKey(kBuiltinPrograms[type].key);
        if (program != nullptr) {
            // Drops the state of the lost context before the same object is initialised again.
            program->reset();
            loadDefaultShader(program, type);
        }
    }
}

// The type indexes the table directly, hence the range check. Any failed step leaves the program
// unfinished and returns false.
bool KTShaderCache::loadDefaultShader(KTGLProgram* program, int type)
{
    if (type < 0 || type >= kKTShaderType_MAX) {
        KTLog("Error: %s", "kite: loadDefaultShader:304, error shader type");
        return false;
    }
    const BuiltinProgram& builtin = kBuiltinPrograms[type];
    if (!program->initWithVertexShaderByteArray(*builtin.vertexSource, *builtin.fragmentSource)) {
        KTLog("Error: %s", (std::string("kite: cannot build the program ") + builtin.key).c_str());
        return false;
    }
    // Attribute locations take effect at link time, so they must be bound before link(). The fixed
    // indices are those the sprite's vertex pointers use.
    for (int i = 0; i < builtin.attributeCount; ++i) {
        program->addAttribute(builtin.attributes[i].name, builtin.attributes[i].index);
    }
    if (!program->link()) {
        KTLog("Error: %s", (std::string("kite: cannot build the program ") + builtin.key).c_str());
        return false;
    }
    // Uniform locations exist only in a linked program.
    program->updateUniforms();
    // The programs sprites draw with place vertices by the matrix alone, so sprites can share calls.
    program->setTransformsByMVPOnly(type == kKTShaderType_PositionTextureColor ||
                                    type == kKTShaderType_PositionTextureColorAlphaTest ||
                                    type == kKTShaderType_PositionTextureA8Color);
    return true;
}

KTGLProgram* KTShaderCache::programForKey(const char* key)
{
    // The cast is unchecked; addProgram() and the loader store nothing but programs, and the
    // dictionary must stay that way.
    return static_cast<KTGLProgram*>(programs_->objectForKey(key));
}

void KTShaderCache::addProgram(KTGLProgram* program, const char* key)
{
    programs_->setObject(program, key);
}

}  // namespace kite
