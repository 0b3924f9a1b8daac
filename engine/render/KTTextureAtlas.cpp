/*
 * Keeps a CPU array of quads and mirrors it in a GL vertex buffer, beside an index buffer that is
 * filled once per capacity. Edits change the array and, for the most part, set the dirty flag; the
 * next draw that is not skipped uploads its range and clears the flag. Initialisation allocates
 * both arrays, writes the indices and then creates the GL buffers, and resizing repeats the last
 * two steps on the existing buffer names. Counts and positions are in quads, so byte offsets come
 * from multiplying by the quad size.
 */
#include "engine/render/KTTextureAtlas.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kite {

namespace {

constexpr size_t kQuadBytes = sizeof(ktV3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(uint16_t);
// 16-bit indices reach 65,536 vertices: one draw covers at most this many quads, and every run
// of quads reuses the same indices with its attributes pointing at its own vertices.
constexpr unsigned kMaxQuadsPerDraw = 16384;

// Larger atlases need no more indices than one full draw uses. A capacity of 20,000 gives 16,384,
// while a capacity of 100 gives 100.
unsigned indexedQuads(unsigned capacity)
{
    return capacity < kMaxQuadsPerDraw ? capacity : kMaxQuadsPerDraw;
}

} // namespace

// Null pointers and zero buffer names let the destructor run on an atlas whose initialiser failed
// before allocating anything.
KTTextureAtlas::KTTextureAtlas()
    : indices(nullptr), buffersVBO{0, 0}, dirty(false), totalQuads(0), capacity(0), texture(nullptr),
      quads(nullptr)
{
}

KTTextureAtlas::~KTTextureAtlas()
{
    free(quads);
    free(indices);
    if (buffersVBO[0] != 0 || buffersVBO[1] != 0) {
        glDeleteBuffers(2, buffersVBO);
    }
    if (texture != nullptr) {
        texture->release();
    }
}

KTTextureAtlas* KTTextureAtlas::create(const char* file, unsigned capacity)
{
    KTTextureAtlas* atlas = new KTTextureAtlas();
    if (!atlas->initWithFile(file, capacity)) {
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

KTTextureAtlas* KTTextureAtlas::createWithTexture(KTTexture2D* texture, unsigned capacity)
{
    KTTextureAtlas* atlas = new KTTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        delete atlas;
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

// The new texture is retained before the old one is released, so passing the texture already held
// cannot destroy it in between. Null drops the current texture.
void KTTextureAtlas::setTexture(KTTexture2D* newTexture)
{
    if (newTexture != nullptr) {
        newTexture->retain();
    }
    if (texture != nullptr) {
        texture->release();
    }
    texture = newTexture;
}

ktV3F_C4B_T2F_Quad* KTTextureAtlas::getQuads()
{
    dirty = true;
    return quads;
}

// This class later hands the pointer to free or realloc, so it must come from malloc or its
// relatives. It must also hold `capacity` quads, because mapBuffers reads that many.
void KTTextureAtlas::setQuads(ktV3F_C4B_T2F_Quad* newQuads)
{
    quads = newQuads;
}

bool KTTextureAtlas::initWithFile(const char* file, unsigned newCapacity)
{
    KTTexture2D* fileTexture = KTTextureCache::sharedTextureCache()->addImage(file);
    if (fileTexture == nullptr) {
        KTLog("Error: %s", (std::string("kite: Could not open file: ") + (file != nullptr ? file : "")).c_str());
        return false;
    }
    return initWithTexture(fileTexture, newCapacity);
}

bool KTTextureAtlas::initWithTexture(KTTexture2D* newTexture, unsigned newCapacity)
{
    totalQuads = 0;
    capacity = newCapacity;
    setTexture(newTexture);
    quads = static_cast<ktV3F_C4B_T2F_Quad*>(malloc(capacity * kQuadBytes));
    indices = static_cast<uint16_t*>(malloc(indexedQuads(capacity) * kIndexBytesPerQuad));
    // malloc may return null for zero bytes, so a null array counts as a failure only when the
    // capacity is not zero.
    if ((quads == nullptr || indices == nullptr) && capacity != 0) {
        free(quads);
        free(indices);
        quads = nullptr;
        indices = nullptr;
        setTexture(nullptr);
        return false;
    }
    if (capacity != 0) {
        // Slots not yet written hold zeros, which matters because mapBuffers uploads the whole
        // capacity and updateQuad can leave gaps below the total.
        memset(quads, 0, capacity * kQuadBytes);
        memset(indices, 0, indexedQuads(capacity) * kIndexBytesPerQuad);
    }
    setupIndices();
    setupVBO();
    dirty = true;
    return true;
}

std::string KTTextureAtlas::description() const
{
    char text[64];
    snprintf(text, sizeof(text), "<KTTextureAtlas | totalQuads = %u>", totalQuads);
    return text;
}

// Each quad becomes two triangles that share the edge between its second and third vertices. Quad
// 1 gives 4, 5, 6 and 7, 6, 5. The last quad of a full draw, 16,383, starts at vertex 65,532 and
// ends at 65,535, the largest 16-bit value.
void KTTextureAtlas::setupIndices()
{
    for (unsigned i = 0; i < indexedQuads(capacity); ++i) {
        uint16_t* quad = indices + 6 * i;
        const uint16_t first = static_cast<uint16_t>(4 * i);
        quad[0] = first;
        quad[1] = first + 1;
        quad[2] = first + 2;
        quad[3] = first + 3;
        quad[4] = first + 2;
        quad[5] = first + 1;
    }
}

void KTTextureAtlas::mapBuffers()
{
    // The index buffer binding belongs to the bound vertex array object, so that object is unbound
    // first to keep the bindings below from changing it.
    ktGLBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // Storage is allocated for the whole capacity, not just the used quads, so the partial uploads
    // in drawNumberOfQuads fit. This has to run again after each change of capacity.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * kQuadBytes), quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexedQuads(capacity) * kIndexBytesPerQuad), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void KTTextureAtlas::setupVBO()
{
    glGenBuffers(2, buffersVBO);
    mapBuffers();
}

void KTTextureAtlas::listenBackToForeground(KTObject*)
{
    setupVBO();
    dirty = true;
}

void KTTextureAtlas::updateQuad(const ktV3F_C4B_T2F_Quad* quad, unsigned index)
{
    quads[index] = *quad;
    // Writing past the end extends the used range: with 3 quads, an update at index 7 makes the
    // total 8, and slots 3 to 6 keep whatever they held before.
    if (index + 1 > totalQuads) {
        totalQuads = index + 1;
    }
    dirty = true;
}

void KTTextureAtlas::insertQuad(const ktV3F_C4B_T2F_Quad* quad, unsigned index)
{
    insertQuads(quad, index, 1);
}

// Opens a gap and copies the new quads into it. With 5 quads, inserting 3 at index 2 moves quads 2
// to 4 up to 5 to 7. An index equal to the old total appends without a move. The source must lie
// outside the atlas's own array, since the move could shift it before it is read.
void KTTextureAtlas::insertQuads(const ktV3F_C4B_T2F_Quad* newQuads, unsigned index, unsigned amount)
{
    const unsigned oldTotal = totalQuads;
    totalQuads += amount;
    if (index < oldTotal) {
        memmove(quads + index + amount, quads + index, (oldTotal - index) * kQuadBytes);
    }
    memcpy(quads + index, newQuads, amount * kQuadBytes);
    dirty = true;
}

void KTTextureAtlas::insertQuadFromIndex(unsigned oldIndex, unsigned newIndex)
{
    moveQuadsFromIndex(oldIndex, 1, newIndex);
}

void KTTextureAtlas::removeQuadAtIndex(unsigned index)
{
    removeQuadsAtIndex(index, 1);
}

void KTTextureAtlas::removeQuadsAtIndex(unsigned index, unsigned amount)
{
    // The number of quads behind the removed range: with 10 quads, removing 2 at index 3 leaves 5,
    // and quads 5 to 9 move down to 3. The subtraction is unsigned, so the range must end within
    // the total or it wraps.
    const unsigned following = totalQuads - (index + amount);
    totalQuads -= amount;
    if (following > 0) {
        memmove(quads + index, quads + index + amount, following * kQuadBytes);
    }
    dirty = true;
}

void KTTextureAtlas::removeAllQuads()
{
    // The array keeps its contents; only the count falls, so drawQuads draws nothing until quads
    // are added again.
    totalQuads = 0;
}

bool KTTextureAtlas::resizeCapacity(unsigned newCapacity)
{
    if (newCapacity == capacity) {
        return true;
    }
    const unsigned oldCapacity = capacity;
    // Shrinking below the used count drops the quads at the end, while growing keeps the total.
    totalQuads = totalQuads < newCapacity ? totalQuads : newCapacity;
    capacity = newCapacity;

    ktV3F_C4B_T2F_Quad* newQuads = nullptr;
    uint16_t* newIndices = nullptr;
    if (quads == nullptr) {
        newQuads = static_cast<ktV3F_C4B_T2F_Quad*>(calloc(newCapacity, kQuadBytes));
    } else {
        newQuads = static_cast<ktV3F_C4B_T2F_Quad*>(realloc(quads, newCapacity * kQuadBytes));
        if (newQuads != nullptr && newCapacity > oldCapacity) {
            // realloc leaves the added memory undefined, so only the new tail is cleared: growing
            // from 10 to 30 zeroes 20 quads.
            memset(newQuads + oldCapacity, 0, (newCapacity - oldCapacity) * kQuadBytes);
        }
    }
    // A failed realloc leaves the old block in place; keep it owned so it is freed below.
    if (newQuads != nullptr || newCapacity == 0) {
        quads = newQuads;
    }
    if (indices == nullptr) {
        newIndices = static_cast<uint16_t*>(calloc(indexedQuads(newCapacity), kIndexBytesPerQuad));
    } else {
        newIndices = static_cast<uint16_t*>(realloc(indices, indexedQuads(newCapacity) * kIndexBytesPerQuad));
    }
    if (newIndices != nullptr || newCapacity == 0) {
        indices = newIndices;
    }

    // Either allocation failing empties the whole atlas, even if the other one succeeded, so the
    // two arrays never disagree about the capacity.
    if ((newQuads == nullptr || newIndices == nullptr) && newCapacity != 0) {
        KTLog("Error: %s", "kite: KTTextureAtlas: not enough memory");
        free(quads);
        free(indices);
        quads = nullptr;
        indices = nullptr;
        totalQuads = 0;
        capacity = 0;
        return false;
    }
    setupIndices();
    mapBuffers();
    dirty = true;
    return true;
}

// Changes only the count. The caller writes the added quads, for instance through getQuads, which
// also marks the atlas dirty.
void KTTextureAtlas::increaseTotalQuadsWith(unsigned amount)
{
    totalQuads += amount;
}

// `newIndex` is where the block starts after the move. Moving 2 quads from 5 to 1 shifts quads 1
// to 4 up to 3 to 6; moving 2 from 1 to 4 shifts quads 3 to 5 down to 1 to 3. The block is copied
// aside first because the shift overwrites its old place.
void KTTextureAtlas::moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex)
{
    if (oldIndex == newIndex || amount == 0) {
        return;
    }
    std::vector<ktV3F_C4B_T2F_Quad> block(quads + oldIndex, quads + oldIndex + amount);
    if (newIndex < oldIndex) {
        memmove(quads + newIndex + amount, quads + newIndex, (oldIndex - newIndex) * kQuadBytes);
    } else {
        memmove(quads + oldIndex, quads + oldIndex + amount, (newIndex - oldIndex) * kQuadBytes);
    }
    memcpy(quads + newIndex, block.data(), amount * kQuadBytes);
    dirty = true;
}

void KTTextureAtlas::moveQuadsFromIndex(unsigned index, unsigned newIndex)
{
    memmove(quads + newIndex, quads + index, (totalQuads - index) * kQuadBytes);
}

void KTTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount)
{
    memset(quads + index, 0, amount * kQuadBytes);
}

void KTTextureAtlas::drawQuads()
{
    drawNumberOfQuads(totalQuads, 0);
}

void KTTextureAtlas::drawNumberOfQuads(unsigned n)
{
    drawNumberOfQuads(n, 0);
}

void KTTextureAtlas::drawNumberOfQuads(unsigned n, unsigned start)
{
    if (n == 0) {
        return;
    }
    ktGLBindTexture2D(texture != nullptr ? texture->getName() : 0);
    // The caller has set the program up.
    if (tracksScreen && ktSkipQuads(KTGLProgram::inUse(), 1, quads + start, n)) {
        return;
    }

    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    if (dirty) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * kQuadBytes),
                        static_cast<GLsizeiptr>(n * kQuadBytes), quads + start);
        dirty = false;
    }

    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    constexpr GLsizei stride = sizeof(ktV3F_C4B_T2F);
    // Each run points the attributes at its own first quad and reads the indices from the
    // beginning. Drawing 20,000 quads from 0 takes two runs, of 16,384 and 3,616, the second with
    // its base at quad 16,384.
    for (unsigned first = start; first < start + n; first += kMaxQuadsPerDraw) {
        const unsigned run = start + n - first < kMaxQuadsPerDraw ? start + n - first : kMaxQuadsPerDraw;
        const size_t base = first * kQuadBytes;
        glVertexAttribPointer(kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const GLvoid*>(base + offsetof(ktV3F_C4B_T2F, vertices)));
        glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const GLvoid*>(base + offsetof(ktV3F_C4B_T2F, colors)));
        glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const GLvoid*>(base + offsetof(ktV3F_C4B_T2F, texCoords)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run * 6), GL_UNSIGNED_SHORT, nullptr);
        ++g_uNumberOfDraws;
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace kite
