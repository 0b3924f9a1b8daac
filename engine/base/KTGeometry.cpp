/*
 * Does float arithmetic and comparisons for points, sizes and rectangles, and builds them from
 * property-list text. Rectangle tests work on the edges derived from origin and size, and two
 * rectangles are equal when both of those parts are. The text readers rest on splitWithForm, which
 * checks the braces and cuts out two pieces, and on readPair, which turns the pieces into floats.
 * The rectangle reader first cuts its text into two such pairs.
 */
#include "engine/base/KTGeometry.h"

#include "engine/base/KTPointExtension.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace kite {

// KTPoint

KTPoint::KTPoint(const KTSize& size) : x(size.width), y(size.height) {}

KTPoint& KTPoint::operator=(const KTSize& size)
{
    setPoint(size.width, size.height);
    return *this;
}

void KTPoint::setPoint(float px, float py)
{
    x = px;
    y = py;
}

KTPoint KTPoint::operator+(const KTPoint& right) const { return KTPoint(x + right.x, y + right.y); }

KTPoint KTPoint::operator-(const KTPoint& right) const { return KTPoint(x - right.x, y - right.y); }

KTPoint KTPoint::operator-() const { return KTPoint(-x, -y); }

KTPoint KTPoint::operator*(float a) const { return KTPoint(x * a, y * a); }

KTPoint KTPoint::operator/(float a) const { return KTPoint(x / a, y / a); }

// The tolerance is absolute. From 1 upward neighbouring floats lie at least FLT_EPSILON apart, so
// there only identical values match, while closer to zero small differences still pass.
bool KTPoint::equals(const KTPoint& target) const
{
    return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON;
}

bool KTPoint::fuzzyEquals(const KTPoint& target, float variance) const
{
    return x - variance <= target.x && target.x <= x + variance
        && y - variance <= target.y && target.y <= y + variance;
}

float KTPoint::getAngle(const KTPoint& other) const
{
    const KTPoint a = ktpNormalize(*this);
    const KTPoint b = ktpNormalize(other);
    // The cross product carries the sine and the dot product the cosine, so atan2 keeps the
    // turning direction and covers -pi to pi. From (1,0) to (0,1) they are 1 and 0, which gives
    // pi/2; the other way round gives -pi/2.
    const float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    return std::fabs(angle) < FLT_EPSILON ? 0.0f : angle;
}

// Rotates the offset from the pivot, then adds the pivot back. The angle is in radians: (2,1)
// around (1,1) by pi/2 has the offset (1,0), which turns into (0,1), so the result is about (1,2).
KTPoint KTPoint::rotateByAngle(const KTPoint& pivot, float angle) const
{
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return KTPoint(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
}

// KTSize

KTSize::KTSize(const KTPoint& point) : width(point.x), height(point.y) {}

KTSize& KTSize::operator=(const KTPoint& point)
{
    setSize(point.x, point.y);
    return *this;
}

void KTSize::setSize(float w, float h)
{
    width = w;
    height = h;
}

KTSize KTSize::operator+(const KTSize& right) const
{
    return KTSize(width + right.width, height + right.height);
}

KTSize KTSize::operator-(const KTSize& right) const
{
    return KTSize(width - right.width, height - right.height);
}

KTSize KTSize::operator*(float a) const { return KTSize(width * a, height * a); }

KTSize KTSize::operator/(float a) const { return KTSize(width / a, height / a); }

bool KTSize::equals(const KTSize& target) const
{
    return std::fabs(width - target.width) < FLT_EPSILON
        && std::fabs(height - target.height) < FLT_EPSILON;
}

// KTRect

void KTRect::setRect(float x, float y, float width, float height)
{
    origin.setPoint(x, y);
    size.setSize(width, height);
}

float KTRect::getMinX() const { return origin.x; }

// The literal 0.5 is a double, so the sum is formed in double precision and narrowed to float at
// the end.
float KTRect::getMidX() const { return static_cast<float>(origin.x + size.width * 0.5); }

// With a negative width this lies left of getMinX, since the edges are not swapped; containsPoint
// and intersectsRect use the edges as they come.
float KTRect::getMaxX() const { return origin.x + size.width; }

float KTRect::getMinY() const { return origin.y; }

float KTRect::getMidY() const { return static_cast<float>(origin.y + size.height * 0.5); }

float KTRect::getMaxY() const { return origin.y + size.height; }

bool KTRect::equals(const KTRect& rect) const
{
    return origin.equals(rect.origin) && size.equals(rect.size);
}

bool KTRect::containsPoint(const KTPoint& point) const
{
    return getMinX() <= point.x && point.x <= getMaxX()
        && getMinY() <= point.y && point.y <= getMaxY();
}

bool KTRect::intersectsRect(const KTRect& rect) const
{
    // Two rectangles are apart when one ends before the other begins on either axis. The
    // comparisons are strict, so the spans 0 to 10 and 10 to 20 still meet.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX()
             || getMaxY() < rect.getMinY() || rect.getMaxY() < getMinY());
}

