/*
 * Builds a GL program from two shader sources and stands between callers and glUniform. Setup has
 * a fixed order: an init method compiles and attaches the stages, addAttribute binds indices,
 * link() makes the executable and updateUniforms() looks up the built-in locations. After that a
 * setter asks updateUniformLocation whether its bytes are new, and only then are queued sprites
 * flushed, the value recorded and GL called. The same record feeds a hash that stands for the
 * uniforms a draw reads. Setters write to the program GL has current, so use() must come before
 * them.
 */
#include "engine/render/KTGLProgram.h"

#include "engine/base/KTScreenDamage.h"
#include "engine/base/KTString.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/ktGLStateCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kite {

// The names from here to KT_Random01 must match the declarations in kBuiltinDeclarations, or the
// lookup in updateUniforms() finds nothing.
const char* const kKTUniformPMatrix_s = "KT_PMatrix";
const char* const kKTUniformMVMatrix_s = "KT_MVMatrix";
const char* const kKTUniformMVPMatrix_s = "KT_MVPMatrix";
const char* const kKTUniformTime_s = "KT_Time";
const char* const kKTUniformSinTime_s = "KT_SinTime";
const char* const kKTUniformCosTime_s = "KT_CosTime";
const char* const kKTUniformRandom01_s = "KT_Random01";
// Not declared by the common prefix, so a shader that samples a texture declares it itself.
const char* const kKTUniformSampler_s = "KT_Texture0";
// Has no slot in the location table; its location has to be asked for with
// getUniformLocationForName.
const char* const kKTUniformAlphaTestValue = "KT_alpha_value";

const char* const kKTAttributeNameColor = "a_color";
const char* const kKTAttributeNamePosition = "a_position";
const char* const kKTAttributeNameTexCoord = "a_texCoord";

const char* const kKTShader_PositionTextureColor = "ShaderPositionTextureColor";
const char* const kKTShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
const char* const kKTShader_PositionColor = "ShaderPositionColor";
const char* const kKTShader_PositionTexture = "ShaderPositionTexture";
const char* const kKTShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
const char* const kKTShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
const char* const kKTShader_Position_uColor = "ShaderPosition_uColor";
const char* const kKTShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";
const char* const kKTShader_ControlSwitch = "Shader_ControlSwitch";

namespace {

const char* const kVertexPrecision = "precision highp float;\n";
// GLSL ES gives fragment shaders no default float precision, so this has to stand before the float
// uniforms of the common prefix.
const char* const kFragmentPrecision = "precision mediump float;\n";
const char* const kBuiltinDeclarations =
    "uniform mat4 KT_PMatrix;\n"
    "uniform mat4 KT_MVMatrix;\n"
    "uniform mat4 KT_MVPMatrix;\n"
    "uniform vec4 KT_Time;\n"
    "uniform vec4 KT_SinTime;\n"
    "uniform vec4 KT_CosTime;\n"
    "uniform vec4 KT_Random01;\n"
    "//KT INCLUDES END\n\n";

KTGLProgram::TimeSource s_timeSource = nullptr;
// Not owned. The destructor clears it, so it does not outlive the program it points to.
KTGLProgram* s_inUse = nullptr;

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

}  // namespace

KTGLProgram::KTGLProgram() = default;

KTGLProgram::~KTGLProgram()
{
    if (s_inUse == this) {
        s_inUse = nullptr;
    }
    // The name is 0 after reset(), so a program from a lost context deletes nothing in the new
    // one.
    if (program_ != 0) {
        ktGLDeleteProgram(program_);
    }
}

void KTGLProgram::setTimeSource(TimeSource source)
{
    s_timeSource = source;
}

bool KTGLProgram::initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource)
{
    // When a stage fails below, the program name stays in place and the destructor deletes it.
    program_ = glCreateProgram();
    vertShader_ = 0;
    fragShader_ = 0;
    if (vertexSource != nullptr && !compileShader(&vertShader_, GL_VERTEX_SHADER, vertexSource)) {
        logError("kite: ERROR: Failed to compile vertex shader");
        return false;
    }
    if (fragmentSource != nullptr && !compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentSource)) {
        logError("kite: ERROR: Failed to compile fragment shader");
        return false;
    }
    if (vertShader_ != 0) {
        glAttachShader(program_, vertShader_);
    }
    if (fragShader_ != 0) {
        glAttachShader(program_, fragShader_);
    }
    // A new GL program starts with its own uniform values, so records of earlier ones would hold
    // back calls that are needed.
    uniformValues_.clear();
    return true;
}

