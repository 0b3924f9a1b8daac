/*
 * Turns the frames of a sheet into one packed texture plus a text description, and the cells of a
 * character map into a plain row image. For a sheet, each frame is painted, trimmed to its visible
 * pixels and, for XML, given a convex outline; the frames are then sorted, packed, copied into the
 * atlas and described. Packed records carry the results from step to step, so the order matters:
 * outlines need the trim, and copying, edge repetition and both descriptions need the positions
 * set by packing. Images and descriptions are first written under a ".tmp" name and then renamed.
 */
#include "tools/artgen/SheetWriter.h"

#include "tools/artgen/FramePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace artgen {

namespace {

// Pixels around every packed frame, so that filtering never reads a neighbour.
constexpr int kPadding = 2;
// A polygon pays off when it covers at most this share of its trimmed rectangle.
constexpr double kPolygonWorthIt = 0.85;
// Outline points are snapped outwards to this grid (pixels) to keep the outlines short.
constexpr int kOutlineGrid = 1;
// Longer outlines cost more vertices than the fill they save.
constexpr size_t kMaxOutlineVertices = 8;

// Signed, because cross() works on differences that can be negative. Outline points lie on pixel
// edges, not pixel centres.
struct Point {
    long x;
    long y;
};

// One frame on its way through writeSheet. Copies share the same surface pointer without counting
// references, so writeSheet destroys each surface once, at its end. The source pointer refers into
// the sheet's own frame list, which has to outlive this record.
struct Packed {
    const FrameSpec* source = nullptr;
    cairo_surface_t* surface = nullptr;
    int width = 0;   // untrimmed, pixels
    int height = 0;
    int trimX = 0;   // trimmed region inside the untrimmed image, pixels
    int trimY = 0;
    int trimW = 0;
    int trimH = 0;
    // Top left corner of the trimmed region in the texture, set by pack().
    int atlasX = 0;
    int atlasY = 0;
    // Empty means that the whole trimmed rectangle is drawn.
    std::vector<Point> outline;  // untrimmed pixel coordinates, y down, convex, clockwise on screen
};

// Reads the pixel as a native 32-bit word, in which ARGB32 keeps alpha in the top byte whatever
// the machine's byte order. There is no bounds check: x and y have to lie inside the surface.
uint8_t alphaAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t pixel;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return static_cast<uint8_t>(pixel >> 24);
}

// Finds the bounding box of all pixels that are not fully transparent. The limits start inverted,
// so the first visible pixel sets all four, and maxX still at -1 afterwards means there was none.
void trim(Packed& frame)
{
    int minX = frame.width;
    int minY = frame.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (alphaAt(frame.surface, x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        // An empty picture still needs a region: one transparent pixel in the middle.
        frame.trimX = frame.width / 2;
        frame.trimY = frame.height / 2;
        frame.trimW = frame.trimH = 1;
        return;
    }
    frame.trimX = minX;
    frame.trimY = minY;
    // Both limits are inclusive, hence the 1: visible columns 3 to 7 give trimX 3 and trimW 5.
    frame.trimW = maxX - minX + 1;
    frame.trimH = maxY - minY + 1;
}

// Twice the signed area of the triangle o, a, b. As y points down, a positive value is a clockwise
// turn on screen: (0,0), (1,0), (1,1) gives 1. Zero means the three points are in line.
long cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (monotone chain) of the opaque rows' ends, snapped outwards and kept inside the trim.
std::vector<Point> hull(const Packed& frame)
{
    const int left = frame.trimX;
    const int top = frame.trimY;
    const int right = frame.trimX + frame.trimW;
    const int bottom = frame.trimY + frame.trimH;
    // With a grid of 1 both helpers return v unchanged; with 4, a value of 5 would become 4 or 8.
    // The limits keep a coarser grid from leaving the trimmed region.
    auto snapDown = [](int v, int lo) { return std::max(lo, v / kOutlineGrid * kOutlineGrid); };
    auto snapUp = [](int v, int hi) { return std::min(hi, (v + kOutlineGrid - 1) / kOutlineGrid * kOutlineGrid); };
    std::vector<Point> points;
    // Only the first and last visible pixel of a row can touch the hull, since whatever lies
    // between them is inside it anyway.
    for (int y = top; y < bottom; ++y) {
        int first = -1;
        int last = -1;
        for (int x = left; x < right; ++x) {
            if (alphaAt(frame.surface, x, y) != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0) {
            continue;
        }
        // A pixel counts as a square, so its far edges are at y + 1 and last + 1. Using pixel
        // positions alone would cut off the last row and column.
        const long y0 = snapDown(y, top);
        const long y1 = snapUp(y + 1, bottom);
        const long x0 = snapDown(first, left);
        const long x1 = snapUp(last + 1, right);
        points.push_back({x0, y0});
        points.push_back({x0, y1});
        points.push_back({x1, y0});
        points.push_back({x1, y1});
    }
    // The chain below relies on this order by x, then y. It also puts equal points side by side
    // for unique(); neighbouring rows with the same ends share corners.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    // Happens only for an empty picture, because a single visible row already yields four
    // different corners.
    if (points.size() < 3) {
        return {};
    }
    std::vector<Point> result(points.size() * 2);
    size_t k = 0;
    for (const Point& p : points) {
        // Drops the last point while it does not make a clockwise turn towards p. Zero counts as
        // well, so points along a straight edge vanish. This pass runs left to right along the
        // upper side on screen.
        while (k >= 2 && cross(result[k - 2], result[k - 1], p) <= 0) {
            --k;
        }
        result[k++] = p;
    }
    // The way back along the lower side, starting at the last but one point because the last is
    // already in the result. The bound in lower protects the first chain from being popped.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(result[k - 2], result[k - 1], points[i]) <= 0) {
            --k;
        }
        result[k++] = points[i];
    }
    // The second pass ends on the starting point, which would otherwise appear twice.
    result.resize(k - 1);
    return result;
}

