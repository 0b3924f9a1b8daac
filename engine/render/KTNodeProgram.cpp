// KTNode's side of the GL program it draws with, defined beside the program so that the node's
// own folder stays below the renderer.
#include "engine/base/KTNode.h"

#include "engine/render/KTGLProgram.h"

namespace kite {

KTGLProgram* KTNode::getShaderProgram() const
{
    return shaderProgram;
}

void KTNode::setShaderProgram(KTGLProgram* program)
{
    if (program) {
        program->retain();
    }
    if (shaderProgram) {
        shaderProgram->release();
    }
    shaderProgram = program;
}

} // namespace kite
