#ifndef OSTREVIA_MESH_H
#define OSTREVIA_MESH_H

#include <vector>

#include "engine/base/KTObject.h"
#include "engine/render/KTGLBufferedNode.h"

namespace ostrevia {

// Fixed-capacity vertex arrays filled vertex by vertex (other attributes first, the position
// last, which advances the cursor) and uploaded to GL buffers only when something changed.
class Mesh : public kite::KTObject, private kite::KTGLBufferedNode
{
public:
    // Keep the arrays in GL buffer objects; when clear they are passed from memory at draw time.
    static bool globalVBO;

    Mesh();

    static Mesh* createWithData(int vertexCount, bool colors, bool texCoords, bool normals);
    bool initWithData(int vertexCount, bool colors, bool texCoords, bool normals);

    void texCoord(float u, float v);
    void color(float r, float g, float b, float a);
    void normal(float x, float y, float z);
    void vertex(float x, float y, float z);
    // Every vertex up to the capacity.
    void setColor(float r, float g, float b, float a);

    // Uploads the arrays and starts the next set of vertices at 0.
    void update();
    // Draws the vertices written before the last upload, from `first`; `count` is not used.
    void render(int mode, int first, int count);
    void render(int mode);

    int getCapacity() const { return capacity; }
    int getDrawnVertexCount() const { return drawnCount; }
    bool isDirty() const { return dirty; }
    const std::vector<float>& getPositions() const { return positions; }
    const std::vector<float>& getColors() const { return colors; }
    const std::vector<float>& getTexCoords() const { return texCoords; }
    const std::vector<float>& getNormals() const { return normals; }

private:
    enum Slot { kPositions, kColors, kTexCoords, kNormals };

    // The cursor's vertex in an array of `size` floats per vertex, or null when the array is
    // absent or the cursor is past the capacity.
    float* at(std::vector<float>& array, int size);
    void upload(std::vector<float>& array, Slot slot);
    void bindAttribute(unsigned attribute, int size, std::vector<float>& array, Slot slot);

    int capacity;
    std::vector<float> positions;
    std::vector<float> colors;
    std::vector<float> texCoords;
    std::vector<float> normals;
    int cursor;
    int drawnCount;
    bool dirty;
};

} // namespace ostrevia

#endif
