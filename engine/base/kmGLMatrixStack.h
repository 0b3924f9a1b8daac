#ifndef KITE_BASE_KMGLMATRIXSTACK_H
#define KITE_BASE_KMGLMATRIXSTACK_H

#include "engine/base/kmMat4.h"

// The GL-style matrix stacks: one stack per matrix mode, each starting with the identity.
// Operations work on the top of the stack of the current mode (model-view at start) and
// multiply on the right, like their GL namesakes. Main thread only.

typedef unsigned int kmGLEnum;

constexpr kmGLEnum KM_GL_MODELVIEW = 0x1700;
constexpr kmGLEnum KM_GL_PROJECTION = 0x1701;
constexpr kmGLEnum KM_GL_TEXTURE = 0x1702;

// An unknown mode is reported on stderr and ignored.
void kmGLMatrixMode(kmGLEnum mode);
void kmGLPushMatrix();
// Popping the last matrix of a stack is reported on stderr and ignored.
void kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4* pIn);
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
void kmGLScalef(float x, float y, float z);
// Angle in degrees about the axis (x, y, z).
void kmGLRotatef(float angle, float x, float y, float z);
// Copies the top of the given mode's stack; an unknown mode gives the identity.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
// Frees all stacks; the next call starts again from fresh stacks in model-view mode.
void kmGLFreeAll();

#endif