bool KTGLProgram::initWithVertexShaderFilename(const char* vertexFile, const char* fragmentFile)
{
    KTFileUtils* fileUtils = KTFileUtils::sharedFileUtils();
    KTString* vertexSource = KTString::createWithContentsOfFile(fileUtils->fullPathForFilename(vertexFile).c_str());
    KTString* fragmentSource =
        KTString::createWithContentsOfFile(fileUtils->fullPathForFilename(fragmentFile).c_str());
    // A missing file would otherwise silently skip its stage.
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        logError(std::string("kite: ERROR: Failed to read shader files ") + vertexFile + ", " + fragmentFile);
        return false;
    }
    return initWithVertexShaderByteArray(vertexSource->getCString(), fragmentSource->getCString());
}

bool KTGLProgram::compileShader(GLuint* shader, GLenum type, const char* source)
{
    if (source == nullptr) {
        return false;
    }
    const GLchar* sources[] = {type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
                               kBuiltinDeclarations, source};
    *shader = glCreateShader(type);
    // GL joins the three strings in order: precision, built-in declarations, then the caller's
    // source. Line numbers in the shader log therefore count the prefix lines too.
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // The log functions read vertShader_ and fragShader_, which works because `shader` points to
    // one of these members and has just been set. The log must be fetched before the failed shader
    // is deleted.
    const char* log = type == GL_VERTEX_SHADER ? vertexShaderLog() : fragmentShaderLog();
    if (status != GL_TRUE) {
        GLint length = 0;
        // The length counts the terminating null, and the text is the joined source with its
        // prefix. Cutting at strlen drops that null, which would otherwise sit in the middle of
        // the message.
        glGetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &length);
        std::string fullSource(length > 0 ? length : 0, '\0');
        if (length > 0) {
            glGetShaderSource(*shader, length, nullptr, &fullSource[0]);
            fullSource.resize(strlen(fullSource.c_str()));
        }
        logError(std::string("kite: ERROR: On compiling shader:\n") + fullSource + "\n\nShader Log:\n" +
                 (log != nullptr ? log : ""));
        // A broken stage fails this program only; the caller reports it.
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

void KTGLProgram::addAttribute(const char* attributeName, GLuint index)
{
    // GL applies the binding at the next link, so this comes after an init method has made the
    // program and before link().
    glBindAttribLocation(program_, index, attributeName);
}

bool KTGLProgram::link()
{
    glLinkProgram(program_);
    // The linked program keeps its executable, so the shader objects are no longer needed; GL
    // holds an attached one until it is detached or the program goes. They are given up after a
    // failed link as well.
    if (vertShader_ != 0) {
        glDeleteShader(vertShader_);
    }
    if (fragShader_ != 0) {
        glDeleteShader(fragShader_);
    }
    vertShader_ = 0;
    fragShader_ = 0;
    GLint status = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        const char* log = programLog();
        logError(std::string("kite: ERROR: Failed to link program ") + std::to_string(program_) + ":\n" +
                 (log != nullptr ? log : ""));
        return false;
    }
    return true;
}

void KTGLProgram::updateUniforms()
{
    // Must keep the order of the kKTUniform enum, as the index here is the slot in uniforms_.
    const char* const names[kKTUniform_MAX] = {kKTUniformPMatrix_s,  kKTUniformMVMatrix_s, kKTUniformMVPMatrix_s,
                                               kKTUniformTime_s,     kKTUniformSinTime_s,  kKTUniformCosTime_s,
                                               kKTUniformRandom01_s, kKTUniformSampler_s};
    for (int slot = 0; slot < kKTUniform_MAX; ++slot) {
        // GL returns -1 for a uniform the linked program does not use. The setters ignore negative
        // locations, so callers need not check.
        uniforms_[slot] = glGetUniformLocation(program_, names[slot]);
    }
    usesTime_ = uniforms_[kKTUniformTime] != -1 || uniforms_[kKTUniformSinTime] != -1 ||
                uniforms_[kKTUniformCosTime] != -1;
    // glUniform writes to the current program, so this one is made current before its sampler is
    // pointed at texture unit 0.
    use();
    setUniformLocationWith1i(uniforms_[kKTUniformSampler], 0);
}

GLint KTGLProgram::getUniformLocationForName(const char* name) const
{
    // Asks GL on every call; a caller that sets the uniform often should keep the result.
    return glGetUniformLocation(program_, name);
}

void KTGLProgram::use()
{
    ktGLUseProgram(program_);
    s_inUse = this;
}

KTGLProgram* KTGLProgram::inUse()
{
    // The comparison with the current GL program catches a switch made without use(), and the test
    // for 0 covers a program that was reset.
    return s_inUse != nullptr && s_inUse->program_ != 0 && ktGLCurrentProgram() == static_cast<GLint>(s_inUse->program_)
               ? s_inUse
               : nullptr;
}

