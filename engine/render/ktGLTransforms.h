#pragma once

#include "engine/base/KTAffineTransform.h"
#include "engine/base/kmMat4.h"

namespace kite {

// The clip transform of the current matrix stacks: projection × model-view.
void GLToClipTransform(kmMat4* transformOut);
// An affine transform as a column-major 4×4 GL matrix.
void CGAffineToGL(const KTAffineTransform* t, float* m);
// The affine part of a column-major 4×4 GL matrix.
void GLToCGAffine(const float* m, KTAffineTransform* t);

}  // namespace kite
