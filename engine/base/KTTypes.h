#ifndef KITE_BASE_KTTYPES_H
#define KITE_BASE_KTTYPES_H

#include <cstdint>

namespace kite {

// GL server states a node hands over at draw time; blending is switched by the blend function
// alone, so there is nothing else to switch.
enum ktGLServerState : uint32_t {
    KT_GL_ALL = 0,
};

// Plain value records handed to GL as they are laid out here; keep them aggregates
// without padding so arrays of them can be uploaded and copied as raw memory.

struct ktColor3B {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

struct ktColor4B {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// Channels from 0.0 to 1.0.
struct ktColor4F {
    float r;
    float g;
    float b;
    float a;
};

// GL blend factors (GL_ONE, GL_SRC_ALPHA, ...).
struct ktBlendFunc {
    uint32_t src;
    uint32_t dst;
};

struct ktTex2F {
    float u;
    float v;
};

struct ktVertex2F {
    float x;
    float y;
};

struct ktVertex3F {
    float x;
    float y;
    float z;
};

// One textured vertex: position at byte 0, colour at byte 12, texture coordinate at byte 16.
struct ktV3F_C4B_T2F {
    ktVertex3F vertices;
    ktColor4B colors;
    ktTex2F texCoords;
};

// Four vertices of one quad in the order the atlas index pattern expects.
struct ktV3F_C4B_T2F_Quad {
    ktV3F_C4B_T2F tl;
    ktV3F_C4B_T2F bl;
    ktV3F_C4B_T2F tr;
    ktV3F_C4B_T2F br;
};

// One 2D textured vertex: position at byte 0, colour at byte 8, texture coordinate at byte 12.
struct ktV2F_C4B_T2F {
    ktVertex2F vertices;
    ktColor4B colors;
    ktTex2F texCoords;
};

// One 2D coloured vertex: position at byte 0, colour at byte 8.
struct ktV2F_C4B {
    ktVertex2F vertices;
    ktColor4B colors;
};

static_assert(sizeof(ktV2F_C4B) == 12, "vertex stride is part of the GL layout");
static_assert(sizeof(ktV2F_C4B_T2F) == 20, "vertex stride is part of the GL layout");
static_assert(sizeof(ktV3F_C4B_T2F) == 24, "vertex stride is part of the GL layout");
static_assert(sizeof(ktV3F_C4B_T2F_Quad) == 96, "quad size is part of the GL layout");

// Internal constants: every source file gets its own copy, so never compare their addresses.
constexpr ktColor3B ktWHITE = {255, 255, 255};
constexpr ktColor3B ktBLACK = {0, 0, 0};
constexpr ktColor3B ktRED = {255, 0, 0};

} // namespace kite

#endif
