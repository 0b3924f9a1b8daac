/*
 * Clips a subtree by giving each nested clipping node one bit of the stencil buffer. visit resets
 * its bit over the window, draws the stencil node with colour output suppressed to mark the shape,
 * then draws the children where its own bit and those of all enclosing layers are set. The nesting
 * depth is shared by all instances, so it must go back down on leaving, and the GL stencil state
 * is saved and put back so that an enclosing node's clipping continues.
 */
#include "engine/render/KTClippingNode.h"

#include <GLES2/gl2.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTDrawingPrimitives.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteRun.h"

namespace kite {

namespace {

// Shared by all clipping nodes; -1 means not queried yet.
int s_stencilBits = -1;
// Nesting depth of clipping nodes being visited, minus one.
int s_layer = -1;

// Covers the whole subtree, since each node draws with its own program; a node without children
// may return a null array.
void setProgramRecursively(KTNode* node, KTGLProgram* program)
{
    node->setShaderProgram(program);
    KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        setProgramRecursively(static_cast<KTNode*>(children->objectAtIndex(i)), program);
    }
}

// The integer fields are GLint, even for masks and enums, because glGetIntegerv writes them; visit
// casts them back when restoring.
struct StencilState {
    GLboolean enabled;
    GLint writeMask;
    GLint function;
    GLint reference;
    GLint valueMask;
    GLint fail;
    GLint depthFail;
    GLint depthPass;
    GLboolean depthWriteMask;
};

StencilState currentStencilState()
{
    StencilState state{};
    state.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &state.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &state.function);
    glGetIntegerv(GL_STENCIL_REF, &state.reference);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &state.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &state.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &state.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &state.depthPass);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthWriteMask);
    return state;
}

} // namespace

KTClippingNode::KTClippingNode() : stencil(nullptr), alphaThreshold(1.0f), inverted(false) {}

KTClippingNode::~KTClippingNode()
{
    if (stencil != nullptr) {
        stencil->release();
    }
}

KTClippingNode* KTClippingNode::create()
{
    return create(nullptr);
}

KTClippingNode* KTClippingNode::create(KTNode* stencil)
{
    KTClippingNode* node = new KTClippingNode();
    node->init(stencil);
    node->autorelease();
    return node;
}

bool KTClippingNode::init()
{
    return init(nullptr);
}

bool KTClippingNode::init(KTNode* value)
{
    setStencil(value);
    alphaThreshold = 1.0f;
    inverted = false;
    // Queried once per process, and this needs a current GL context.
    if (s_stencilBits == -1) {
        glGetIntegerv(GL_STENCIL_BITS, &s_stencilBits);
    }
    return true;
}

int KTClippingNode::getStencilBits()
{
    return s_stencilBits;
}

void KTClippingNode::setStencil(KTNode* value)
{
    ktSetRetained(stencil, value);
}

// Enter events reach this node before the stencil; the two exit handlers run the other way round,
// stencil first.
void KTClippingNode::onEnter()
{
    KTNode::onEnter();
    if (stencil != nullptr) {
        stencil->onEnter();
    }
}

void KTClippingNode::onEnterTransitionDidFinish()
{
    KTNode::onEnterTransitionDidFinish();
    if (stencil != nullptr) {
        stencil->onEnterTransitionDidFinish();
    }
}

void KTClippingNode::onExitTransitionDidStart()
{
    if (stencil != nullptr) {
        stencil->onExitTransitionDidStart();
    }
    KTNode::onExitTransitionDidStart();
}

void KTClippingNode::onExit()
{
    if (stencil != nullptr) {
        stencil->onExit();
    }
    KTNode::onExit();
}

void KTClippingNode::visit()
{
    // Covers both a surface without stencil bits and a count that was never read.
    if (s_stencilBits < 1) {
        KTNode::visit();
        return;
    }
    // With no shape to draw, nothing is marked: inverted clipping then shows all the content and
    // normal clipping shows none.
    if (stencil == nullptr || !stencil->isVisible()) {
        if (inverted) {
            KTNode::visit();
        }
        return;
    }
    // With 8 bits the layers are 0 to 7, so a ninth nested node finds s_layer at 7 and draws
    // unclipped. Returning before the increment keeps the depth balanced.
    if (s_layer + 1 == s_stencilBits) {
        KTNode::visit();
        return;
    }

    ++s_layer;
    // For layer 2 the mask is 4 and maskLessEqual is 4 | 3 = 7, the bits of layers 0 to 2.
    const GLuint mask = 1u << s_layer;
    const GLuint maskLessEqual = mask | (mask - 1);
    const StencilState saved = currentStencilState();

    // Sprites queued before, inside the stencil and inside the content each draw under their
    // own stencil settings.
    KTSpriteRun::flush();
    glEnable(GL_STENCIL_TEST);
    // Limiting writes to this layer's bit preserves the bits of the enclosing layers.
    glStencilMask(mask);
    glDepthMask(GL_FALSE);

    // Clear this layer's bit over the whole window (set it when inverted). The rectangle is drawn
    // in window space so that a transformed parent cannot leave part of the layer stale.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // GL_NEVER fails every fragment, so no colour is written and only the first operation, the one
    // for a failed test, takes effect.
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    const KTSize& winSize = KTDirector::sharedDirector()->getWinSize();
    kmGLPushMatrix();
    kmGLLoadIdentity();
    ktDrawSolidRect(KTPointZero, KTPoint(winSize.width, winSize.height), ktColor4F{1.0f, 1.0f, 1.0f, 1.0f});
    kmGLPopMatrix();

    // Mark the stencil's shape.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    // Fragments the shader discards never reach the stencil test, so transparent parts of a sprite
    // leave no mark. At a threshold of 1 the drawn geometry marks the stencil in full.
    if (alphaThreshold < 1.0f) {
        KTGLProgram* program = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColorAlphaTest);
        if (program != nullptr) {
            program->use();
            program->setUniformLocationWith1f(glGetUniformLocation(program->getProgram(), kKTUniformAlphaTestValue),
                                              alphaThreshold);
            setProgramRecursively(stencil, program);
        }
    }
    // The stencil is not a child, so this node's transform has to be applied by hand to place it
    // in the same space as the content.
    kmGLPushMatrix();
    transform();
    stencil->visit();
    kmGLPopMatrix();

    // Draw the content where this layer and every enclosing one are set.
    KTSpriteRun::flush();
    glDepthMask(saved.depthWriteMask);
    // On layer 1 the test compares with 3: a pixel holding 1 is inside the outer shape only and is
    // rejected. The keep operations stop the content from altering the marks.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(maskLessEqual), maskLessEqual);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    KTNode::visit();

    KTSpriteRun::flush();
    glStencilFunc(static_cast<GLenum>(saved.function), saved.reference, static_cast<GLuint>(saved.valueMask));
    glStencilOp(static_cast<GLenum>(saved.fail), static_cast<GLenum>(saved.depthFail),
                static_cast<GLenum>(saved.depthPass));
    glStencilMask(static_cast<GLuint>(saved.writeMask));
    if (!saved.enabled) {
        glDisable(GL_STENCIL_TEST);
    }
    --s_layer;
}

} // namespace kite