// Fewer corners for an outline that still holds every pixel: repeatedly drop the edge whose
// neighbours, extended to their crossing, add the least area; corners are then rounded outwards
// and kept inside the trimmed region.
std::vector<Point> reduce(const std::vector<Point>& hull, size_t maxCorners, const Packed& frame)
{
    struct P {
        double x, y;
    };
    std::vector<P> polygon;
    for (const Point& p : hull) {
        polygon.push_back({double(p.x), double(p.y)});
    }
    auto crossOf = [](const P& u, const P& v) { return u.x * v.y - u.y * v.x; };
    while (polygon.size() > maxCorners) {
        const size_t n = polygon.size();
        size_t best = n;
        double bestArea = 0;
        P bestPoint{};
        // Tries to remove the edge from b to c by extending a-b beyond b and d-c beyond c until
        // they meet in x.
        for (size_t i = 0; i < n; ++i) {
            const P& a = polygon[(i + n - 1) % n];
            const P& b = polygon[i];
            const P& c = polygon[(i + 1) % n];
            const P& d = polygon[(i + 2) % n];
            const P ab{b.x - a.x, b.y - a.y};
            const P dc{d.x - c.x, d.y - c.y};
            // Parallel neighbours never meet, and dividing by a value this small would be
            // meaningless.
            const double denominator = crossOf(ab, dc);
            if (std::abs(denominator) < 1e-9) {
                continue;
            }
            const P ac{c.x - a.x, c.y - a.y};
            // Solves a + t * ab = c + u * dc. For a (0,0), b (6,0), c (8,2), d (8,8), t is 4/3 and
            // u is -1/3, so x is (8,0) and the added triangle has area 2.
            const double t = crossOf(ac, dc) / denominator;
            const double u = crossOf(ac, ab) / denominator;
            // The crossing has to lie past b as seen from a and past c as seen from d; elsewhere
            // the new corner would not enclose the old edge.
            if (t < 1.0 || u > 0.0) {
                continue;
            }
            const P x{a.x + t * ab.x, a.y + t * ab.y};
            const double added = std::abs(crossOf({x.x - b.x, x.y - b.y}, {c.x - b.x, c.y - b.y})) / 2;
            if (best == n || added < bestArea) {
                best = i;
                bestArea = added;
                bestPoint = x;
            }
        }
        // No edge can be removed. The empty result makes writeSheet fall back to the plain
        // rectangle.
        if (best == n) {
            return {};
        }
        // The crossing replaces b, and c goes. The index wraps: when b is the last corner, c is
        // the first.
        polygon[best] = bestPoint;
        polygon.erase(polygon.begin() + static_cast<long>((best + 1) % n));
    }
    // The mean of the corners decides the rounding direction: each coordinate moves away from it.
    P centre{0, 0};
    for (const P& p : polygon) {
        centre.x += p.x / polygon.size();
        centre.y += p.y / polygon.size();
    }
    std::vector<Point> result;
    for (const P& p : polygon) {
        // The small tolerance absorbs floating-point noise, so 8.0000001 becomes 8 and not 9.
        const double x = p.x > centre.x ? std::ceil(p.x - 1e-6) : std::floor(p.x + 1e-6);
        const double y = p.y > centre.y ? std::ceil(p.y - 1e-6) : std::floor(p.y + 1e-6);
        result.push_back({std::clamp(static_cast<long>(x), long(frame.trimX), long(frame.trimX + frame.trimW)),
                          std::clamp(static_cast<long>(y), long(frame.trimY), long(frame.trimY + frame.trimH))});
    }
    return result;
}

