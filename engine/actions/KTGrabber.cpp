/*
 * Redirects drawing into a texture through a framebuffer object of its own, which needs a current
 * GL context. A successful grab comes first, then pairs of beforeRender and afterRender. The saved
 * framebuffer and clear colour have one slot each, so pairs on the same grabber must not be
 * nested.
 */
#include "engine/actions/KTGrabber.h"

#include <GLES2/gl2.h>

#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

KTGrabber::KTGrabber() : fbo(0), oldFBO(0), oldClearColor{0.0f, 0.0f, 0.0f, 0.0f}
{
    glGenFramebuffers(1, &fbo);
}

KTGrabber::~KTGrabber()
{
    glDeleteFramebuffers(1, &fbo);
}

bool KTGrabber::grab(KTTexture2D* texture)
{
    oldFBO = static_cast<GLint>(ktGLBoundFramebuffer(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The previous framebuffer comes back even when the check fails.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void KTGrabber::beforeRender(KTTexture2D*)
{
    // Sprites gathered so far belong to the old framebuffer and must be drawn before the switch.
    KTSpriteRun::flush();
    oldFBO = static_cast<GLint>(ktGLBoundFramebuffer(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    offscreen.begin();
    ktGLGetClearColor(oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void KTGrabber::afterRender(KTTexture2D* texture)
{
    // Likewise, what is still pending belongs in the texture.
    KTSpriteRun::flush();
    offscreen.end(texture != nullptr ? texture->getName() : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    glClearColor(oldClearColor[0], oldClearColor[1], oldClearColor[2], oldClearColor[3]);
}

} // namespace kite
