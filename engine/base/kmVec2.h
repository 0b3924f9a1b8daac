#ifndef KITE_BASE_KMVEC2_H
#define KITE_BASE_KMVEC2_H

// Two-component vector of the math kit.
struct kmVec2 {
    float x;
    float y;
};

#endif
