#pragma once

#include "engine/base/KTObject.h"
#include "engine/base/kmMat4.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kite {

class KTScreenDamage;

// Built-in uniforms, in the order of a program's location table.
enum {
    kKTUniformPMatrix,
    kKTUniformMVMatrix,
    kKTUniformMVPMatrix,
    kKTUniformTime,
    kKTUniformSinTime,
    kKTUniformCosTime,
    kKTUniformRandom01,
    kKTUniformSampler,
    kKTUniform_MAX
};

extern const char* const kKTUniformPMatrix_s;
extern const char* const kKTUniformMVMatrix_s;
extern const char* const kKTUniformMVPMatrix_s;
extern const char* const kKTUniformTime_s;
extern const char* const kKTUniformSinTime_s;
extern const char* const kKTUniformCosTime_s;
extern const char* const kKTUniformRandom01_s;
extern const char* const kKTUniformSampler_s;
extern const char* const kKTUniformAlphaTestValue;

extern const char* const kKTAttributeNameColor;
extern const char* const kKTAttributeNamePosition;
extern const char* const kKTAttributeNameTexCoord;

// Keys of the built-in programs in the shader cache.
extern const char* const kKTShader_PositionTextureColor;
extern const char* const kKTShader_PositionTextureColorAlphaTest;
extern const char* const kKTShader_PositionColor;
extern const char* const kKTShader_PositionTexture;
extern const char* const kKTShader_PositionTexture_uColor;
extern const char* const kKTShader_PositionTextureA8Color;
extern const char* const kKTShader_Position_uColor;
extern const char* const kKTShader_PositionLengthTexureColor;
extern const char* const kKTShader_ControlSwitch;

// A GL program: two compiled stages, the engine's attribute indices, the built-in uniforms, and
// the last value sent to each uniform so that unchanged values are not sent again.
class KTGLProgram : public KTObject {
public:
    // Seconds of animation so far, for the time uniforms; installed by the director.
    using TimeSource = double (*)();

    KTGLProgram();
    ~KTGLProgram() override;

    static void setTimeSource(TimeSource source);

    // Compiles and attaches the stages; a null source skips its stage. False (and a log line) when
    // a stage does not compile. Attributes, then link() and updateUniforms() follow.
    bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);
    // The same with the sources read from two files found through the file lookup.
    bool initWithVertexShaderFilename(const char* vertexFile, const char* fragmentFile);
    void addAttribute(const char* attributeName, GLuint index);
    // Links and frees the stages; false (and a log line) when linking fails.
    bool link();
    void updateUniforms();
    GLint getUniformLocationForName(const char* name) const;
    void use();
    // The program last made current by use(), while GL still draws with it; else null.
    static KTGLProgram* inUse();

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
    void setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3);
    void setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
    void setUniformLocationWith2iv(GLint location, GLint* ints, unsigned numberOfArrays);
    void setUniformLocationWith3iv(GLint location, GLint* ints, unsigned numberOfArrays);
    void setUniformLocationWith4iv(GLint location, GLint* ints, unsigned numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, GLfloat* floats, unsigned numberOfArrays);
    void setUniformLocationWith3fv(GLint location, GLfloat* floats, unsigned numberOfArrays);
    void setUniformLocationWith4fv(GLint location, GLfloat* floats, unsigned numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, GLfloat* matrices, unsigned numberOfMatrices);
    // The matrices from the matrix stacks and, where the program has them, time and random values.
    void setUniformsForBuiltins();
    // The same with the given matrices in place of the stacks' tops.
    void setUniformsForBuiltins(const kmMat4& projection, const kmMat4& modelView);
    // True for a program whose vertex shader places a vertex by the model-view-projection matrix
    // alone and that has no per-draw uniforms (time, random): vertices moved by the model-view
    // beforehand then draw the same with the projection alone, so sprites can share a draw call.
    bool transformsByMVPOnly() const
    {
        return transformsByMVPOnly_ && !usesTime_ && uniforms_[kKTUniformRandom01] == -1;
    }
    void setTransformsByMVPOnly(bool value) { transformsByMVPOnly_ = value; }

    // Forgets the GL names and uniforms without deleting anything (the context was lost).
    void reset();

    const char* vertexShaderLog();
    const char* fragmentShaderLog();
    const char* programLog();
    const char* description();

    GLuint getProgram() const { return program_; }
    GLint getBuiltinUniformLocation(int slot) const { return uniforms_[slot]; }

    // True when `bytes` bytes at `data` differ from what the location last received (and keeps them).
    bool updateUniformLocation(GLint location, const GLvoid* data, unsigned bytes);

    // A hash of what a draw with this program reads from its uniforms besides the matrices: the
    // values of its own uniforms, and a new value of `damage` each call when it reads time or
    // random values.
    uint64_t drawnUniformsHash(KTScreenDamage& damage) const;

private:
    using InfoFunction = void (*)(GLuint, GLenum, GLint*);
    using LogFunction = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

    bool compileShader(GLuint* shader, GLenum type, const char* source);
    const char* logForOpenGLObject(GLuint object, InfoFunction infoFunction, LogFunction logFunction);

    GLuint program_ = 0;
    GLuint vertShader_ = 0;
    GLuint fragShader_ = 0;
    GLint uniforms_[kKTUniform_MAX] = {};
    std::unordered_map<GLint, std::vector<unsigned char>> uniformValues_;
    // The uniforms other than the matrices, time and random values, each hashed with its location
    // and joined by exclusive or, so that a change replaces one term.
    uint64_t ownUniformsHash_ = 0;
    bool usesTime_ = false;
    bool transformsByMVPOnly_ = false;
};

}  // namespace kite
