/*
 * Draws a coloured square through a Mesh and reads pixels back, to check that vertices are
 * uploaded after a change and otherwise reused. The same steps run with Mesh::globalVBO on and
 * off.
 */
#include "game/ui/Mesh.h"

#include <GLES2/gl2.h>

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "game/ui/tests/BitmapWidgetTestSupport.h"

namespace ostrevia {
namespace {

using kite::test::colourNear;

class MeshTest : public test::BitmapWidgetTest
{
protected:
    void TearDown() override
    {
        // The switch is static and outlives the test, so it goes back to true for whatever runs
        // next.
        Mesh::globalVBO = true;
        BitmapWidgetTest::TearDown();
    }

    static void square(Mesh* mesh, float x, float y, float red, float green)
    {
        // Corners are in triangle strip order: the first three make one triangle, the last three
        // the other.
        const float corners[4][2] = {{x, y}, {x + 40.0f, y}, {x, y + 40.0f}, {x + 40.0f, y + 40.0f}};
        for (const auto& corner : corners) {
            mesh->color(red, green, 0.0f, 1.0f);
            mesh->vertex(corner[0], corner[1], 0.0f);
        }
    }

    static void render(Mesh* mesh, int count)
    {
        // The program must be in use with its matrices set before the mesh draws.
        kite::KTGLProgram* program = kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionColor);
        program->use();
        program->setUniformsForBuiltins();
        mesh->render(GL_TRIANGLE_STRIP, 0, count);
    }
};

TEST_F(MeshTest, UploadsOnlyWhenChanged)
{
    for (bool buffers : {true, false}) {
        Mesh::globalVBO = buffers;
        Mesh* mesh = Mesh::createWithData(4, true, false, false);
        square(mesh, 10.0f, 10.0f, 1.0f, 0.0f);
        EXPECT_TRUE(mesh->isDirty());
        render(mesh, 4);
        EXPECT_FALSE(mesh->isDirty());
        EXPECT_TRUE(colourNear(at(30.0f, 30.0f), kite::test::kRed)) << buffers;

        // Unchanged: the same vertices are drawn again, whatever count is asked for.
        clear();
        // Asking for 1 vertex still draws the 4 uploaded ones.
        render(mesh, 1);
        EXPECT_EQ(4, mesh->getDrawnVertexCount());
        EXPECT_TRUE(colourNear(at(30.0f, 30.0f), kite::test::kRed)) << buffers;

        // Writing starts a new set at the cursor the upload returned to 0.
        square(mesh, 100.0f, 10.0f, 0.0f, 1.0f);
        clear();
        render(mesh, 4);
        EXPECT_TRUE(colourNear(at(120.0f, 30.0f), kite::test::kGreen)) << buffers;
        // The first square's centre is background again, so the new vertices replaced the old
        // ones.
        EXPECT_TRUE(colourNear(at(30.0f, 30.0f), kite::test::kBackground)) << buffers;

        // A colour change alone must also mark the mesh dirty.
        mesh->setColor(0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(mesh->isDirty());
    }
}

} // namespace
} // namespace ostrevia