// Shoelace formula, with the last corner paired with the first. The absolute value makes the
// direction of the corners irrelevant, and an empty polygon gives 0.
double area(const std::vector<Point>& polygon)
{
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(sum) / 2;
}

// Shelf packing into a texture `width` pixels wide; returns the height used.
int pack(std::vector<Packed>& frames, int width)
{
    // Expects the tallest frames first and a width that holds the widest frame with padding on
    // both sides. With width 64 and two frames of 30x20 and 30x10, the first lands at (2,2); the
    // second would need 34 + 30 + 2 = 66, so it opens a shelf at y 24, and the height used is 36.
    int x = kPadding;
    int y = kPadding;
    int shelf = 0;
    for (Packed& frame : frames) {
        if (x + frame.trimW + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        frame.atlasX = x;
        frame.atlasY = y;
        x += frame.trimW + kPadding;
        shelf = std::max(shelf, frame.trimH);
    }
    return y + shelf + kPadding;
}

// Works character by character, so an ampersand it has just added is not escaped again.
// Apostrophes may stay, as the attributes are written in double quotes.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Drops trailing zeros: 3 is written as "3" and a half-pixel offset as "1.5".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Writing beside the target and renaming afterwards means a failed write leaves an existing file
// untouched. The inner block closes the stream before the rename.
bool writeFile(const std::filesystem::path& path, const std::string& contents)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << contents;
        // Flushing brings out errors still hidden in the buffer. A file that could not be opened
        // is reported here too, since its stream stays failed.
        if (!out.flush()) {
            std::cerr << temporary << ": cannot write\n";
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::cerr << path << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

std::string xmlDescription(const std::vector<Packed>& frames, const std::string& image, int width, int height)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<TextureAtlas imagePath=\"" << escapeXml(image) << "\" width=\"" << width << "\" height=\"" << height
        << "\">\n";
    for (const Packed& f : frames) {
        out << "  <sprite n=\"" << escapeXml(f.source->name) << "\" x=\"" << f.atlasX << "\" y=\"" << f.atlasY
            << "\" w=\"" << f.trimW << "\" h=\"" << f.trimH << "\" oX=\"" << f.trimX << "\" oY=\"" << f.trimY
            << "\" oW=\"" << f.width << "\" oH=\"" << f.height << "\"";
        // Without an outline the sprite element has no children.
        if (f.outline.empty()) {
            out << "/>\n";
            continue;
        }
        out << ">\n    <vertices>";
        for (size_t i = 0; i < f.outline.size(); ++i) {
            out << (i ? " " : "") << f.outline[i].x << " " << f.outline[i].y;
        }
        out << "</vertices>\n    <verticesUV>";
        for (size_t i = 0; i < f.outline.size(); ++i) {
            // Moves a corner from the untrimmed picture into the texture: with trimX 3 and atlasX
            // 34, x 5 becomes 36.
            out << (i ? " " : "") << f.atlasX + f.outline[i].x - f.trimX << " " << f.atlasY + f.outline[i].y - f.trimY;
        }
        out << "</verticesUV>\n    <triangles>";
        // A fan around corner 0, which suffices for a convex outline: four corners give "0 1 2 0 2
        // 3".
        for (size_t i = 1; i + 1 < f.outline.size(); ++i) {
            out << (i > 1 ? " " : "") << 0 << " " << i << " " << i + 1;
        }
        out << "</triangles>\n  </sprite>\n";
    }
    out << "</TextureAtlas>\n";
    return out.str();
}

std::string plistDescription(const std::vector<Packed>& frames, const std::string& image, int width, int height)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const Packed& f : frames) {
        // Distance from the centre of the full picture to the centre of the trimmed region, with y
        // turned to point up. For a 10x10 picture with trim (2,0) and size 4x4 this gives -1 and
        // 3.
        const double offsetX = f.trimX + f.trimW * 0.5 - f.width * 0.5;
        const double offsetY = -(f.trimY + f.trimH * 0.5 - f.height * 0.5);
        out << "    <key>" << escapeXml(f.source->name) << "</key>\n    <dict>\n"
            << "      <key>frame</key>\n      <string>{{" << f.atlasX << "," << f.atlasY << "},{" << f.trimW << ","
            << f.trimH << "}}</string>\n"
            << "      <key>offset</key>\n      <string>{" << number(offsetX) << "," << number(offsetY) << "}</string>\n"
            << "      <key>rotated</key>\n      <false/>\n"
            << "      <key>sourceColorRect</key>\n      <string>{{" << f.trimX << "," << f.trimY << "},{" << f.trimW
            << "," << f.trimH << "}}</string>\n"
            << "      <key>sourceSize</key>\n      <string>{" << f.width << "," << f.height << "}</string>\n"
            << "    </dict>\n";
    }
    out << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
        << "    <key>format</key>\n    <integer>2</integer>\n"
        << "    <key>size</key>\n    <string>{" << width << "," << height << "}</string>\n"
        << "    <key>textureFileName</key>\n    <string>" << escapeXml(image) << "</string>\n"
        << "  </dict>\n</dict>\n</plist>\n";
    return out.str();
}

