/*
 * Combines the current projection and model-view matrices into one, and converts between 2D affine
 * transforms and matrices of 16 floats.
 */
#include "engine/render/ktGLTransforms.h"

#include "engine/base/kmGLMatrixStack.h"

namespace kite {

void GLToClipTransform(kmMat4* transformOut)
{
    // Projection stands on the left, so a vertex passes through the model-view matrix first.
    kmMat4 projection;
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(transformOut, &projection, &modelView);
}

void CGAffineToGL(const KTAffineTransform* t, float* m)
{
    for (int i = 0; i < 16; ++i) {
        m[i] = 0.0f;
    }
    m[0] = t->a;
    m[1] = t->b;
    m[4] = t->c;
    m[5] = t->d;
    m[12] = t->tx;
    m[13] = t->ty;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void GLToCGAffine(const float* m, KTAffineTransform* t)
{
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

}  // namespace kite
