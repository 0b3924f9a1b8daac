/*
 * Checks that a buffered node makes one GL buffer per slot and enlarges it only when needed, and
 * that 2D affine transforms and 4 x 4 GL matrices convert into each other. The buffer test asks GL
 * for the sizes, which works because the node leaves the buffer it has just filled bound. The
 * matrix tests run without the GL fixture.
 */
#include "engine/render/KTGLBufferedNode.h"

#include "engine/render/ktGLTransforms.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include "engine/base/kmGLMatrixStack.h"

namespace kite {
namespace {

using testing::GLTestFixture;

// Lets the test read the GL name behind each slot, where 0 means that no buffer has been made yet.
class BufferedNode : public KTGLBufferedNode {
public:
    unsigned vertexBuffer(int slot) const { return bufferObject_[slot]; }
    unsigned indexBuffer(int slot) const { return indexBufferObject_[slot]; }
};

// Answers for whichever buffer is bound to `target`, so it has to be called straight after the
// node has filled the one in question.
GLint bufferSize(GLenum target)
{
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

class KTGLBufferedNodeTest : public GLTestFixture {};

TEST_F(KTGLBufferedNodeTest, BuffersGrowOnlyWhenTheDataOutgrowsThem)
{
    BufferedNode node;
    float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    node.setGLBufferData(data, 16, 1);
    unsigned first = node.vertexBuffer(1);
    EXPECT_NE(0u, first);
    EXPECT_EQ(0u, node.vertexBuffer(0));
    EXPECT_EQ(16, bufferSize(GL_ARRAY_BUFFER));

    // Eight bytes fit into the 16 already there, so both the name and the size stay.
    node.setGLBufferData(data, 8, 1);
    EXPECT_EQ(first, node.vertexBuffer(1));
    EXPECT_EQ(16, bufferSize(GL_ARRAY_BUFFER));

    node.setGLBufferData(data, 32, 1);
    EXPECT_EQ(32, bufferSize(GL_ARRAY_BUFFER));

    unsigned short indices[] = {0, 1, 2, 2, 1, 3};
    node.setGLIndexData(indices, sizeof(indices), 3);
    EXPECT_NE(0u, node.indexBuffer(3));
    EXPECT_EQ(static_cast<GLint>(sizeof(indices)), bufferSize(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(ktGLTransformsTest, AffineTransformsConvertBothWays)
{
    const KTAffineTransform t = {1.5f, 0.25f, -0.5f, 2.0f, 10.0f, -20.0f};
    float m[16];
    CGAffineToGL(&t, m);
    // GL matrices are stored column by column, so the translation ends up at indices 12 and 13.
    const float expected[16] = {1.5f, 0.25f, 0, 0, -0.5f, 2.0f, 0, 0, 0, 0, 1, 0, 10.0f, -20.0f, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(expected[i], m[i]) << i;
    }
    KTAffineTransform back = {};
    GLToCGAffine(m, &back);
    EXPECT_TRUE(KTAffineTransformEqualToTransform(t, back));
}

TEST(ktGLTransformsTest, ClipTransformIsProjectionTimesModelView)
{
    // The matrix stacks are global, so they are emptied here and again at the end to keep other
    // tests' matrices out.
    kmGLFreeAll();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLScalef(2, 2, 1);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(3, 4, 0);
    kmMat4 clip;
    GLToClipTransform(&clip);
    EXPECT_FLOAT_EQ(2.0f, clip.mat[0]);
    // The scale also applies to the translation, 2 x 3 = 6. Multiplied in the other order, it
    // would stay 3.
    EXPECT_FLOAT_EQ(6.0f, clip.mat[12]);
    EXPECT_FLOAT_EQ(8.0f, clip.mat[13]);
    kmGLFreeAll();
}

}  // namespace
}  // namespace kite