// Frames whose picture reaches their own border get that border repeated into the padding: a
// filtered draw samples half a texel outside the frame, and sprites that meet edge to edge (the
// mirrored quarters of a full-screen overlay) would otherwise show a seam where they meet.
void extrudeEdges(cairo_surface_t* atlas, const std::vector<Packed>& frames)
{
    // Cairo requires a flush before its pixels are changed directly, and mark_dirty afterwards.
    cairo_surface_flush(atlas);
    unsigned char* data = cairo_image_surface_get_data(atlas);
    const int stride = cairo_image_surface_get_stride(atlas);
    // The stride counts bytes, so it is added before the cast to 32-bit pixels.
    auto pixel = [data, stride](int x, int y) { return reinterpret_cast<uint32_t*>(data + y * stride) + x; };
    for (const Packed& f : frames) {
        const int left = f.atlasX;
        const int top = f.atlasY;
        const int right = f.atlasX + f.trimW - 1;
        const int bottom = f.atlasY + f.trimH - 1;
        for (int y = top; y <= bottom; ++y) {
            // Trimmed sides that do not reach the picture's border keep their transparent padding.
            // Just one of the two padding pixels is filled, so neighbouring frames do not write
            // over each other's copies.
            if (f.trimX == 0) {
                *pixel(left - 1, y) = *pixel(left, y);
            }
            if (f.trimX + f.trimW == f.width) {
                *pixel(right + 1, y) = *pixel(right, y);
            }
        }
        for (int x = left; x <= right; ++x) {
            if (f.trimY == 0) {
                *pixel(x, top - 1) = *pixel(x, top);
            }
            if (f.trimY + f.trimH == f.height) {
                *pixel(x, bottom + 1) = *pixel(x, bottom);
            }
        }
    }
    cairo_surface_mark_dirty(atlas);
}

} // namespace

