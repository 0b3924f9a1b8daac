/*
 * Checks a shader program from compiling to reset: sources from strings or files, linking, uniform
 * lookup, the sending of values, and the errors logged when a step fails. The calls have a fixed
 * order, which `build` follows for the fixture's program: initialise, add attributes, link, update
 * uniforms. Values are then read back from GL, which shows what was really sent and not just what
 * the program remembers. Failure tests capture stdout and search the log.
 */
#include "engine/render/KTGLProgram.h"

#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kite {
namespace {

using testing::GLTestFixture;

// The KT_ names are not declared here, as the program puts their declarations in front of the
// source. Every uniform takes part in an output, because GL may drop unused ones and report them
// as missing; reading u_pairs[2] keeps the array active up to its last element.
const char* const kVertex = R"(
attribute vec4 a_position;
uniform vec4 u_values;
uniform vec2 u_pairs[3];
varying lowp vec4 v_colour;
void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    gl_PointSize = KT_Time.x + KT_Random01.x;
    v_colour = u_values + vec4(u_pairs[0], u_pairs[2]);
}
)";

const char* const kFragment = R"(
precision lowp float;
varying vec4 v_colour;
void main()
{
    gl_FragColor = v_colour;
}
)";

// A clock that stands still at two seconds, so that the time uniform has values known in advance.
double fixedTime()
{
    return 2.0;
}

class KTGLProgramTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Empties the global matrix stacks, so that the MVP matrix holds only what the test itself
        // puts there.
        kmGLFreeAll();
        program_ = new KTGLProgram();
    }
    void TearDown() override
    {
        program_->release();
        // The time source belongs to the class and not to one program, so a fake clock left in
        // place would reach later tests.
        KTGLProgram::setTimeSource(nullptr);
        GLTestFixture::TearDown();
    }

    // Gives up at the first step that fails and returns false, which lets the link failure test
    // use it too.
    bool build(const char* vertex, const char* fragment)
    {
        if (!program_->initWithVertexShaderByteArray(vertex, fragment)) {
            return false;
        }
        // An attribute location takes effect at the next link, so binding it afterwards would
        // change nothing.
        program_->addAttribute(kKTAttributeNamePosition, kKTVertexAttrib_Position);
        if (!program_->link()) {
            return false;
        }
        program_->updateUniforms();
        return true;
    }

    KTGLProgram* program_ = nullptr;
};

TEST_F(KTGLProgramTest, BuiltinUniformsAreFoundAndTimeIsNoticed)
{
    ASSERT_TRUE(build(kVertex, kFragment));
    EXPECT_NE(-1, program_->getBuiltinUniformLocation(kKTUniformMVPMatrix));
    EXPECT_NE(-1, program_->getBuiltinUniformLocation(kKTUniformTime));
    EXPECT_NE(-1, program_->getBuiltinUniformLocation(kKTUniformRandom01));
    // The shader uses neither the projection matrix nor the sampler, and GL answers -1 for a
    // uniform it does not know.
    EXPECT_EQ(-1, program_->getBuiltinUniformLocation(kKTUniformPMatrix));
    EXPECT_EQ(-1, program_->getBuiltinUniformLocation(kKTUniformSampler));
    // Uniform calls act on the program in use, so `build` has to leave this one current for the
    // tests that call glUniform4f directly.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLint>(program_->getProgram()), current);

    KTGLProgram::setTimeSource(fixedTime);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLTranslatef(1, 2, 3);
    program_->setUniformsForBuiltins();
    GLfloat time[4] = {};
    // The four parts are a tenth of the time, the time, twice and four times the time: 0.2, 2, 4
    // and 8 for two seconds.
    glGetUniformfv(program_->getProgram(), program_->getBuiltinUniformLocation(kKTUniformTime), time);
    EXPECT_FLOAT_EQ(0.2f, time[0]);
    EXPECT_FLOAT_EQ(2.0f, time[1]);
    EXPECT_FLOAT_EQ(4.0f, time[2]);
    EXPECT_FLOAT_EQ(8.0f, time[3]);
    GLfloat mvp[16] = {};
    glGetUniformfv(program_->getProgram(), program_->getBuiltinUniformLocation(kKTUniformMVPMatrix), mvp);
    // The model-view matrix is still the identity, so the product is the projection's translation
    // alone, found at indices 12 to 14.
    EXPECT_FLOAT_EQ(1.0f, mvp[12]);
    EXPECT_FLOAT_EQ(2.0f, mvp[13]);
    EXPECT_FLOAT_EQ(3.0f, mvp[14]);
    GLfloat random[4] = {};
    glGetUniformfv(program_->getProgram(), program_->getBuiltinUniformLocation(kKTUniformRandom01), random);
    // The numbers change from run to run, so only their range can be checked: 0 is allowed and 1
    // is not.
    for (GLfloat value : random) {
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
}

TEST_F(KTGLProgramTest, UnchangedUniformValuesAreNotSentAgain)
{
    ASSERT_TRUE(build(kVertex, kFragment));
    GLint values = program_->getUniformLocationForName("u_values");
    ASSERT_NE(-1, values);
    program_->setUniformLocationWith4f(values, 1, 2, 3, 4);
    // Changed behind the program's back: a repeat of the same value is skipped, a new one is sent.
    glUniform4f(values, 9, 9, 9, 9);
    program_->setUniformLocationWith4f(values, 1, 2, 3, 4);
    GLfloat read[4] = {};
    glGetUniformfv(program_->getProgram(), values, read);
    // Reading 9 proves that the repeated call never reached GL, since otherwise the 1 would be
    // back.
    EXPECT_FLOAT_EQ(9.0f, read[0]);
    program_->setUniformLocationWith4f(values, 1, 2, 3, 5);
    glGetUniformfv(program_->getProgram(), values, read);
    // Only the last component was new, yet the first one is 1 again: a change in one part sends
    // the whole vector.
    EXPECT_FLOAT_EQ(1.0f, read[0]);
    EXPECT_FLOAT_EQ(5.0f, read[3]);

    // Array setters compare the whole array, and another count is another value.
    GLint pairs = program_->getUniformLocationForName("u_pairs");
    // The shorter array is the beginning of the longer one, so comparing only the bytes they share
    // would wrongly call them equal. Going back from three pairs to two must count as a change as
    // well.
    GLfloat two[] = {1, 2, 3, 4};
    GLfloat three[] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(program_->updateUniformLocation(pairs, two, sizeof(two)));
    EXPECT_FALSE(program_->updateUniformLocation(pairs, two, sizeof(two)));
    EXPECT_TRUE(program_->updateUniformLocation(pairs, three, sizeof(three)));
    EXPECT_FALSE(program_->updateUniformLocation(pairs, three, sizeof(three)));
    EXPECT_TRUE(program_->updateUniformLocation(pairs, two, sizeof(two)));
    // Location -1 means that the uniform does not exist. It is reported as unchanged, so callers
    // send nothing.
    EXPECT_FALSE(program_->updateUniformLocation(-1, two, sizeof(two)));
    program_->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(KTGLProgramTest, CompileFailureIsLoggedAndReported)
{
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* message;
    };
    // Each case breaks one shader and keeps the other valid, so the message shows which one
    // failed. The second fails because a vec4 cannot be assigned a plain number.
    const Case cases[] = {
        {"void main() { gl_Position = undefinedThing; }", kFragment, "Failed to compile vertex shader"},
        {kVertex, "void main() { gl_FragColor = 1; }", "Failed to compile fragment shader"},
    };
    for (const Case& c : cases) {
        KTGLProgram* program = new KTGLProgram();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(program->initWithVertexShaderByteArray(c.vertex, c.fragment));
        std::string log = ::testing::internal::GetCapturedStdout();
        // The logged source starts with the part that the program adds in front and ends with the
        // compiler's own log, so a line number in an error can be matched to the full text.
        EXPECT_NE(std::string::npos, log.find("Kite: Error: kite: ERROR: On compiling shader:\n"
                                              "precision ")) << log;
        EXPECT_NE(std::string::npos, log.find("//KT INCLUDES END")) << log;
        EXPECT_NE(std::string::npos, log.find("\n\nShader Log:\n")) << log;
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
        program->release();
    }
}

TEST_F(KTGLProgramTest, LinkFailureIsLoggedAndReported)
{
    // Both shaders compile on their own. Linking fails because the fragment shader reads a varying
    // that the vertex shader does not declare.
    const char* fragmentWithUnknownVarying = R"(
precision lowp float;
varying vec4 v_missing;
void main()
{
    gl_FragColor = v_missing;
}
)";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(build(kVertex, fragmentWithUnknownVarying));
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Kite: Error: kite: ERROR: Failed to link program")) << log;
}

