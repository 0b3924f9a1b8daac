/*
 * Keeps three matrix stacks in file-wide state, with a pointer to the one that kmGLMatrixMode
 * selected. The operations go through stacks(), which builds everything on first use. Translate,
 * scale and rotate build a matrix and pass it to kmGLMultMatrix, which changes the top of the
 * current stack. Once built, a stack holds at least one matrix, and reading its top relies on
 * that.
 */
#include "engine/base/kmGLMatrixStack.h"

#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct MatrixStacks {
    bool ready = false;
    std::vector<kmMat4> modelView;
    std::vector<kmMat4> projection;
    std::vector<kmMat4> texture;
    // Points at one of the three vectors above; null until stacks() has built them.
    std::vector<kmMat4>* current = nullptr;
};

MatrixStacks g_stacks;

std::vector<kmMat4>* stackForMode(kmGLEnum mode)
{
    switch (mode) {
    case KM_GL_MODELVIEW:
        return &g_stacks.modelView;
    case KM_GL_PROJECTION:
        return &g_stacks.projection;
    case KM_GL_TEXTURE:
        return &g_stacks.texture;
    default:
        return nullptr;
    }
}

// Stacks are made lazily so that kmGLFreeAll can drop them and any later call rebuilds them.
MatrixStacks& stacks()
{
    if (!g_stacks.ready) {
        kmMat4 identity;
        kmMat4Identity(&identity);
        for (std::vector<kmMat4>* stack :
             {&g_stacks.modelView, &g_stacks.projection, &g_stacks.texture}) {
            stack->assign(1, identity);
        }
        g_stacks.current = &g_stacks.modelView;
        g_stacks.ready = true;
    }
    return g_stacks;
}

kmMat4& top() { return stacks().current->back(); }

} // namespace

void kmGLMatrixMode(kmGLEnum mode)
{
    std::vector<kmMat4>* stack = stackForMode(mode);
    if (stack == nullptr) {
        std::fprintf(stderr, "Kite: Error: kmGLMatrixMode: unknown matrix mode 0x%04X\n", mode);
        return;
    }
    // On first use stacks() selects model-view, and this assignment then overrides it. The pointer
    // found above stays valid because building only fills the vectors.
    stacks().current = stack;
}

void kmGLPushMatrix()
{
    std::vector<kmMat4>& stack = *stacks().current;
    // push_back copes with an argument from its own vector, even when it has to reallocate.
    stack.push_back(stack.back());
}

void kmGLPopMatrix()
{
    std::vector<kmMat4>& stack = *stacks().current;
    // The last matrix has to stay, since back() on an empty vector is undefined.
    if (stack.size() == 1) {
        std::fprintf(stderr, "Kite: Error: kmGLPopMatrix: matrix stack underflow\n");
        return;
    }
    stack.pop_back();
}

void kmGLLoadIdentity() { kmMat4Identity(&top()); }

void kmGLLoadMatrix(const kmMat4* pIn) { top() = *pIn; }

void kmGLMultMatrix(const kmMat4* pIn)
{
    // The top is both input and output, which kmMat4Multiply allows. The newest transform reaches
    // a point first: after a translation by 10 and a scaling by 2, x = 1 becomes 2 and then 12.
    kmMat4& current = top();
    kmMat4Multiply(&current, &current, pIn);
}

void kmGLTranslatef(float x, float y, float z)
{
    kmMat4 translation;
    kmGLMultMatrix(kmMat4Translation(&translation, x, y, z));
}

void kmGLScalef(float x, float y, float z)
{
    kmMat4 scaling;
    kmGLMultMatrix(kmMat4Scaling(&scaling, x, y, z));
}

void kmGLRotatef(float angle, float x, float y, float z)
{
    const kmVec3 axis = {x, y, z};
    kmMat4 rotation;
    // Degrees become radians here, so 180 gives pi. A zero axis yields the identity and leaves the
    // top as it was.
    kmGLMultMatrix(
        kmMat4RotationAxisAngle(&rotation, &axis, static_cast<float>(angle * kPi / 180.0)));
}

void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut)
{
    // Called only to make sure the stacks exist; otherwise back() below could run on an empty
    // vector.
    stacks();
    const std::vector<kmMat4>* stack = stackForMode(mode);
    if (stack == nullptr) {
        std::fprintf(stderr, "Kite: Error: kmGLGetMatrix: unknown matrix mode 0x%04X\n", mode);
        kmMat4Identity(pOut);
        return;
    }
    *pOut = stack->back();
}

void kmGLFreeAll()
{
    for (std::vector<kmMat4>* stack :
         {&g_stacks.modelView, &g_stacks.projection, &g_stacks.texture}) {
        // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
        // capacity.
        std::vector<kmMat4>().swap(*stack);
    }
    g_stacks.current = nullptr;
    g_stacks.ready = false;
}