// A frame that fails is skipped and the others are still packed and written, so one run can report
// several bad frames while the result is false.
bool writeSheet(const SheetSpec& sheet, int scale, const std::string& root)
{
    std::vector<Packed> frames;
    bool ok = true;
    for (const FrameSpec& source : sheet.frames) {
        if (sheet.form == "xml") {
            std::string lower = source.name;
            // Case is ignored, so an ending of ".PNG" is refused as well.
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0) {
                // The XML reader drops a ".png" ending from frame names.
                std::cerr << sheet.name << ": frame " << source.name << " needs a property-list sheet\n";
                ok = false;
                continue;
            }
        }
        Packed frame;
        frame.source = &source;
        frame.surface = paintFrame(source, scale);
        if (frame.surface == nullptr) {
            ok = false;
            continue;
        }
        // Must match the size of the painted surface, because trim() uses these values as its
        // bounds for reading pixels.
        frame.width = source.width * scale;
        frame.height = source.height * scale;
        trim(frame);
        if (sheet.form == "xml") {
            std::vector<Point> outline = reduce(hull(frame), kMaxOutlineVertices, frame);
            // Fewer than three corners means that no outline was found. For a trimmed region of
            // 100x50, an outline is kept up to an area of 4250.
            if (outline.size() >= 3 && area(outline) <= kPolygonWorthIt * frame.trimW * frame.trimH) {
                frame.outline = std::move(outline);
            }
        }
        frames.push_back(frame);
    }
    // Tallest first lets the first frame of a shelf set its height, which wastes little space.
    // Breaking ties by name keeps the layout independent of the order in the source.
    std::stable_sort(frames.begin(), frames.end(), [](const Packed& a, const Packed& b) {
        return a.trimH != b.trimH ? a.trimH > b.trimH : a.source->name < b.source->name;
    });
    double totalArea = 0;
    int widest = 0;
    for (const Packed& f : frames) {
        totalArea += double(f.trimW + kPadding) * (f.trimH + kPadding);
        widest = std::max(widest, f.trimW + 2 * kPadding);
    }
    // Doubles the width until the widest frame fits and a square of that width holds the padded
    // area plus 15 percent for gaps. An area of 10000 needs 11500: 64 gives 4096, 128 gives 16384,
    // so 128 is taken.
    int width = 64;
    while (width < widest || double(width) * width < totalArea * 1.15) {
        width *= 2;
    }
    // Rounds up to a multiple of 8, for example 36 to 40.
    const int height = (pack(frames, width) + 7) / 8 * 8;

    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(atlas);
    // Copies colour and alpha as they are instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const Packed& f : frames) {
        // Shifts the picture so that its trimmed corner lands on the atlas position. The rectangle
        // limits the copy; with this operator, transparent margins would otherwise erase
        // neighbouring frames.
        cairo_set_source_surface(cr, f.surface, f.atlasX - f.trimX, f.atlasY - f.trimY);
        cairo_rectangle(cr, f.atlasX, f.atlasY, f.trimW, f.trimH);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    extrudeEdges(atlas, frames);

    const std::filesystem::path base = std::filesystem::path(root) / sheet.name;
    std::filesystem::create_directories(base.parent_path());
    const std::string image = base.filename().string() + ".png";
    const std::string pngTemporary = base.string() + ".png.tmp";
    if (cairo_surface_write_to_png(atlas, pngTemporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::cerr << pngTemporary << ": cannot write\n";
        ok = false;
    } else {
        std::filesystem::rename(pngTemporary, base.string() + ".png");
    }
    cairo_surface_destroy(atlas);
    const std::string description = sheet.form == "xml" ? xmlDescription(frames, image, width, height)
                                                        : plistDescription(frames, image, width, height);
    // The call stands before the && so that the description is written even after an earlier
    // failure.
    ok = writeFile(base.string() + "." + sheet.form, description) && ok;
    for (Packed& f : frames) {
        cairo_surface_destroy(f.surface);
    }
    return ok;
}

// Cells are placed by index and never trimmed or padded, so they all need the size of the first
// one.
bool writeCharacterMap(const SheetSpec& map, int scale, const std::string& root)
{
    if (map.frames.empty()) {
        std::cerr << map.name << ": a character map needs cells\n";
        return false;
    }
    const int cellWidth = map.frames.front().width * scale;
    const int cellHeight = map.frames.front().height * scale;
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cellWidth * int(map.frames.size()), cellHeight);
    cairo_t* cr = cairo_create(image);
    bool ok = true;
    for (size_t i = 0; i < map.frames.size(); ++i) {
        const FrameSpec& cell = map.frames[i];
        // The loop goes on after a bad cell to report further ones, but ok stays false and no
        // image is written.
        if (cell.width * scale != cellWidth || cell.height * scale != cellHeight) {
            std::cerr << map.name << ": cell " << cell.name << " differs in size from the first\n";
            ok = false;
            continue;
        }
        cairo_surface_t* surface = paintFrame(cell, scale);
        if (surface == nullptr) {
            ok = false;
            continue;
        }
        cairo_set_source_surface(cr, surface, double(i) * cellWidth, 0);
        cairo_paint(cr);
        cairo_surface_destroy(surface);
    }
    cairo_destroy(cr);
    const std::filesystem::path path = std::filesystem::path(root) / map.name;
    std::filesystem::create_directories(path.parent_path());
    const std::string temporary = path.string() + ".tmp";
    // Unlike a sheet, a map is written only when each cell succeeded, since a skipped one would
    // leave a gap in the row.
    if (ok && cairo_surface_write_to_png(image, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::cerr << temporary << ": cannot write\n";
        ok = false;
    } else if (ok) {
        std::filesystem::rename(temporary, path);
    }
    cairo_surface_destroy(image);
    return ok;
}

} // namespace artgen