TEST_F(KTGLProgramTest, SourcesCanComeFromFiles)
{
    // mkdtemp overwrites the six X characters with the name it chose, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/ktshaderXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder = pattern;
    // The stream is a temporary, destroyed at the end of the statement, so the text is on disk
    // before the program opens the file.
    std::ofstream(folder + "/test.vsh") << kVertex;
    std::ofstream(folder + "/test.fsh") << kFragment;

    EXPECT_TRUE(program_->initWithVertexShaderFilename((folder + "/test.vsh").c_str(),
                                                       (folder + "/test.fsh").c_str()));
    program_->addAttribute(kKTAttributeNamePosition, kKTVertexAttrib_Position);
    EXPECT_TRUE(program_->link());

    KTGLProgram* missing = new KTGLProgram();
    ::testing::internal::CaptureStdout();
    // One unreadable file is enough to fail, even though the fragment shader is there.
    EXPECT_FALSE(missing->initWithVertexShaderFilename((folder + "/none.vsh").c_str(),
                                                       (folder + "/test.fsh").c_str()));
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Failed to read shader files")) << log;
    missing->release();

    // The files go before the folder, because a folder can be removed only when it is empty.
    std::remove((folder + "/test.vsh").c_str());
    std::remove((folder + "/test.fsh").c_str());
    std::remove(folder.c_str());
}

TEST_F(KTGLProgramTest, ResetForgetsNamesAndDescriptionShowsThem)
{
    ASSERT_TRUE(build(kVertex, kFragment));
    GLuint name = program_->getProgram();
    char expected[160];
    // The shader names are 0 after linking, as the program no longer holds its shaders then. This
    // is also why there is no vertex shader log to return below.
    snprintf(expected, sizeof(expected),
             "<KTGLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
             reinterpret_cast<size_t>(program_), name);
    EXPECT_STREQ(expected, program_->description());
    EXPECT_EQ(nullptr, program_->vertexShaderLog());

    program_->reset();
    EXPECT_EQ(0u, program_->getProgram());
    // After a reset the locations read 0, not the -1 of a uniform that was looked up and not
    // found.
    EXPECT_EQ(0, program_->getBuiltinUniformLocation(kKTUniformMVPMatrix));
    // The program has forgotten the name, so the copy taken before the reset is needed to delete
    // the GL object.
    glDeleteProgram(name);
}

}  // namespace
}  // namespace kite
