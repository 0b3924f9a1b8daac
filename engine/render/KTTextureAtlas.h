#ifndef KITE_RENDER_KTTEXTUREATLAS_H
#define KITE_RENDER_KTTEXTUREATLAS_H

#include "engine/base/KTObject.h"
#include "engine/base/KTTypes.h"

#include <cstdint>
#include <string>

namespace kite {

class KTTexture2D;

// Textured quads sharing one texture, mirrored in a GL vertex buffer and drawn a contiguous run
// at a time with one indexed draw call per 16,384 quads (16-bit indices). Callers decide which quad goes where; the atlas keeps
// them in order, grows when asked to and uploads what changed. Index arguments are not checked:
// callers keep them inside the used range and grow the atlas before inserting past its capacity.
class KTTextureAtlas : public KTObject {
public:
    KTTextureAtlas();
    ~KTTextureAtlas() override;

    static KTTextureAtlas* create(const char* file, unsigned capacity);
    static KTTextureAtlas* createWithTexture(KTTexture2D* texture, unsigned capacity);

    virtual unsigned getTotalQuads() const { return totalQuads; }
    virtual unsigned getCapacity() const { return capacity; }
    virtual KTTexture2D* getTexture() const { return texture; }
    virtual void setTexture(KTTexture2D* texture);
    // Marks the atlas dirty: whatever the caller writes through the pointer is uploaded at the
    // next draw.
    virtual ktV3F_C4B_T2F_Quad* getQuads();
    // Takes the pointer as the quad array (no copy, not marked dirty).
    virtual void setQuads(ktV3F_C4B_T2F_Quad* quads);

    bool initWithFile(const char* file, unsigned capacity);
    bool initWithTexture(KTTexture2D* texture, unsigned capacity);

    std::string description() const;

    void updateQuad(const ktV3F_C4B_T2F_Quad* quad, unsigned index);
    void insertQuad(const ktV3F_C4B_T2F_Quad* quad, unsigned index);
    void insertQuads(const ktV3F_C4B_T2F_Quad* quads, unsigned index, unsigned amount);
    void insertQuadFromIndex(unsigned oldIndex, unsigned newIndex);
    void removeQuadAtIndex(unsigned index);
    void removeQuadsAtIndex(unsigned index, unsigned amount);
    void removeAllQuads();
    // False (logged) when memory runs out; the atlas is then empty with capacity 0.
    bool resizeCapacity(unsigned newCapacity);
    void increaseTotalQuadsWith(unsigned amount);
    void moveQuadsFromIndex(unsigned oldIndex, unsigned amount, unsigned newIndex);
    // Moves every quad from `index` to the end so that they start at `newIndex`; the total and
    // the dirty flag are the caller's to change.
    void moveQuadsFromIndex(unsigned index, unsigned newIndex);
    void fillWithEmptyQuadsFromIndex(unsigned index, unsigned amount);

    void drawQuads();
    void drawNumberOfQuads(unsigned n);
    void drawNumberOfQuads(unsigned n, unsigned start);

    void setupVBO();
    // New GL buffers for a lost context.
    void listenBackToForeground(KTObject* object);

    bool isDirty() const { return dirty; }
    void setDirty(bool value) { dirty = value; }
    // Whether its draws take part in the screen's change tracking (KTDrawNotes): off for an atlas
    // whose owner lists and cuts each quad itself and draws them with a matrix of its own.
    void setTracksScreen(bool value) { tracksScreen = value; }

private:
    void setupIndices();
    void mapBuffers();

    uint16_t* indices;
    unsigned buffersVBO[2];
    bool dirty;
    bool tracksScreen = true;
    unsigned totalQuads;
    unsigned capacity;
    KTTexture2D* texture;
    ktV3F_C4B_T2F_Quad* quads;
};

} // namespace kite

#endif