// Decides whether a setter has to call GL. A true result has already recorded the value, so the
// caller must send it, or later calls with the same value would be dropped.
bool KTGLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned bytes)
{
    if (location < 0) {
        return false;
    }
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    auto found = uniformValues_.find(location);
    // A value of another size (an array setter with another count) is a change as well.
    if (found != uniformValues_.end() && found->second.size() == bytes &&
        memcmp(found->second.data(), data, bytes) == 0) {
        return false;
    }
    // Queued sprites were drawn under the old value; drawing them may set uniforms of this program.
    KTSpriteRun::flush();
    // Slots the program lacks hold -1 and cannot match, as the location is at least 0 here. The
    // sampler is missing from the list on purpose of the hash: it counts as one of the program's
    // own uniforms.
    const bool builtin = location == uniforms_[kKTUniformPMatrix] || location == uniforms_[kKTUniformMVMatrix] ||
                         location == uniforms_[kKTUniformMVPMatrix] || location == uniforms_[kKTUniformTime] ||
                         location == uniforms_[kKTUniformSinTime] || location == uniforms_[kKTUniformCosTime] ||
                         location == uniforms_[kKTUniformRandom01];
    if (!builtin) {
        // The location goes into the seed so that equal values at two locations give different
        // terms. With equal terms the exclusive or would cancel them: 1.0 at locations 3 and 5 is
        // hashed with seeds 4 and 6.
        const auto seed = static_cast<uint64_t>(location) + 1;
        if (found != uniformValues_.end()) {
            // Exclusive or with the old term removes it: from A^B, changing A to C gives A^B^A^C =
            // B^C, without hashing the other uniforms again.
            ownUniformsHash_ ^= KTScreenDamage::hashBytes(found->second.data(), found->second.size(), seed);
        }
        ownUniformsHash_ ^= KTScreenDamage::hashBytes(begin, bytes, seed);
    }
    // Copies the bytes, so the caller may reuse its array at once.
    uniformValues_[location].assign(begin, begin + bytes);
    return true;
}

uint64_t KTGLProgram::drawnUniformsHash(KTScreenDamage& damage) const
{
    if (usesTime_ || uniforms_[kKTUniformRandom01] != -1) {
        return damage.unique();
    }
    // The program name is mixed in because two programs with equal uniform values can still draw
    // differently.
    return KTScreenDamage::combine(ownUniformsHash_, program_);
}

// As with the other setters, this program must be the current one: GL writes to the current
// program, while the value is recorded as this program's.
void KTGLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        glUniform1i(location, i1);
    }
}

void KTGLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2)
{
    GLint ints[] = {i1, i2};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        glUniform2i(location, i1, i2);
    }
}

void KTGLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3)
{
    GLint ints[] = {i1, i2, i3};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        glUniform3i(location, i1, i2, i3);
    }
}

void KTGLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4)
{
    GLint ints[] = {i1, i2, i3, i4};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        glUniform4i(location, i1, i2, i3, i4);
    }
}

// `numberOfArrays` counts vectors, not ints: 3 vectors of two 4-byte ints compare and record 24
// bytes.
void KTGLProgram::setUniformLocationWith2iv(GLint location, GLint* ints, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(GLint) * 2 * numberOfArrays)) {
        glUniform2iv(location, static_cast<GLsizei>(numberOfArrays), ints);
    }
}

void KTGLProgram::setUniformLocationWith3iv(GLint location, GLint* ints, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(GLint) * 3 * numberOfArrays)) {
        glUniform3iv(location, static_cast<GLsizei>(numberOfArrays), ints);
    }
}

void KTGLProgram::setUniformLocationWith4iv(GLint location, GLint* ints, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, ints, sizeof(GLint) * 4 * numberOfArrays)) {
        glUniform4iv(location, static_cast<GLsizei>(numberOfArrays), ints);
    }
}

// Values are compared as bytes, so 0.0 followed by -0.0 counts as a change and is sent.
void KTGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        glUniform1f(location, f1);
    }
}

void KTGLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    GLfloat floats[] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform2f(location, f1, f2);
    }
}

void KTGLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    // Packs the arguments into one block, as the comparison and the record work on contiguous
    // bytes.
    GLfloat floats[] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform3f(location, f1, f2, f3);
    }
}

void KTGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    GLfloat floats[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform4f(location, f1, f2, f3, f4);
    }
}