// Text forms

bool splitWithForm(const char* text, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (text == nullptr || *text == '\0') {
        return false;
    }
    const std::string content(text);
    const size_t open = content.find('{');
    const size_t close = content.find('}');
    // Text before the first opening brace and after the first closing one is ignored, but the
    // braces must come in that order.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    const std::string inner = content.substr(open + 1, close - open - 1);
    // A second opening brace means nested text: "{{1,2},{3,4}}" leaves "{1,2" here and is refused
    // as a pair.
    if (inner.empty() || inner.find('{') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    for (size_t comma = inner.find(','); comma != std::string::npos; comma = inner.find(',', start)) {
        pieces.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(inner.substr(start));
    // The piece after the last comma was added above, so "{1,2,3}" arrives with three pieces and
    // "{,5}" with an empty first one; both are refused.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

namespace {

// Reads the two numbers of a "{a,b}" text; false when the text has another form.
bool readPair(const char* text, float& first, float& second)
{
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces)) {
        return false;
    }
    // The outputs are written only once the form is accepted. atof gives 0 for a piece that does
    // not start with a number, so "{a,5}" reads as 0 and 5 and does not fail.
    first = static_cast<float>(std::atof(pieces[0].c_str()));
    second = static_cast<float>(std::atof(pieces[1].c_str()));
    return true;
}

} // namespace

KTPoint KTPointFromString(const char* text)
{
    KTPoint point;
    return readPair(text, point.x, point.y) ? point : KTPointZero;
}

KTSize KTSizeFromString(const char* text)
{
    KTSize size;
    return readPair(text, size.width, size.height) ? size : KTSizeZero;
}

KTRect KTRectFromString(const char* text)
{
    if (text == nullptr) {
        return KTRectZero;
    }
    const std::string content(text);
    const size_t open = content.find('{');
    size_t close = std::string::npos;
    // The third closing brace ends the whole rectangle: in "{{1,2},{3,4}}" the first two close the
    // point and the size. The search starts at 0, then just behind the last brace found.
    for (int found = 0; found < 3; ++found) {
        close = content.find('}', close == std::string::npos ? 0 : close + 1);
        if (close == std::string::npos) {
            return KTRectZero;
        }
    }
    if (open == std::string::npos || close < open) {
        return KTRectZero;
    }
    const std::string inner = content.substr(open + 1, close - open - 1);
    const size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) {
        return KTRectZero;
    }
    // Searching from the point's closing brace skips the comma inside the point. For the inner
    // text "{1,2},{3,4}" the brace is at 4 and the comma at 5, which leaves "{1,2}" and "{3,4}".
    const size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) {
        return KTRectZero;
    }
    KTRect rect;
    // If either half fails, the zero rectangle is returned, so a half-filled one never gets out.
    if (!readPair(inner.substr(0, comma).c_str(), rect.origin.x, rect.origin.y)
        || !readPair(inner.substr(comma + 1).c_str(), rect.size.width, rect.size.height)) {
        return KTRectZero;
    }
    return rect;
}

} // namespace kite
