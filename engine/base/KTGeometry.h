#ifndef KITE_BASE_KTGEOMETRY_H
#define KITE_BASE_KTGEOMETRY_H

#include <string>
#include <vector>

namespace kite {

class KTSize;

// A point (or 2D vector) in single-precision floats, copied by value.
class KTPoint {
public:
    float x;
    float y;

    constexpr KTPoint() : x(0.0f), y(0.0f) {}
    constexpr KTPoint(float px, float py) : x(px), y(py) {}
    constexpr KTPoint(const KTPoint& other) = default;
    KTPoint(const KTSize& size);

    KTPoint& operator=(const KTPoint& other) = default;
    KTPoint& operator=(const KTSize& size);

    void setPoint(float px, float py);

    KTPoint operator+(const KTPoint& right) const;
    KTPoint operator-(const KTPoint& right) const;
    KTPoint operator-() const;
    KTPoint operator*(float a) const;
    KTPoint operator/(float a) const;

    // Both components differ by less than FLT_EPSILON.
    bool equals(const KTPoint& target) const;
    // Both components of target lie within [this - variance, this + variance].
    bool fuzzyEquals(const KTPoint& target, float variance) const;
    // Signed angle in radians from this direction to other's.
    float getAngle(const KTPoint& other) const;
    KTPoint rotateByAngle(const KTPoint& pivot, float angle) const;
};

class KTSize {
public:
    float width;
    float height;

    constexpr KTSize() : width(0.0f), height(0.0f) {}
    constexpr KTSize(float w, float h) : width(w), height(h) {}
    constexpr KTSize(const KTSize& other) = default;
    KTSize(const KTPoint& point);

    KTSize& operator=(const KTSize& other) = default;
    KTSize& operator=(const KTPoint& point);

    void setSize(float w, float h);

    KTSize operator+(const KTSize& right) const;
    KTSize operator-(const KTSize& right) const;
    KTSize operator*(float a) const;
    KTSize operator/(float a) const;

    bool equals(const KTSize& target) const;
};

class KTRect {
public:
    KTPoint origin;
    KTSize size;

    constexpr KTRect() = default;
    constexpr KTRect(float x, float y, float width, float height)
        : origin(x, y), size(width, height) {}
    constexpr KTRect(const KTRect& other) = default;

    KTRect& operator=(const KTRect& other) = default;

    // Negative sizes are kept as given.
    void setRect(float x, float y, float width, float height);

    float getMinX() const;
    float getMidX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMidY() const;
    float getMaxY() const;

    bool equals(const KTRect& rect) const;
    // The edges belong to the rectangle.
    bool containsPoint(const KTPoint& point) const;
    // Rectangles that only touch intersect.
    bool intersectsRect(const KTRect& rect) const;
};

// Internal constants: every source file gets its own copy, so never compare their addresses.
constexpr KTPoint KTPointZero(0.0f, 0.0f);
constexpr KTSize KTSizeZero(0.0f, 0.0f);
constexpr KTRect KTRectZero(0.0f, 0.0f, 0.0f, 0.0f);

// Parsers of the property-list text forms "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Numbers are
// read with atof; text of any other form gives the zero value.
KTPoint KTPointFromString(const char* text);
KTSize KTSizeFromString(const char* text);
KTRect KTRectFromString(const char* text);

// Splits "{first,second}" into its two pieces; true only when both are non-empty.
// On false the output list is left empty.
bool splitWithForm(const char* text, std::vector<std::string>& pieces);

} // namespace kite

#endif