// The array must hold 2 * `numberOfArrays` floats, since that many are read for the comparison
// even when nothing is sent.
void KTGLProgram::setUniformLocationWith2fv(GLint location, GLfloat* floats, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * numberOfArrays)) {
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void KTGLProgram::setUniformLocationWith3fv(GLint location, GLfloat* floats, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * numberOfArrays)) {
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void KTGLProgram::setUniformLocationWith4fv(GLint location, GLfloat* floats, unsigned numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays)) {
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

// One matrix is 16 floats, 64 bytes. They go to GL untransposed, in column-major order; OpenGL ES
// 2 accepts only GL_FALSE here.
void KTGLProgram::setUniformLocationWithMatrix4fv(GLint location, GLfloat* matrices, unsigned numberOfMatrices)
{
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * numberOfMatrices)) {
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrices);
    }
}

void KTGLProgram::setUniformsForBuiltins()
{
    kmMat4 projection;
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    setUniformsForBuiltins(projection, modelView);
}

void KTGLProgram::setUniformsForBuiltins(const kmMat4& projection, const kmMat4& modelView)
{
    // Copies, because the matrix setter takes a non-const pointer.
    kmMat4 p = projection;
    kmMat4 mv = modelView;
    kmMat4 modelViewProjection;
    // Projection times model-view, so a vertex goes through the model-view first.
    kmMat4Multiply(&modelViewProjection, &p, &mv);
    setUniformLocationWithMatrix4fv(uniforms_[kKTUniformPMatrix], p.mat, 1);
    setUniformLocationWithMatrix4fv(uniforms_[kKTUniformMVMatrix], mv.mat, 1);
    setUniformLocationWithMatrix4fv(uniforms_[kKTUniformMVPMatrix], modelViewProjection.mat, 1);

    if (usesTime_) {
        // Without an installed time source the time stays 0.
        float time = static_cast<float>(s_timeSource != nullptr ? s_timeSource() : 0.0);
        // At 2 seconds the vector is 0.2, 2, 4, 8.
        setUniformLocationWith4f(uniforms_[kKTUniformTime], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(uniforms_[kKTUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f, sinf(time));
        setUniformLocationWith4f(uniforms_[kKTUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f, cosf(time));
    }
    if (uniforms_[kKTUniformRandom01] != -1) {
        constexpr float kRandRange = 2147483648.0f;
        // The results run from 0 to 1, and 1 itself can occur: where rand() reaches 2147483647,
        // the cast to float rounds it up to 2147483648.
        float x = static_cast<float>(rand()) / kRandRange;
        float y = static_cast<float>(rand()) / kRandRange;
        float z = static_cast<float>(rand()) / kRandRange;
        float w = static_cast<float>(rand()) / kRandRange;
        setUniformLocationWith4f(uniforms_[kKTUniformRandom01], x, y, z, w);
    }
}

// The program can be built again from the init step on. Emptying the records matters then, since
// the new GL program has received none of the old values and each first value must be sent.
void KTGLProgram::reset()
{
    program_ = 0;
    vertShader_ = 0;
    fragShader_ = 0;
    for (GLint& location : uniforms_) {
        location = 0;
    }
    uniformValues_.clear();
    ownUniformsHash_ = 0;
}

// Shaders and programs share this code through the two function pointers. Returns null when there
// is no log, which callers have to check before building a message.
const char* KTGLProgram::logForOpenGLObject(GLuint object, InfoFunction infoFunction, LogFunction logFunction)
{
    GLint length = 0;
    infoFunction(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) {
        return nullptr;
    }
    // The reported length includes the terminating null and `written` does not: a log "bad" gives
    // 4 and 3, and the resize drops the extra character.
    std::string log(length, '\0');
    GLsizei written = 0;
    logFunction(object, length, &written, &log[0]);
    log.resize(written);
    // Points into a KTString, as `log` is gone on return.
    return KTString::create(log)->getCString();
}

// Of use only between compiling and link(). Afterwards the shader name is 0, GL rejects the query,
// the length stays 0 and the result is null.
const char* KTGLProgram::vertexShaderLog()
{
    return logForOpenGLObject(vertShader_, glGetShaderiv, glGetShaderInfoLog);
}

const char* KTGLProgram::fragmentShaderLog()
{
    return logForOpenGLObject(fragShader_, glGetShaderiv, glGetShaderInfoLog);
}

const char* KTGLProgram::programLog()
{
    return logForOpenGLObject(program_, glGetProgramiv, glGetProgramInfoLog);
}

// Both shader names print as 0 once link() has run.
const char* KTGLProgram::description()
{
    return KTString::createWithFormat("<KTGLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                                      reinterpret_cast<size_t>(this), program_, vertShader_, fragShader_)
        ->getCString();
}

}  // namespace kite
