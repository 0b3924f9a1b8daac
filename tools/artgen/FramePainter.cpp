/*
 * Draws the pictures of a war game with cairo: map hexes, units, effects, interface parts and
 * controller help. paintFrame looks up a frame's style in a table of painters, makes a surface of
 * the scaled size and gives the painter a context in unscaled units. The painters read what to
 * draw from the frame's positional text arguments, with defaults for absent ones, and build on
 * shared helpers for colours, paths, text and symbols. Random detail is seeded from the frame's
 * name or an argument, so a picture doesn't depend on which frames were painted before it.
 */
#include "tools/artgen/FramePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace artgen {

namespace {

// Channels run from 0 to 1, the range cairo expects. There is no alpha here: opacity is passed
// separately, in set() or in gradient stops, so one colour serves for both solid and see-through
// drawing.
struct Colour {
    double r, g, b;
};

// The map is built on the first call and lives until the program ends, so the reference stays
// valid. Names are matched by case: the faction names start with a capital and the plain colours
// don't, so "german" would not be found.
const std::map<std::string, Colour>& palette()
{
    static const std::map<std::string, Colour> colours = {
        {"German", {0.45, 0.47, 0.50}},   {"Soviet", {0.36, 0.45, 0.26}},  {"Neutral", {0.62, 0.55, 0.40}},
        {"green", {0.30, 0.66, 0.31}},    {"red", {0.78, 0.17, 0.13}},     {"blue", {0.20, 0.42, 0.72}},
        {"gold", {0.91, 0.72, 0.19}},     {"silver", {0.75, 0.77, 0.80}},  {"steel", {0.36, 0.41, 0.45}},
        {"dark", {0.16, 0.18, 0.20}},     {"white", {0.96, 0.96, 0.94}},   {"black", {0.05, 0.05, 0.05}},
        {"orange", {0.93, 0.52, 0.13}},   {"cyan", {0.25, 0.78, 0.85}},    {"purple", {0.50, 0.30, 0.62}},
        {"brown", {0.45, 0.31, 0.18}},    {"sand", {0.85, 0.76, 0.55}},    {"grey", {0.55, 0.55, 0.55}},
        {"paper", {0.93, 0.89, 0.78}},    {"sky", {0.45, 0.66, 0.86}},     {"youtube", {0.85, 0.10, 0.10}},
        {"facebook", {0.23, 0.35, 0.60}}, {"instagram", {0.76, 0.21, 0.52}},
    };
    return colours;
}

// An unknown name gives mid grey without a message, so a misspelt colour in a frame's arguments
// shows up as a grey part in the picture and not as an error. The result is a copy.
Colour colour(const std::string& name)
{
    auto found = palette().find(name);
    return found != palette().end() ? found->second : Colour{0.5, 0.5, 0.5};
}

// Below 1 the factor darkens by scaling towards black; from 1 up, the part above 1 is the share of
// the way to white. A factor of 2 is therefore pure white, and larger ones would leave the 0 to 1
// range.
Colour shade(const Colour& c, double factor)
{
    // With v = 0.4, a factor of 1.25 gives 0.4 + 0.6 * 0.25 = 0.55 and a factor of 0.6 gives 0.24.
    // Plain multiplication above 1 could overflow a bright channel; moving towards white cannot,
    // up to a factor of 2.
    auto f = [factor](double v) { return factor >= 1.0 ? v + (1.0 - v) * (factor - 1.0) : v * factor; };
    return {f(c.r), f(c.g), f(c.b)};
}

// The source stays on the context until something replaces it. Path helpers such as star() and
// roundedRect() leave it alone, but emblem(), text(), wheel() and symbol() set their own, so a
// colour must be set again after calling them.
void set(cairo_t* cr, const Colour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A small deterministic generator so that the same sources always give the same pixels.
struct Random {
    // Fixed at 32 bits because both the seeding and the stepping rely on unsigned wrap-around; a
    // wider type would give other sequences and so change the existing pictures.
    uint32_t state;
    // The seed text is hashed with 32-bit FNV-1a, so names that differ in one character start from
    // unrelated states. An empty seed is valid and leaves the starting constant.
    explicit Random(const std::string& seed) : state(2166136261u)
    {
        // Reading the bytes as unsigned char keeps those above 127 from being sign-extended into
        // the upper bits, which would make the hash depend on the platform's char type.
        for (unsigned char ch : seed) {
            state = (state ^ ch) * 16777619u;
        }
    }
    // Gives a value from 0 up to but not including 1. Each call moves the sequence on, so adding,
    // dropping or reordering a call in a painter changes the random details drawn after it.
    double next()
    {
        // One step of a linear congruential generator modulo 2^32. The low bits of such a
        // generator repeat with short periods, so the low 8 are dropped and the other 24 are
        // divided by 2^24 = 16777216.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// The fallback stands in for an argument past the end of the list. One that is present but empty
// is returned as it is, so it doesn't bring the default back.
std::string arg(const FrameSpec& f, size_t index, const std::string& fallback = "")
{
    return index < f.args.size() ? f.args[index] : fallback;
}

// The fallback applies just when the argument is missing. Text that atof can't read gives 0, so a
// word in the place of an alpha makes the drawing fully transparent instead of using the default.
double number(const FrameSpec& f, size_t index, double fallback)
{
    return index < f.args.size() ? std::atof(f.args[index].c_str()) : fallback;
}

// Adds a closed rounded rectangle to the current path and leaves filling or stroking to the
// caller. Several calls in a row collect into one path, which the "ammo" symbol and the "finger"
// shape use to fill their parts together.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Capping the radius at half the shorter side keeps opposite corner arcs from crossing: a 20
    // by 8 box asked for r = 6 gets 4 and becomes a pill. A radius of 0 leaves a plain rectangle.
    r = std::min(r, std::min(w, h) / 2);
    // cairo_arc draws a line from the current point to its start. Beginning a new sub-path
    // prevents a stray line from whatever was added to the path before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Adds a hexagon with a point at the top and bottom and upright sides. The inset shortens both
// half-axes, so an outline can be moved inwards by half its width and stay inside the frame.
void hexPath(cairo_t* cr, double w, double h, double inset)
{
    const double cx = w / 2;
    const double cy = h / 2;
    const double rx = w / 2 - inset;
    const double ry = h / 2 - inset;
    cairo_move_to(cr, cx, cy - ry);
    // The upright sides run from a quarter to three quarters of the height. For w = 36, h = 40 and
    // no inset the right side goes from (36, 10) to (36, 30).
    cairo_line_to(cr, cx + rx, cy - ry / 2);
    cairo_line_to(cr, cx + rx, cy + ry / 2);
    cairo_line_to(cr, cx, cy + ry);
    cairo_line_to(cr, cx - rx, cy + ry / 2);
    cairo_line_to(cr, cx - rx, cy - ry / 2);
    cairo_close_path(cr);
}

// Adds a closed star to the path by walking twice as many vertices as points, alternating between
// the outer radius and 0.42 of it. The path is neither filled nor stroked here.
void star(cairo_t* cr, double cx, double cy, double r, int points = 5)
{
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? r : r * 0.42;
        // Starting at minus a quarter turn puts the first point straight up, since y grows
        // downwards. With 5 points the 10 vertices stand 36 degrees apart.
        const double angle = -M_PI / 2 + i * M_PI / points;
        const double x = cx + radius * std::cos(angle);
        const double y = cy + radius * std::sin(angle);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// The faction's mark: a black cross edged white, a red star edged dark, a white circle.
void emblem(cairo_t* cr, const std::string& faction, double cx, double cy, double size)
{
    // The size is the full width of the mark before its edging, which reaches a little beyond:
    // about a tenth of the size on each side for the cross. A faction that isn't named here gets
    // the white circle.
    if (faction == "German") {
        const double a = size / 2;
        const double t = size / 6;
        // The first pass lays a larger white cross and the second the black one over it, so the
        // white remains as an edge. For size 30 the white arms are 36 by 16 and the black ones 30
        // by 10.
        for (int pass = 0; pass < 2; ++pass) {
            const double grow = pass == 0 ? t * 0.6 : 0;
            cairo_rectangle(cr, cx - a - grow, cy - t - grow, 2 * (a + grow), 2 * (t + grow));
            cairo_rectangle(cr, cx - t - grow, cy - a - grow, 2 * (t + grow), 2 * (a + grow));
            set(cr, pass == 0 ? colour("white") : colour("black"));
            // The two bars overlap in the middle. Under the winding rule that square is filled;
            // under the even-odd rule it would stay a hole.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
        }
    } else if (faction == "Soviet") {
        // The darker star is a fifth larger in radius and is painted first, so its rim shows
        // around the red one. Swapping the two would hide the red star.
        star(cr, cx, cy, size / 2 + size / 10);
        set(cr, colour("dark"));
        cairo_fill(cr);
        star(cr, cx, cy, size / 2);
        set(cr, colour("red"));
        cairo_fill(cr);
    } else {
        cairo_arc(cr, cx, cy, size / 2, 0, 2 * M_PI);
        set(cr, colour("white"));
        // The path is kept so the same circle can be stroked. The stroke straddles the rim, which
        // puts half its width outside the given size.
        cairo_fill_preserve(cr);
        set(cr, colour("dark"));
        cairo_set_line_width(cr, size / 10);
        cairo_stroke(cr);
    }
}

// Centres the label's visible ink on (cx, cy), not its advance width or baseline. There is no
// wrapping or shrinking: a caller such as paintPlate must choose a size that fits.
void text(cairo_t* cr, const std::string& label, double cx, double cy, double size, const Colour& c)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    // An empty or blank label has no ink width and is skipped, so the current point and the source
    // colour are then left unchanged.
    if (extents.width > 0) {
        // cairo places text by its baseline origin, and the bearings lead from there to the ink
        // box. With ink 20 by 10 and bearings 1 and -10, centring on (50, 50) puts the origin at
        // (39, 55) and the ink from y 45 to 55.
        cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
        set(cr, c);
        cairo_show_text(cr, label.c_str());
    }
}

// Paints a dark tyre and a grey hub of 0.45 its radius in fixed opaque colours. Since it fills its
// own paths, it must not be called while a path is being built.
void wheel(cairo_t* cr, double x, double y, double r)
{
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    set(cr, colour("dark"));
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
    set(cr, colour("grey"));
    cairo_fill(cr);
}

// ---- terrain -------------------------------------------------------------------------------

void paintHex(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // Argument 0 picks both the ground colour and the features drawn on it. A terrain that is in
    // the colour table but matches no branch below, such as "grass" or "sand", stays a plain
    // shaded hex.
    const std::string terrain = arg(f, 0, "grass");
    static const std::map<std::string, Colour> ground = {
        {"snow", {0.90, 0.93, 0.96}},  {"grass", {0.47, 0.63, 0.30}},  {"forest", {0.36, 0.52, 0.24}},
        {"mountain", {0.55, 0.50, 0.44}}, {"water", {0.27, 0.50, 0.75}}, {"road", {0.50, 0.62, 0.32}},
        {"city", {0.60, 0.58, 0.52}},  {"field", {0.76, 0.68, 0.36}},  {"swamp", {0.38, 0.45, 0.30}},
        {"hill", {0.55, 0.60, 0.35}},  {"sand", {0.85, 0.76, 0.55}},   {"bridge", {0.27, 0.50, 0.75}},
        {"hq", {0.60, 0.58, 0.52}},    {"factory", {0.55, 0.54, 0.50}}, {"airfield", {0.52, 0.60, 0.40}},
        {"snowforest", {0.86, 0.90, 0.93}}, {"rubble", {0.50, 0.47, 0.42}},
        // Winter maps draw their roads, hills and towns on snow.
        {"snowroad", {0.88, 0.91, 0.94}}, {"snowhill", {0.84, 0.87, 0.91}}, {"snowcity", {0.86, 0.89, 0.92}},
    };
    auto found = ground.find(terrain);
    const Colour base = found != ground.end() ? found->second : colour("grass");
    // With no inset the hex touches the frame on all four sides, and the corners outside it stay
    // transparent.
    hexPath(cr, w, h, 0.0);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    // The ground runs from slightly lighter at the top to darker at the bottom. For a channel of
    // 0.5 the stops are 0.56 and 0.425.
    cairo_pattern_add_color_stop_rgb(gradient, 0, shade(base, 1.12).r, shade(base, 1.12).g, shade(base, 1.12).b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, shade(base, 0.85).r, shade(base, 0.85).g, shade(base, 0.85).b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    // The context holds its own reference to a pattern set as its source, so ours can be released
    // here. The fill above has kept the hex path for the clip that follows.
    cairo_pattern_destroy(gradient);
    // The clip below can only be narrowed, not widened, so the state is saved first and restored
    // once the features are drawn. cairo_clip also uses up the path.
    cairo_save(cr);
    cairo_clip(cr);
    // Seeding by the frame's name gives two frames of one terrain different trees or houses, while
    // a repaint of the same frame starts the same sequence.
    Random random(f.name);
    // A fortieth of the height is the measure for feature sizes and line widths, so they grow in
    // step with the hex.
    const double unit = h / 40.0;
    // The prefix test covers "snow" itself and the snow variants of forest, road, hill and city. A
    // name shorter than four characters compares unequal without an error.
    const bool winter = terrain.compare(0, 4, "snow") == 0;
    if (winter) {
        for (int i = 0; i < 10; ++i) {
            cairo_arc(cr, random.next() * w, random.next() * h, unit * (0.6 + random.next()), 0, 2 * M_PI);
            set(cr, colour("white"), 0.9);
            cairo_fill(cr);
        }
    }
    if (terrain == "forest" || terrain == "snowforest") {
        const Colour leaves = terrain == "forest" ? Colour{0.18, 0.36, 0.16} : Colour{0.30, 0.45, 0.35};
        for (int i = 0; i < 5; ++i) {
            // The trunk's foot keeps to the middle 60 percent across and to a middle band in
            // height, so the trees stand mostly inside the hex; what still crosses the rim is cut
            // by the clip.
            const double x = w * (0.2 + 0.6 * random.next());
            const double y = h * (0.3 + 0.45 * random.next());
            cairo_move_to(cr, x, y - 9 * unit);
            cairo_line_to(cr, x + 5 * unit, y + 3 * unit);
            cairo_line_to(cr, x - 5 * unit, y + 3 * unit);
            cairo_close_path(cr);
            set(cr, leaves);
            cairo_fill(cr);
            cairo_rectangle(cr, x - unit, y + 3 * unit, 2 * unit, 3 * unit);
            set(cr, colour("brown"));
            cairo_fill(cr);
        }
    } else if (terrain == "mountain" || terrain == "hill" || terrain == "snowhill") {
        // The peak is a height from the top as a fraction of the frame, so the mountain at 0.22 is
        // taller than the hill at 0.42. Both stand on a base line at 0.78.
        const double peak = terrain == "mountain" ? 0.22 : 0.42;
        cairo_move_to(cr, w * 0.1, h * 0.78);
        cairo_line_to(cr, w * 0.45, h * peak);
        cairo_line_to(cr, w * 0.9, h * 0.78);
        cairo_close_path(cr);
        set(cr, shade(base, winter ? 0.8 : 0.7));
        cairo_fill(cr);
        if (winter) {
            // Rock showing through on the lee side, snow on the crest.
            cairo_move_to(cr, w * 0.45, h * peak);
            cairo_line_to(cr, w * 0.9, h * 0.78);
            cairo_line_to(cr, w * 0.62, h * 0.78);
            cairo_close_path(cr);
            set(cr, {0.55, 0.56, 0.60});
            cairo_fill(cr);
        }
        if (terrain == "mountain") {
            // The cap is a small triangle over the summit, and its sides are steeper than a line
            // to the mountain's far foot on the right, so it stays on the slope there.
            cairo_move_to(cr, w * 0.36, h * 0.36);
            cairo_line_to(cr, w * 0.45, h * peak);
            cairo_line_to(cr, w * 0.54, h * 0.36);
            cairo_close_path(cr);
            set(cr, colour("white"));
            cairo_fill(cr);
        }
    } else if (terrain == "water" || terrain == "bridge") {
        cairo_set_line_width(cr, unit * 1.2);
        for (int row = 0; row < 4; ++row) {
            const double y = h * (0.25 + row * 0.17);
            cairo_move_to(cr, w * 0.15, y);
            cairo_curve_to(cr, w * 0.35, y - 3 * unit, w * 0.55, y + 3 * unit, w * 0.85, y);
            set(cr, shade(base, 1.4));
            cairo_stroke(cr);
        }
        // A bridge is drawn as water first, and the deck then covers the waves in the middle. The
        // deck spans the full width, so it meets that of the hex beside it.
        if (terrain == "bridge") {
            cairo_rectangle(cr, 0, h * 0.4, w, h * 0.2);
            set(cr, colour("brown"));
            cairo_fill(cr);
        }
    } else if (terrain == "road" || terrain == "snowroad") {
        // The band runs across the whole frame and is trimmed by the clip, so roads in
        // neighbouring hexes join at the upright sides.
        cairo_rectangle(cr, 0, h * 0.42, w, h * 0.16);
        set(cr, winter ? Colour{0.66, 0.63, 0.58} : colour("sand"));
        cairo_fill(cr);
        if (winter) {
            // Wheel ruts pressed into the packed snow.
            cairo_set_line_width(cr, unit * 0.8);
            for (const double y : {0.46, 0.54}) {
                cairo_move_to(cr, 0, h * y);
                cairo_line_to(cr, w, h * y);
            }
            set(cr, {0.47, 0.44, 0.40});
            cairo_stroke(cr);
        }
    } else if (terrain == "city" || terrain == "snowcity" || terrain == "hq" || terrain == "factory" ||
               terrain == "rubble") {
        for (int i = 0; i < 3; ++i) {
            const double bw = w * 0.22;
            // Houses vary from 0.2 to just under 0.32 of the height, while rubble is a flat 0.12
            // and draws no random number for it.
            const double bh = h * (terrain == "rubble" ? 0.12 : 0.2 + 0.12 * random.next());
            const double x = w * (0.16 + i * 0.24);
            // Subtracting the height from a common ground line at 0.7 makes the houses stand level
            // whatever their heights. Their left sides are 0.24 of the width apart for a width of
            // 0.22, which leaves a narrow gap.
            const double y = h * 0.7 - bh;
            cairo_rectangle(cr, x, y, bw, bh);
            set(cr, i % 2 == 0 ? Colour{0.70, 0.40, 0.30} : Colour{0.80, 0.76, 0.66});
            cairo_fill(cr);
            if (winter) {
                cairo_rectangle(cr, x - unit * 0.5, y - unit, bw + unit, unit * 2);
                set(cr, colour("white"));
                cairo_fill(cr);
            }
        }
        if (terrain == "hq") {
            star(cr, w / 2, h * 0.3, h * 0.12);
            set(cr, colour("gold"));
            cairo_fill(cr);
        } else if (terrain == "factory") {
            cairo_rectangle(cr, w * 0.68, h * 0.22, w * 0.07, h * 0.3);
            set(cr, colour("dark"));
            cairo_fill(cr);
        }
    } else if (terrain == "field") {
        cairo_set_line_width(cr, unit);
        for (int row = 0; row < 6; ++row) {
            // The furrows start 0.05 of the height lower on the left than they end on the right,
            // which gives the field its slant.
            cairo_move_to(cr, 0, h * (0.15 + row * 0.14));
            cairo_line_to(cr, w, h * (0.1 + row * 0.14));
            set(cr, shade(base, 0.8));
            cairo_stroke(cr);
        }
    } else if (terrain == "swamp") {
        for (int i = 0; i < 6; ++i) {
            // The circle is added while the axes are stretched two to one, which makes it an
            // ellipse. Restoring puts the axes back but keeps the path, because cairo doesn't save
            // paths with the state.
            cairo_save(cr);
            cairo_translate(cr, w * (0.15 + 0.7 * random.next()), h * (0.2 + 0.6 * random.next()));
            cairo_scale(cr, 2.0, 1.0);
            cairo_arc(cr, 0, 0, unit * 2, 0, 2 * M_PI);
            cairo_restore(cr);
            set(cr, colour("water"));
            set(cr, {0.30, 0.42, 0.45});
            cairo_fill(cr);
        }
    } else if (terrain == "airfield") {
        cairo_rectangle(cr, w * 0.1, h * 0.44, w * 0.8, h * 0.12);
        set(cr, colour("grey"));
        cairo_fill(cr);
    }
    // Drops the clip before the rim is drawn, so the outline isn't cut by the hex's own edge.
    cairo_restore(cr);
    // The inset is half the line's width, which keeps the upright sides of the outline wholly
    // within the frame.
    hexPath(cr, w, h, 0.5 * unit);
    cairo_set_line_width(cr, unit);
    set(cr, colour("black"), 0.25);
    cairo_stroke(cr);
}

void paintBorder(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string part = arg(f, 0, "plain");
    // Argument 0 selects the part. "empty" leaves an almost invisible black fill, "black" a solid
    // one, and anything else the brown tile with a lighter inner square.
    if (part == "empty") {
        cairo_rectangle(cr, 0, 0, w, h);
        set(cr, colour("black"), 0.01);
        cairo_fill(cr);
        return;
    }
    cairo_rectangle(cr, 0, 0, w, h);
    // The fill beyond the map's sides meets the window's cleared black; a lighter black shows as a band.
    set(cr, part == "black" ? Colour{0, 0, 0} : Colour{0.22, 0.20, 0.17});
    cairo_fill(cr);
    if (part != "black") {
        cairo_rectangle(cr, w * 0.15, h * 0.15, w * 0.7, h * 0.7);
        set(cr, {0.38, 0.33, 0.25});
        cairo_fill(cr);
    }
}

// ---- units ---------------------------------------------------------------------------------

void paintUnit(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The arguments are faction, type and variant. A type that matches none of the branches ends
    // up as the truck, and an unknown variant is drawn like the plain unit.
    const std::string faction = arg(f, 0, "Neutral");
    const std::string type = arg(f, 1, "tank");
    const std::string variant = arg(f, 2, "");
    Colour body = colour(faction);
    // The shadow variant turns the body black, lowers the opacity used by outline() and leaves out
    // the emblems, so one set of shapes serves for both the figure and its shadow.
    if (variant == "shadow") {
        body = {0, 0, 0};
    }
    const double alpha = variant == "shadow" ? 0.35 : 1.0;
    const Colour dark = variant == "shadow" ? body : shade(body, 0.6);
    // Sizes are in thirtieths of the height and most positions are fractions of the width or
    // height, so a frame with another aspect ratio moves the parts apart without distorting wheels
    // and heads.
    const double u = h / 30.0;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Fills the current path and strokes it in one step, which also uses the path up. It sets the
    // line width itself, so a width chosen before calling it is lost.
    auto outline = [&](const Colour& fill) {
        set(cr, fill, alpha);
        cairo_fill_preserve(cr);
        set(cr, variant == "shadow" ? body : colour("black"), alpha);
        cairo_set_line_width(cr, 0.8 * u);
        cairo_stroke(cr);
    };
    if (type == "infantry" || type == "atinfantry") {
        // The second man is drawn over the first and at 0.9 of his size, which makes him look a
        // little further back.
        for (int man = 0; man < 2; ++man) {
            const double x = w * (man == 0 ? 0.36 : 0.64);
            const double s = man == 0 ? 1.0 : 0.9;
            cairo_arc(cr, x, h * 0.25, 3.5 * u * s, 0, 2 * M_PI);
            outline({0.90, 0.75, 0.60});
            // The upper half circle, slightly larger than the head and a little higher, is the
            // helmet. It must come after the head to cover its top.
            cairo_arc(cr, x, h * 0.22, 3.8 * u * s, M_PI, 2 * M_PI);
            outline(dark);
            roundedRect(cr, x - 4 * u * s, h * 0.38, 8 * u * s, 11 * u * s, 2 * u);
            outline(body);
            cairo_rectangle(cr, x - 3.5 * u * s, h * 0.38 + 11 * u * s, 3 * u * s, 8 * u * s);
            cairo_rectangle(cr, x + 0.5 * u * s, h * 0.38 + 11 * u * s, 3 * u * s, 8 * u * s);
            outline(dark);
            if (type == "atinfantry") {
                // The launcher lies level across the shoulder, in place of the slanted rifle the
                // other infantry gets.
                cairo_rectangle(cr, x - 6 * u, h * 0.36, 13 * u, 2.4 * u);
                outline({0.3, 0.3, 0.25});
            } else {
                cairo_move_to(cr, x + 3 * u, h * 0.62);
                cairo_line_to(cr, x + 8 * u, h * 0.3);
                set(cr, colour("brown"), alpha);
                cairo_set_line_width(cr, 1.4 * u);
                cairo_stroke(cr);
            }
        }
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.36, h * 0.5, 5 * u);
        }
        return;
    }
    if (type == "fighter" || type == "bomber") {
        const bool bomber = type == "bomber";
        cairo_save(cr);
        roundedRect(cr, w * 0.44, h * 0.05, w * 0.12, h * 0.9, w * 0.06);
        outline(body);
        // Both aircraft are seen from above with the nose up. The wing is a single slab across the
        // fuselage; the bomber's is deeper and set further back than the fighter's.
        cairo_move_to(cr, w * 0.05, h * (bomber ? 0.42 : 0.38));
        cairo_line_to(cr, w * 0.95, h * (bomber ? 0.42 : 0.38));
        cairo_line_to(cr, w * 0.95, h * (bomber ? 0.55 : 0.5));
        cairo_line_to(cr, w * 0.05, h * (bomber ? 0.55 : 0.5));
        cairo_close_path(cr);
        outline(body);
        cairo_move_to(cr, w * 0.3, h * 0.85);
        cairo_line_to(cr, w * 0.7, h * 0.85);
        cairo_line_to(cr, w * 0.7, h * 0.93);
        cairo_line_to(cr, w * 0.3, h * 0.93);
        cairo_close_path(cr);
        outline(dark);
        if (bomber) {
            // The bomber's two engines are mirrored about the middle, at a quarter and three
            // quarters of the width, and reach ahead of the wing's front edge at 0.42.
            for (double x : {0.25, 0.75}) {
                roundedRect(cr, w * x - 2 * u, h * 0.32, 4 * u, 8 * u, 1.5 * u);
                outline(dark);
            }
        }
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.2, h * 0.48, 5 * u);
            emblem(cr, faction, w * 0.8, h * 0.48, 5 * u);
        }
        cairo_restore(cr);
        return;
    }
    if (type == "bunker") {
        // Half a turn from pi to 2 pi passes over the top, because y grows downwards. Closing the
        // path adds the flat base of the dome.
        cairo_arc(cr, w / 2, h * 0.8, w * 0.42, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        outline({0.62, 0.62, 0.58});
        cairo_rectangle(cr, w * 0.3, h * 0.55, w * 0.4, h * 0.08);
        set(cr, colour("black"), alpha);
        cairo_fill(cr);
        if (variant != "shadow") {
            emblem(cr, faction, w / 2, h * 0.38, 6 * u);
        }
        return;
    }
    // Vehicles: a side view on wheels or tracks.
    const bool tracked = type == "tank" || type == "heavytank" || type == "antiair";
    // The height of the ground line, from which the vehicle parts are measured upwards. With h =
    // 30, u is 1 and the ground lies at 24.6.
    const double ground = h * 0.82;
    // The running gear is drawn before the hull, so the hull's lower edge overlaps the tracks or
    // the tops of the wheels.
    if (tracked) {
        roundedRect(cr, w * 0.08, ground - 6 * u, w * 0.84, 7 * u, 3.5 * u);
        outline(colour("dark"));
        for (int i = 0; i < 5; ++i) {
            wheel(cr, w * (0.17 + i * 0.165), ground - 2.5 * u, 2.2 * u);
        }
    } else {
        wheel(cr, w * 0.25, ground - 3 * u, 3.5 * u);
        wheel(cr, w * 0.75, ground - 3 * u, 3.5 * u);
    }
    if (type == "tank" || type == "heavytank") {
        // A heavy tank's hull top is 13 units above the ground and the other tank's is 11. The
        // turret, gun and emblem hang on this value, so they rise with it.
        const double hullTop = ground - (type == "heavytank" ? 13 : 11) * u;
        cairo_move_to(cr, w * 0.06, ground - 6 * u);
        cairo_line_to(cr, w * 0.14, hullTop);
        cairo_line_to(cr, w * 0.86, hullTop);
        cairo_line_to(cr, w * 0.94, ground - 6 * u);
        cairo_close_path(cr);
        outline(body);
        roundedRect(cr, w * 0.3, hullTop - 6 * u, w * 0.36, 6.5 * u, 2 * u);
        outline(shade(body, 0.85));
        // The gun starts inside the turret, which ends at 0.66 of the width, so no gap shows. The
        // longer heavy barrel reaches 0.98 and still ends inside the frame.
        cairo_rectangle(cr, w * 0.64, hullTop - 4 * u, w * (type == "heavytank" ? 0.34 : 0.3), 2 * u);
        outline(dark);
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.46, hullTop + 2.5 * u, 5 * u);
        }
    } else if (type == "antiair") {
        cairo_rectangle(cr, w * 0.12, ground - 11 * u, w * 0.76, 5 * u);
        outline(body);
        cairo_save(cr);
        // Moving the origin to the mount before turning makes the gun pivot about its own base.
        // With y downwards a negative angle lifts it, here by 45 degrees.
        cairo_translate(cr, w * 0.45, ground - 11 * u);
        cairo_rotate(cr, -M_PI / 4);
        cairo_rectangle(cr, 0, -1.2 * u, 16 * u, 2.4 * u);
        outline(dark);
        cairo_restore(cr);
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.25, ground - 8.5 * u, 4 * u);
        }
    } else if (type == "artillery") {
        // The trail is a single thick stroke painted first, so the shield and the barrel cover its
        // upper end.
        cairo_move_to(cr, w * 0.1, ground - 2 * u);
        cairo_line_to(cr, w * 0.5, ground - 7 * u);
        cairo_set_line_width(cr, 2 * u);
        set(cr, dark, alpha);
        cairo_stroke(cr);
        roundedRect(cr, w * 0.4, ground - 12 * u, w * 0.22, 8 * u, 1.5 * u);
        outline(body);
        cairo_save(cr);
        cairo_translate(cr, w * 0.55, ground - 9 * u);
        cairo_rotate(cr, -0.35);
        cairo_rectangle(cr, 0, -1.3 * u, 17 * u, 2.6 * u);
        outline(dark);
        cairo_restore(cr);
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.51, ground - 8 * u, 4 * u);
        }
    } else {
        // Truck: cab in front, covered cargo bed behind.
        roundedRect(cr, w * 0.08, ground - 15 * u, w * 0.55, 10 * u, 2 * u);
        outline(shade(body, 0.8));
        // The cab begins at 0.63 of the width, exactly where the cargo bed ends, and its lower top
        // makes the covered bed stand out behind it.
        cairo_rectangle(cr, w * 0.63, ground - 12 * u, w * 0.28, 7 * u);
        outline(body);
        cairo_rectangle(cr, w * 0.72, ground - 11 * u, w * 0.12, 3 * u);
        set(cr, colour("sky"), alpha);
        cairo_fill(cr);
        if (variant != "shadow") {
            emblem(cr, faction, w * 0.35, ground - 10 * u, 5 * u);
        }
    }
    // The spots go on last, half transparent, so hull and emblem show through. They are scattered
    // by the frame's name, which keeps the pattern the same on a repaint.
    if (variant == "camo") {
        Random random(f.name);
        for (int i = 0; i < 14; ++i) {
            cairo_arc(cr, w * random.next(), h * (0.3 + 0.6 * random.next()), 2.5 * u, 0, 2 * M_PI);
            set(cr, {0.20, 0.35, 0.15}, 0.55);
            cairo_fill(cr);
        }
    }
}

void paintPropeller(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // Argument 0 counts steps of 30 degrees. Three equal blades look the same after 120 degrees,
    // so steps 0 to 3 make a full cycle and step 4 repeats step 0.
    const double angle = number(f, 0, 0) * M_PI / 6;
    const bool still = arg(f, 1) == "still";
    // The origin moves to the hub, and the moves and turns are not undone: paintFrame throws the
    // context away when the painter returns.
    cairo_translate(cr, w / 2, h / 2);
    // A turning propeller gets a faint disc and slightly see-through blades, while the "still" one
    // has solid blades and no disc.
    if (!still) {
        cairo_arc(cr, 0, 0, w * 0.48, 0, 2 * M_PI);
        set(cr, colour("grey"), 0.25);
        cairo_fill(cr);
    }
    cairo_rotate(cr, angle);
    for (int blade = 0; blade < 3; ++blade) {
        cairo_rotate(cr, 2 * M_PI / 3);
        cairo_save(cr);
        // Squeezing the y axis to a quarter turns the circle into a narrow blade reaching from the
        // hub to 0.48 of the width. The squeeze is undone before the fill so that it doesn't add
        // up over the blades.
        cairo_scale(cr, 1.0, 0.25);
        cairo_arc(cr, w * 0.24, 0, w * 0.24, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, colour("dark"), still ? 1.0 : 0.7);
        cairo_fill(cr);
    }
    cairo_arc(cr, 0, 0, w * 0.08, 0, 2 * M_PI);
    set(cr, colour("grey"));
    cairo_fill(cr);
}

// Frame `index` of a death animation: the figure sinks and fades.
void paintDeath(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // Arguments 2 and 3 are the frame index and the frame count, so t runs from 0 on the first
    // frame to 1 on the last. The lower limit of 1 avoids dividing by zero for a single frame.
    const double t = number(f, 2, 0) / std::max(1.0, number(f, 3, 1) - 1);
    FrameSpec figure = f;
    // Just the faction and type are passed on. The index would otherwise arrive as paintUnit's
    // variant, and the name is kept from the copied frame.
    figure.args = {arg(f, 0), arg(f, 1)};
    // The figure is drawn into a group and faded once as a whole. Fading its parts one by one
    // would let overlapped parts show through.
    cairo_push_group(cr);
    cairo_translate(cr, w / 2, h * 0.9);
    // The turn is made about a point near the feet, at 0.9 of the height, and reaches a quarter
    // turn at the end. Halfway, at t = 0.5, the figure leans 45 degrees and has an opacity of 0.6.
    cairo_rotate(cr, t * M_PI / 2);
    cairo_translate(cr, -w / 2, -h * 0.9);
    paintUnit(cr, w, h, figure);
    // Ending the group also restores the state saved when it began, so the rotation doesn't apply
    // to the paint that follows.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 1.0 - 0.8 * t);
}

void paintFlag(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string faction = arg(f, 0, "Neutral");
    // Each index is a quarter of a wave, so the sine takes the values 0, 1, 0 and -1 and four
    // frames make a loop; index 4 looks like index 0.
    const double phase = number(f, 1, 0) * M_PI / 2;
    cairo_rectangle(cr, w * 0.08, h * 0.05, w * 0.08, h * 0.9);
    set(cr, colour("brown"));
    cairo_fill(cr);
    const double x0 = w * 0.16;
    const double x1 = w * 0.95;
    const double y0 = h * 0.08;
    const double fh = h * 0.45;
    const double wave = h * 0.06;
    cairo_move_to(cr, x0, y0);
    // The two inner control points move in opposite directions, which bends the cloth into an S
    // while its corners stay fixed.
    cairo_curve_to(cr, x0 + (x1 - x0) / 3, y0 - wave * std::sin(phase), x0 + 2 * (x1 - x0) / 3,
                   y0 + wave * std::sin(phase), x1, y0);
    cairo_line_to(cr, x1, y0 + fh);
    // The lower edge runs back from right to left, so its control points come in reverse order.
    // They have the same shifts as the upper edge, which keeps the cloth equally tall along its
    // length.
    cairo_curve_to(cr, x0 + 2 * (x1 - x0) / 3, y0 + fh + wave * std::sin(phase), x0 + (x1 - x0) / 3,
                   y0 + fh - wave * std::sin(phase), x0, y0 + fh);
    cairo_close_path(cr);
    set(cr, faction == "German" ? colour("German") : faction == "Soviet" ? colour("red") : colour("white"));
    cairo_fill_preserve(cr);
    set(cr, colour("black"));
    cairo_set_line_width(cr, h / 60);
    cairo_stroke(cr);
    // This flag gets a gold star near the pole instead of the emblem, whose red star would be lost
    // on the red cloth.
    if (faction == "Soviet") {
        star(cr, x0 + (x1 - x0) * 0.3, y0 + fh * 0.35, fh * 0.22);
        set(cr, colour("gold"));
        cairo_fill(cr);
    } else if (faction == "German") {
        emblem(cr, faction, (x0 + x1) / 2, y0 + fh / 2, fh * 0.55);
    }
}

// ---- effects -------------------------------------------------------------------------------

void paintExplosion(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const double index = number(f, 0, 0);
    // A count of at least 2 keeps the division below from being by zero. With 10 frames, index 9
    // gives t = 1.
    const double count = std::max(2.0, number(f, 1, 10));
    const double t = index / (count - 1);
    const double cx = w / 2;
    const double cy = h / 2;
    // The square root makes the blast grow fast at first and slowly later. With a shorter side of
    // 100 the radius is 15 at t = 0, 32.5 at t = 0.25 and 50 at t = 1.
    const double radius = std::min(w, h) * 0.5 * (0.3 + 0.7 * std::sqrt(t));
    // A fireball that burns out in the first 60 %, smoke that thickens and then thins away.
    const double fire = t < 0.6 ? 1.0 - t / 0.6 : 0.0;
    // Smoke builds up from t = 0.25 to 0.55, holds, and fades from 0.7. It is 0.5 at both t = 0.4
    // and t = 0.85 and zero at t = 1, so the last frame of the animation is empty.
    const double smoke = t < 0.25 ? 0.0 : std::min(1.0, (t - 0.25) / 0.3) * (t > 0.7 ? (1.0 - t) / 0.3 : 1.0);
    // Smoke is layer 0 and fire layer 1, so the fire is painted over the smoke while both are
    // present.
    for (int layer = 0; layer < 2; ++layer) {
        // The seed is an argument and not the frame's name, because the names differ from frame to
        // frame and the puffs would jump about. Restarting it for both layers gives smoke and fire
        // the same directions.
        Random random(arg(f, 2, "blast"));
        const double strength = layer == 0 ? smoke : fire;
        if (strength <= 0.0) {
            continue;
        }
        for (int puff = 0; puff < 7; ++puff) {
            const double angle = random.next() * 2 * M_PI;
            const double distance = random.next() * radius * (layer == 0 ? 0.55 : 0.4);
            // The fire's puffs shrink to 0.6 of their size as the fire dies, while the smoke's
            // follow the growing radius alone.
            const double r = radius * (layer == 0 ? 0.45 + 0.2 * random.next() : 0.35 + 0.2 * random.next()) *
                             (layer == 0 ? 1.0 : 0.6 + 0.4 * fire);
            const double x = cx + std::cos(angle) * distance;
            // Smoke drifts upwards with time, by up to 0.3 of the radius; the fire stays centred.
            const double y = cy + std::sin(angle) * distance - (layer == 0 ? t * radius * 0.3 : 0.0);
            cairo_pattern_t* gradient = cairo_pattern_create_radial(x, y, 0, x, y, r);
            if (layer == 0) {
                cairo_pattern_add_color_stop_rgba(gradient, 0, 0.30, 0.29, 0.28, 0.85 * strength);
                cairo_pattern_add_color_stop_rgba(gradient, 0.7, 0.36, 0.35, 0.33, 0.6 * strength);
                // The outermost stop has zero opacity, so a puff fades out softly and the circle
                // filled below leaves no visible rim.
                cairo_pattern_add_color_stop_rgba(gradient, 1, 0.40, 0.39, 0.37, 0.0);
            } else {
                cairo_pattern_add_color_stop_rgba(gradient, 0, 1.0, 1.0, 0.85, strength);
                cairo_pattern_add_color_stop_rgba(gradient, 0.45, 1.0, 0.80, 0.25, strength);
                cairo_pattern_add_color_stop_rgba(gradient, 0.8, 0.95, 0.40, 0.05, 0.9 * strength);
                cairo_pattern_add_color_stop_rgba(gradient, 1, 0.80, 0.20, 0.02, 0.0);
            }
            cairo_set_source(cr, gradient);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
        }
    }
}

void paintGunshot(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // Arguments 0 and 1 are the index and the count, with t going from 0 to 1 as in the other
    // animations.
    const double t = number(f, 0, 0) / std::max(1.0, number(f, 1, 10) - 1);
    // The flash is largest a quarter of the way through. The factor is 0.7 at t = 0, 1 at t = 0.25
    // and 0.1 at t = 1.
    const double size = (1.0 - std::abs(t - 0.25) * 1.2);
    if (size <= 0.05) {
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.2 * (0.5 + t), 0, 2 * M_PI);
        set(cr, colour("grey"), 0.35 * (1.0 - t));
        cairo_fill(cr);
        return;
    }
    star(cr, w / 2, h / 2, std::min(w, h) * 0.48 * size, 8);
    set(cr, colour("orange"), 0.9);
    cairo_fill(cr);
    // The pale core is about half the size of the orange star and has the same 8 points, so an
    // orange border stays around it.
    star(cr, w / 2, h / 2, std::min(w, h) * 0.25 * size, 8);
    set(cr, {1.0, 0.95, 0.6});
    cairo_fill(cr);
}

void paintRing(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string kind = arg(f, 0, "plain");
    const double index = number(f, 1, 0);
    const double count = std::max(1.0, number(f, 2, 1));
    // Dividing by the count and not by one less means t stops short of 1. In the loop, t = 1 would
    // look exactly like t = 0 and make the ring pause for a frame.
    const double t = index / count;
    const double r = std::min(w, h) / 2;
    cairo_set_line_width(cr, r * 0.14);
    if (kind == "intro") {
        // The ring opens up and grows more solid together: at t = 0.5 the radius is 0.65 of half
        // the shorter side and the opacity 0.75.
        cairo_arc(cr, w / 2, h / 2, r * (0.4 + 0.5 * t), 0, 2 * M_PI);
        set(cr, colour("gold"), 0.5 + 0.5 * t);
        cairo_stroke(cr);
    } else if (kind == "loop") {
        for (int dash = 0; dash < 6; ++dash) {
            // Six arcs of 36 degrees start 60 degrees apart, leaving gaps of 24. Over the whole
            // loop they make one full turn.
            const double a = t * 2 * M_PI + dash * M_PI / 3;
            cairo_arc(cr, w / 2, h / 2, r * 0.85, a, a + M_PI / 5);
            set(cr, colour("gold"));
            cairo_stroke(cr);
        }
    } else {
        // Other kinds use the raw index as the step, not t. Index 2 gives a radius of 0.71 and an
        // opacity of 0.5, and at index 4 the ring has faded out.
        cairo_arc(cr, w / 2, h / 2, r * (0.35 + 0.18 * index), 0, 2 * M_PI);
        set(cr, colour("white"), 1.0 - 0.25 * index);
        cairo_stroke(cr);
    }
}

void paintTileSelection(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // Argument 0 names the mark. A name without a branch below draws nothing and leaves the frame
    // transparent.
    const std::string kind = arg(f, 0, "area");
    const double u = h / 40.0;
    if (kind == "area") {
        hexPath(cr, w, h, u);
        set(cr, colour("white"), 0.9);
        cairo_fill(cr);
    } else if (kind == "path") {
        cairo_arc(cr, w / 2, h / 2, 5 * u, 0, 2 * M_PI);
        set(cr, colour("white"));
        cairo_fill(cr);
    } else if (kind == "glow") {
        hexPath(cr, w, h, 1.5 * u);
        cairo_set_line_width(cr, 3 * u);
        set(cr, colour("white"), 0.8);
        cairo_stroke(cr);
        // The second, fainter line is placed so that along the upright sides it begins where the
        // first one ends, 3 units in, and the glow fades inwards in two steps.
        hexPath(cr, w, h, 4 * u);
        cairo_set_line_width(cr, 2 * u);
        set(cr, colour("white"), 0.4);
        cairo_stroke(cr);
    } else if (kind == "goal") {
        hexPath(cr, w, h, 1.5 * u);
        cairo_set_line_width(cr, 2.5 * u);
        set(cr, colour("white"));
        cairo_stroke(cr);
        // Stroking the hex used its path up but not the colour, so the inner circle is white as
        // well.
        cairo_arc(cr, w / 2, h / 2, 6 * u, 0, 2 * M_PI);
        cairo_set_line_width(cr, 2 * u);
        cairo_stroke(cr);
    } else if (kind == "target") {
        hexPath(cr, w, h, 1.5 * u);
        set(cr, colour("red"), 0.6);
        cairo_fill(cr);
        // The circle and the crosshair are one path stroked once. cairo_move_to begins a new
        // piece, so nothing joins the circle to the lines.
        cairo_arc(cr, w / 2, h / 2, 8 * u, 0, 2 * M_PI);
        cairo_move_to(cr, w / 2 - 11 * u, h / 2);
        cairo_line_to(cr, w / 2 + 11 * u, h / 2);
        cairo_move_to(cr, w / 2, h / 2 - 11 * u);
        cairo_line_to(cr, w / 2, h / 2 + 11 * u);
        cairo_set_line_width(cr, 1.8 * u);
        set(cr, colour("white"));
        cairo_stroke(cr);
    } else if (kind == "supply") {
        hexPath(cr, w, h, 1.5 * u);
        set(cr, colour("cyan"), 0.6);
        cairo_fill(cr);
        cairo_rectangle(cr, w / 2 - 2 * u, h / 2 - 8 * u, 4 * u, 16 * u);
        cairo_rectangle(cr, w / 2 - 8 * u, h / 2 - 2 * u, 16 * u, 4 * u);
        set(cr, colour("white"));
        cairo_fill(cr);
    }
}

// ---- interface -----------------------------------------------------------------------------

Colour stateShade(const Colour& base, const std::string& state)
{
    // Pressed is darker and selected lighter than the base. The inactive states drop the base for
    // one grey, and a name not listed here, such as "active" or "normal", keeps the base
    // unchanged.
    if (state == "pressed") {
        return shade(base, 0.7);
    }
    if (state == "select") {
        return shade(base, 1.25);
    }
    if (state == "inactive" || state == "gray") {
        return {0.55, 0.55, 0.55};
    }
    return base;
}

void paintButton(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The arguments are colour, state, shape and label. The gold outline for the selected state
    // comes on top of the lighter base that stateShade gives.
    const std::string state = arg(f, 1, "normal");
    const Colour base = stateShade(colour(arg(f, 0, "steel")), state);
    const std::string shape = arg(f, 2, "round");
    // A stretched button is a left "edge", a "body" stretched across and the edge mirrored: the
    // pieces leave their joining sides open and share the height's border, so no seam shows.
    const bool piece = shape == "body" || shape == "edge";
    const double r = shape == "body" ? 0 : std::min(w, h) * 0.3;
    // A piece takes its inset and line from the height alone. Pieces of different widths but equal
    // height then have borders of equal thickness at the same level.
    const double inset = piece ? h * 0.02 : std::min(w, h) * 0.04;
    const double line = piece ? h * 0.03 : std::min(w, h) * 0.06;
    // A body runs past the left side by the line's width, so the outline's left side falls outside
    // the frame and is cut off. An edge keeps its rounded left side.
    const double left = shape == "body" ? -line - r : inset;
    // The right side lies beyond the frame by the line and the radius, so the corner's curve
    // starts outside too. An edge of 20 by 40 has r = 6 and a line of 1.2, so the curve starts at
    // 21.2.
    const double right = piece ? w + line + r : w - inset;
    roundedRect(cr, left, inset, right - left, h - 2 * inset, r);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    const Colour top = shade(base, 1.25);
    const Colour bottom = shade(base, 0.75);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_line_width(cr, line);
    set(cr, state == "select" ? colour("gold") : colour("dark"));
    cairo_stroke(cr);
    const std::string label = arg(f, 3);
    if (!label.empty()) {
        text(cr, label, w / 2, h / 2, h * 0.42, colour("white"));
    }
}

// A symbol drawn in the box (x, y, s, s).
void symbol(cairo_t* cr, const std::string& name, double x, double y, double s, const Colour& c)
{
    // The width, cap and join set here hold for the branches below unless they choose their own,
    // and they stay on the context after the return. So does the colour, which some symbols
    // change.
    const double cx = x + s / 2;
    const double cy = y + s / 2;
    set(cr, c);
    cairo_set_line_width(cr, s * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Draws the shaft and then the head as an open angle whose point meets the shaft's end. A
    // direction of -1 mirrors it for "back".
    auto arrow = [&](double dir) {
        cairo_move_to(cr, cx - dir * s * 0.3, cy);
        cairo_line_to(cr, cx + dir * s * 0.3, cy);
        cairo_move_to(cr, cx + dir * s * 0.05, cy - s * 0.25);
        cairo_line_to(cr, cx + dir * s * 0.3, cy);
        cairo_line_to(cr, cx + dir * s * 0.05, cy + s * 0.25);
        cairo_stroke(cr);
    };
    if (name == "attack") {
        // The circle and two lines through the centre form a sight. The lines start with
        // cairo_move_to, so a single stroke draws them without joining them to the circle.
        cairo_arc(cr, cx, cy, s * 0.3, 0, 2 * M_PI);
        cairo_move_to(cr, x + s * 0.05, cy);
        cairo_line_to(cr, x + s * 0.95, cy);
        cairo_move_to(cr, cx, y + s * 0.05);
        cairo_line_to(cr, cx, y + s * 0.95);
        cairo_stroke(cr);
    } else if (name == "fortify" || name == "shield") {
        cairo_move_to(cr, x + s * 0.2, y + s * 0.15);
        cairo_line_to(cr, x + s * 0.8, y + s * 0.15);
        cairo_line_to(cr, x + s * 0.8, y + s * 0.5);
        cairo_curve_to(cr, x + s * 0.8, y + s * 0.75, cx, y + s * 0.9, cx, y + s * 0.9);
        cairo_curve_to(cr, cx, y + s * 0.9, x + s * 0.2, y + s * 0.75, x + s * 0.2, y + s * 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "camouflage") {
        cairo_move_to(cr, x + s * 0.15, y + s * 0.85);
        cairo_curve_to(cr, x + s * 0.1, y + s * 0.2, x + s * 0.6, y + s * 0.1, x + s * 0.88, y + s * 0.12);
        cairo_curve_to(cr, x + s * 0.9, y + s * 0.5, x + s * 0.7, y + s * 0.85, x + s * 0.15, y + s * 0.85);
        cairo_fill(cr);
    } else if (name == "stock") {
        // Supplies bought with gold: a planked crate and a coin, so it reads neither as the
        // supply truck's crate nor as a missing picture.
        cairo_rectangle(cr, x + s * 0.06, y + s * 0.22, s * 0.68, s * 0.56);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.2, y + s * 0.22);
        cairo_line_to(cr, x + s * 0.2, y + s * 0.78);
        cairo_move_to(cr, x + s * 0.6, y + s * 0.22);
        cairo_line_to(cr, x + s * 0.6, y + s * 0.78);
        cairo_move_to(cr, x + s * 0.4, y + s * 0.36);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.64);
        cairo_move_to(cr, x + s * 0.28, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.52, y + s * 0.5);
        cairo_stroke(cr);
        // The coin overlaps the crate's lower right corner, so it has to be drawn after the crate.
        // Its colours are fixed and don't follow the colour passed in.
        cairo_arc(cr, x + s * 0.74, y + s * 0.74, s * 0.22, 0, 2 * M_PI);
        set(cr, colour("gold"));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, s * 0.07);
        set(cr, colour("dark"));
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.74, y + s * 0.64);
        cairo_line_to(cr, x + s * 0.74, y + s * 0.84);
        cairo_stroke(cr);
    } else if (name == "supply" || name == "restock" || name == "crate") {
        cairo_rectangle(cr, x + s * 0.15, y + s * 0.3, s * 0.7, s * 0.55);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.15, y + s * 0.3);
        cairo_line_to(cr, x + s * 0.85, y + s * 0.85);
        cairo_stroke(cr);
        // The three names share the crate with a diagonal plank; the two that aren't "crate" also
        // get a small plus sign above it.
        if (name != "crate") {
            cairo_move_to(cr, cx, y + s * 0.02);
            cairo_line_to(cr, cx, y + s * 0.24);
            cairo_move_to(cr, cx - s * 0.11, y + s * 0.13);
            cairo_line_to(cr, cx + s * 0.11, y + s * 0.13);
            cairo_stroke(cr);
        }
    } else if (name == "board" || name == "land") {
        cairo_move_to(cr, cx, y + s * 0.1);
        cairo_line_to(cr, cx, y + s * 0.65);
        cairo_move_to(cr, cx - s * 0.25, y + s * 0.42);
        cairo_line_to(cr, cx, y + s * 0.67);
        cairo_line_to(cr, cx + s * 0.25, y + s * 0.42);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.1, y + s * 0.88);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.88);
        cairo_stroke(cr);
    } else if (name == "unboard") {
        cairo_move_to(cr, cx, y + s * 0.7);
        cairo_line_to(cr, cx, y + s * 0.15);
        cairo_move_to(cr, cx - s * 0.25, y + s * 0.38);
        cairo_line_to(cr, cx, y + s * 0.13);
        cairo_line_to(cr, cx + s * 0.25, y + s * 0.38);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.1, y + s * 0.88);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.88);
        cairo_stroke(cr);
    } else if (name == "capture" || name == "surrender") {
        cairo_move_to(cr, x + s * 0.25, y + s * 0.92);
        cairo_line_to(cr, x + s * 0.25, y + s * 0.08);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + s * 0.25, y + s * 0.1, s * 0.55, s * 0.35);
        cairo_fill(cr);
    } else if (name == "alert" || name == "warning") {
        cairo_move_to(cr, cx, y + s * 0.12);
        cairo_line_to(cr, cx, y + s * 0.6);
        cairo_stroke(cr);
        cairo_arc(cr, cx, y + s * 0.82, s * 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "back") {
        arrow(-1);
    } else if (name == "continue" || name == "next") {
        arrow(1);
    } else if (name == "cancel") {
        cairo_move_to(cr, x + s * 0.22, y + s * 0.22);
        cairo_line_to(cr, x + s * 0.78, y + s * 0.78);
        cairo_move_to(cr, x + s * 0.78, y + s * 0.22);
        cairo_line_to(cr, x + s * 0.22, y + s * 0.78);
        cairo_stroke(cr);
    } else if (name == "confirm" || name == "check") {
        cairo_move_to(cr, x + s * 0.15, y + s * 0.5);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.75);
        cairo_line_to(cr, x + s * 0.85, y + s * 0.22);
        cairo_stroke(cr);
    } else if (name == "play" || name == "endturn") {
        cairo_move_to(cr, x + s * 0.28, y + s * 0.15);
        cairo_line_to(cr, x + s * 0.82, cy);
        cairo_line_to(cr, x + s * 0.28, y + s * 0.85);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (name == "endturn") {
            cairo_rectangle(cr, x + s * 0.8, y + s * 0.15, s * 0.1, s * 0.7);
            cairo_fill(cr);
        }
    } else if (name == "pause") {
        cairo_rectangle(cr, x + s * 0.22, y + s * 0.15, s * 0.18, s * 0.7);
        cairo_rectangle(cr, x + s * 0.6, y + s * 0.15, s * 0.18, s * 0.7);
        cairo_fill(cr);
    } else if (name == "skip" || name == "speed") {
        // The row of triangles fills 0.8 of the box whatever their number: two are 0.4 wide and
        // three about 0.27, with the point of one touching the next.
        const int count = name == "skip" ? 2 : 3;
        for (int i = 0; i < count; ++i) {
            const double left = x + s * (0.1 + i * 0.8 / count);
            cairo_move_to(cr, left, y + s * 0.2);
            cairo_line_to(cr, left + s * 0.8 / count, cy);
            cairo_line_to(cr, left, y + s * 0.8);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    } else if (name == "restart") {
        // The arc starts at -54 degrees and ends at 270, straight up, which leaves a gap at the
        // upper right. The arrowhead fills that gap and points in the direction of travel.
        cairo_arc(cr, cx, cy, s * 0.32, -M_PI * 0.3, M_PI * 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + s * 0.1, y + s * 0.05);
        cairo_line_to(cr, cx + s * 0.3, y + s * 0.2);
        cairo_line_to(cr, cx + s * 0.08, y + s * 0.32);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "settings") {
        // A star with 8 points stands in for a cog, and the dark disc in its middle for the hole.
        // That disc is painted, so it is dark on any background.
        star(cr, cx, cy, s * 0.42, 8);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, s * 0.14, 0, 2 * M_PI);
        set(cr, colour("dark"));
        cairo_fill(cr);
    } else if (name == "menu") {
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, x + s * 0.18, y + s * (0.25 + i * 0.25));
            cairo_line_to(cr, x + s * 0.82, y + s * (0.25 + i * 0.25));
        }
        cairo_stroke(cr);
    } else if (name == "info") {
        cairo_arc(cr, cx, y + s * 0.2, s * 0.08, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, cx, y + s * 0.4);
        cairo_line_to(cr, cx, y + s * 0.85);
        cairo_stroke(cr);
    } else if (name == "leaderboard") {
        for (int i = 0; i < 3; ++i) {
            // The remainder makes the bars 0.55, 0.75 and 0.35 of the box high, with the tallest
            // in the middle as on a podium. They stand on one line at 0.88.
            const double bh = s * (0.35 + 0.2 * ((i + 1) % 3));
            cairo_rectangle(cr, x + s * (0.12 + i * 0.27), y + s * 0.88 - bh, s * 0.2, bh);
        }
        cairo_fill(cr);
    } else if (name == "achievements" || name == "star" || name == "gamecenter") {
        star(cr, cx, cy, s * 0.45);
        cairo_fill(cr);
    } else if (name == "singleplayer" || name == "multiplayer" || name == "avatar") {
        const int people = name == "multiplayer" ? 2 : 1;
        for (int i = 0; i < people; ++i) {
            // One person stands in the centre, two at 0.32 and 0.68 of the box. Their shoulders
            // overlap, but since they share a colour they merge.
            const double px = people == 1 ? cx : x + s * (0.32 + i * 0.36);
            cairo_arc(cr, px, y + s * 0.3, s * 0.15, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, px, y + s * 0.9, s * 0.28, M_PI, 2 * M_PI);
            cairo_fill(cr);
        }
    } else if (name == "music") {
        cairo_arc(cr, x + s * 0.3, y + s * 0.75, s * 0.13, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, x + s * 0.42, y + s * 0.75);
        cairo_line_to(cr, x + s * 0.42, y + s * 0.15);
        cairo_line_to(cr, x + s * 0.75, y + s * 0.28);
        cairo_stroke(cr);
    } else if (name == "sounds") {
        cairo_move_to(cr, x + s * 0.12, y + s * 0.38);
        cairo_line_to(cr, x + s * 0.3, y + s * 0.38);
        cairo_line_to(cr, x + s * 0.5, y + s * 0.18);
        cairo_line_to(cr, x + s * 0.5, y + s * 0.82);
        cairo_line_to(cr, x + s * 0.3, y + s * 0.62);
        cairo_line_to(cr, x + s * 0.12, y + s * 0.62);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The fill above used the loudspeaker's path up, so this arc starts without a line leading
        // to it. It spans 45 degrees to either side of the level.
        cairo_arc(cr, x + s * 0.5, cy, s * 0.3, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
    } else if (name == "shop" || name == "purchase") {
        cairo_move_to(cr, x + s * 0.08, y + s * 0.2);
        cairo_line_to(cr, x + s * 0.22, y + s * 0.2);
        cairo_line_to(cr, x + s * 0.32, y + s * 0.65);
        cairo_line_to(cr, x + s * 0.82, y + s * 0.65);
        cairo_line_to(cr, x + s * 0.9, y + s * 0.32);
        cairo_line_to(cr, x + s * 0.26, y + s * 0.32);
        cairo_stroke(cr);
        cairo_arc(cr, x + s * 0.38, y + s * 0.82, s * 0.07, 0, 2 * M_PI);
        cairo_arc(cr, x + s * 0.75, y + s * 0.82, s * 0.07, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "share") {
        const double px[3] = {0.25, 0.75, 0.75};
        const double py[3] = {0.5, 0.2, 0.8};
        // The line goes from one right-hand dot to the left one and on to the other, so a single
        // stroke makes both links. The dots then cover its ends and corner.
        cairo_move_to(cr, x + s * px[1], y + s * py[1]);
        cairo_line_to(cr, x + s * px[0], y + s * py[0]);
        cairo_line_to(cr, x + s * px[2], y + s * py[2]);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, x + s * px[i], y + s * py[i], s * 0.12, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    } else if (name == "like" || name == "heart") {
        cairo_move_to(cr, cx, y + s * 0.85);
        // The control points at -0.1 and 1.1 lie outside the box, but a curve doesn't reach its
        // control points: the heart's sides stop at about 0.17 and 0.83.
        cairo_curve_to(cr, x - s * 0.1, y + s * 0.4, x + s * 0.25, y + s * 0.0, cx, y + s * 0.3);
        cairo_curve_to(cr, x + s * 0.75, y + s * 0.0, x + s * 1.1, y + s * 0.4, cx, y + s * 0.85);
        cairo_fill(cr);
    } else if (name == "gold" || name == "coin") {
        // The coin uses the palette's gold and a darker shade of it, whatever colour was passed
        // in. The star takes the darker shade left by the rim.
        cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * M_PI);
        set(cr, colour("gold"));
        cairo_fill_preserve(cr);
        set(cr, shade(colour("gold"), 0.6));
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
        star(cr, cx, cy, s * 0.22);
        cairo_fill(cr);
    } else if (name == "lock") {
        cairo_arc(cr, cx, y + s * 0.38, s * 0.2, M_PI, 2 * M_PI);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + s * 0.2, y + s * 0.4, s * 0.6, s * 0.48);
        cairo_fill(cr);
    } else if (name == "clock" || name == "time" || name == "date") {
        cairo_arc(cr, cx, cy, s * 0.38, 0, 2 * M_PI);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, y + s * 0.25);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, x + s * 0.7, cy);
        cairo_stroke(cr);
    } else if (name == "device") {
        roundedRect(cr, x + s * 0.25, y + s * 0.08, s * 0.5, s * 0.84, s * 0.08);
        cairo_stroke(cr);
    } else if (name == "cloud") {
        cairo_arc(cr, x + s * 0.35, y + s * 0.55, s * 0.2, 0, 2 * M_PI);
        cairo_arc(cr, x + s * 0.58, y + s * 0.45, s * 0.25, 0, 2 * M_PI);
        cairo_arc(cr, x + s * 0.75, y + s * 0.6, s * 0.16, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "ammo") {
        for (int i = 0; i < 3; ++i) {
            roundedRect(cr, x + s * (0.15 + i * 0.25), y + s * 0.2, s * 0.18, s * 0.65, s * 0.09);
        }
        cairo_fill(cr);
    } else if (name == "fuel") {
        roundedRect(cr, x + s * 0.22, y + s * 0.15, s * 0.56, s * 0.75, s * 0.08);
        cairo_fill(cr);
        cairo_rectangle(cr, x + s * 0.5, y + s * 0.05, s * 0.2, s * 0.12);
        cairo_fill(cr);
    } else if (name == "video") {
        cairo_rectangle(cr, x + s * 0.1, y + s * 0.25, s * 0.55, s * 0.5);
        cairo_fill(cr);
        cairo_move_to(cr, x + s * 0.65, cy);
        cairo_line_to(cr, x + s * 0.92, y + s * 0.25);
        cairo_line_to(cr, x + s * 0.92, y + s * 0.75);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "magnify") {
        cairo_arc(cr, x + s * 0.42, y + s * 0.42, s * 0.25, 0, 2 * M_PI);
        cairo_move_to(cr, x + s * 0.6, y + s * 0.6);
        cairo_line_to(cr, x + s * 0.88, y + s * 0.88);
        cairo_stroke(cr);
    } else if (name == "controller") {
        roundedRect(cr, x + s * 0.08, y + s * 0.3, s * 0.84, s * 0.45, s * 0.2);
        cairo_fill(cr);
    } else if (name == "gamepad") {
        // A pad body with its cross and two buttons cut out, so it never reads as another icon.
        roundedRect(cr, x + s * 0.04, y + s * 0.28, s * 0.92, s * 0.48, s * 0.2);
        cairo_fill(cr);
        set(cr, colour("dark"));
        // The body is filled already, so the details are dark paint over it rather than holes in
        // it.
        cairo_rectangle(cr, x + s * 0.16, cy - s * 0.04, s * 0.24, s * 0.08);
        cairo_rectangle(cr, x + s * 0.24, cy - s * 0.12, s * 0.08, s * 0.24);
        cairo_fill(cr);
        cairo_arc(cr, x + s * 0.66, cy + s * 0.06, s * 0.06, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, x + s * 0.8, cy - s * 0.06, s * 0.06, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "quest") {
        cairo_arc(cr, cx, cy, s * 0.38, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The "?" is drawn by text(), which needs the colour passed again because it sets the
        // source itself.
        text(cr, "?", cx, cy, s * 0.55, c);
    } else if (name == "replay") {
        cairo_arc(cr, cx, cy, s * 0.32, M_PI * 0.2, M_PI * 1.9);
        cairo_stroke(cr);
        cairo_move_to(cr, x + s * 0.42, y + s * 0.35);
        cairo_line_to(cr, x + s * 0.65, cy);
        cairo_line_to(cr, x + s * 0.42, y + s * 0.65);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "none") {
        // A plain plate, for a badge whose label is its content.
    } else {
        // A name without a picture falls back to its first two characters, so a missing symbol can
        // be spotted in the output. An empty name draws nothing, since text() skips labels without
        // ink.
        text(cr, name.substr(0, 2), cx, cy, s * 0.5, c);
    }
}

void paintIcon(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The arguments are symbol, state, badge, base colour and label. The base colour and the label
    // matter just for the round badge.
    const std::string state = arg(f, 1, "normal");
    const std::string badge = arg(f, 2, "round");
    const Colour base = stateShade(colour(arg(f, 3, "steel")), state);
    const double s = std::min(w, h);
    if (badge == "round") {
        cairo_arc(cr, w / 2, h / 2, s * 0.47, 0, 2 * M_PI);
        set(cr, base);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, s * 0.06);
        set(cr, state == "active" ? colour("gold") : colour("dark"));
        cairo_stroke(cr);
        // With no label the symbol is centred at 0.6 of the shorter side; with one it shrinks to
        // 0.42 and the label goes beneath it.
        const std::string label = arg(f, 4);
        if (label.empty()) {
            symbol(cr, arg(f, 0), (w - s * 0.6) / 2, (h - s * 0.6) / 2, s * 0.6, colour("white"));
        } else {
            // The symbol moves up to leave room for a short label naming what it applies to.
            symbol(cr, arg(f, 0), (w - s * 0.42) / 2, h * 0.12, s * 0.42, colour("white"));
            text(cr, label, w / 2, h * 0.72, s * 0.26, colour("white"));
        }
    } else {
        // Any badge but "round" leaves out the disc, and its name is then the colour of the bare
        // symbol. The inactive states turn that grey; pressed and selected make no difference
        // here.
        symbol(cr, arg(f, 0), (w - s * 0.9) / 2, (h - s * 0.9) / 2, s * 0.9,
               state == "inactive" || state == "gray" ? colour("grey") : colour(badge));
    }
}

void paintPlate(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The arguments are colour, opacity, form and then the words of a label. Without a form the
    // plate is a complete rounded box.
    const Colour base = colour(arg(f, 0, "paper"));
    const double alpha = number(f, 1, 1.0);
    const std::string form = arg(f, 2);
    // Pieces stacked into one panel differ in height but share its width: an outline taken from the
    // width keeps one thickness down the panel's sides instead of stepping where the pieces meet.
    const bool stacked = form == "top" || form == "middle" || form == "bottom";
    const double border = stacked ? w * 0.0075 : std::min(w, h) * 0.08;
    // A middle piece has no corners of its own and a "square" plate wants none; the other forms
    // round theirs by 0.18 of the shorter side.
    const double radius = form == "square" || form == "middle" ? 0 : std::min(w, h) * 0.18;
    // Pieces of a box joined edge to edge leave their joining edges open: the outline runs past the
    // frame there, so no seam shows. "half" is the left half of a box closed by a mirrored copy;
    // "top", "middle" and "bottom" are pieces of a panel stacked from top to bottom.
    const double past = radius + border;
    const double right = form == "half" ? w + past : w - border / 2;
    // A closed side sits half a border inside the frame, which puts the outer edge of the stroke
    // exactly on the frame's edge.
    const double top = form == "middle" || form == "bottom" ? -past : border / 2;
    const double bottom = form == "middle" || form == "top" ? h + past : h - border / 2;
    roundedRect(cr, border / 2, top, right - border / 2, bottom - top, radius);
    set(cr, base, alpha);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, border);
    set(cr, shade(base, 0.5), alpha);
    cairo_stroke(cr);
    std::string label;
    // Arguments from 3 on are joined with single spaces, so a label of several words can be given
    // as separate arguments.
    for (size_t i = 3; i < f.args.size(); ++i) {
        label += (i > 3 ? " " : "") + f.args[i];
    }
    if (!label.empty()) {
        // Dark lettering disappears on a dark plate.
        const bool darkPlate = 0.3 * base.r + 0.59 * base.g + 0.11 * base.b < 0.45;
        // The size is limited by the height and by an estimate of 0.62 of the size per character.
        // On a 200 by 40 plate, 10 characters get 18, the height's limit, and 30 characters get
        // 200 / 19.1, about 10.5.
        text(cr, label, w / 2, h / 2, std::min(h * 0.45, w / (0.62 * label.size() + 0.5)),
             colour(darkPlate ? "white" : "dark"));
    }
}

void paintGradient(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const Colour a = colour(arg(f, 0, "black"));
    const Colour b = colour(arg(f, 1, "black"));
    // By default the first colour is opaque and the second fully transparent, so a frame without
    // arguments is black fading out downwards.
    const double alphaA = number(f, 2, 1.0);
    const double alphaB = number(f, 3, 0.0);
    const bool horizontal = arg(f, 4) == "h";
    // The gradient's end point lies on one axis only, which makes it run left to right for "h" and
    // otherwise from top to bottom.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, horizontal ? w : 0, horizontal ? 0 : h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, a.r, a.g, a.b, alphaA);
    cairo_pattern_add_color_stop_rgba(gradient, 1, b.r, b.g, b.b, alphaB);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
}

void paintShape(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The arguments are shape, colour and opacity. The colour is set before the branches, so the
    // simple shapes just fill or stroke; a shape that isn't listed leaves the frame transparent.
    const std::string shape = arg(f, 0, "circle");
    const Colour c = colour(arg(f, 1, "white"));
    const double alpha = number(f, 2, 1.0);
    const double s = std::min(w, h);
    set(cr, c, alpha);
    if (shape == "circle") {
        cairo_arc(cr, w / 2, h / 2, s * 0.45, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (shape == "ring") {
        cairo_arc(cr, w / 2, h / 2, s * 0.4, 0, 2 * M_PI);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
    } else if (shape == "star") {
        star(cr, w / 2, h / 2, s * 0.48);
        cairo_fill_preserve(cr);
        set(cr, shade(c, 0.5), alpha);
        cairo_set_line_width(cr, s * 0.05);
        cairo_stroke(cr);
    } else if (shape == "glow") {
        cairo_pattern_t* gradient = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, s / 2);
        cairo_pattern_add_color_stop_rgba(gradient, 0, c.r, c.g, c.b, alpha);
        cairo_pattern_add_color_stop_rgba(gradient, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, gradient);
        // Painting the whole frame is enough, because past its outer circle the gradient continues
        // with its last stop, which is transparent.
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
    } else if (shape == "spark") {
        star(cr, w / 2, h / 2, s * 0.48, 4);
        cairo_fill(cr);
    } else if (shape == "triangle" || shape == "triangledown") {
        // Both triangles share one path; the flag swaps the heights of the base and the point.
        const bool down = shape == "triangledown";
        cairo_move_to(cr, w * 0.05, down ? h * 0.1 : h * 0.9);
        cairo_line_to(cr, w * 0.95, down ? h * 0.1 : h * 0.9);
        cairo_line_to(cr, w / 2, down ? h * 0.9 : h * 0.1);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        set(cr, colour("black"), alpha);
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
    } else if (shape == "arrow") {
        cairo_move_to(cr, w * 0.1, h * 0.35);
        cairo_line_to(cr, w * 0.55, h * 0.35);
        cairo_line_to(cr, w * 0.55, h * 0.1);
        cairo_line_to(cr, w * 0.95, h * 0.5);
        cairo_line_to(cr, w * 0.55, h * 0.9);
        cairo_line_to(cr, w * 0.55, h * 0.65);
        cairo_line_to(cr, w * 0.1, h * 0.65);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (shape == "bar") {
        // The radius is half the bar's height, which gives it fully round ends that touch the
        // frame's sides.
        roundedRect(cr, 0, h * 0.2, w, h * 0.6, h * 0.3);
        cairo_fill(cr);
    } else if (shape == "wing") {
        cairo_move_to(cr, w * 0.98, h * 0.2);
        cairo_curve_to(cr, w * 0.6, h * 0.1, w * 0.2, h * 0.3, w * 0.02, h * 0.8);
        cairo_line_to(cr, w * 0.98, h * 0.8);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        set(cr, shade(c, 0.5), alpha);
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
    } else if (shape == "wings") {
        // A pair swept up and out from the middle, where the marker's triangle covers them.
        for (int side = -1; side <= 1; side += 2) {
            const double x = w / 2;
            // The sign of the reach mirrors the wing: the same points are used for both sides,
            // measured from the middle.
            const double reach = side * w * 0.48;
            cairo_move_to(cr, x, h * 0.35);
            cairo_curve_to(cr, x + reach * 0.4, h * 0.3, x + reach * 0.8, h * 0.2, x + reach, h * 0.05);
            cairo_line_to(cr, x + reach * 0.8, h * 0.55);
            cairo_line_to(cr, x + reach * 0.72, h * 0.45);
            cairo_line_to(cr, x + reach * 0.5, h * 0.8);
            cairo_line_to(cr, x + reach * 0.42, h * 0.7);
            cairo_curve_to(cr, x + reach * 0.3, h * 0.9, x + reach * 0.1, h * 0.95, x, h * 0.95);
            cairo_close_path(cr);
            set(cr, c, alpha);
            // The fill colour is set again on each pass, since the outline of the previous wing
            // leaves the darker shade as the source.
            cairo_fill_preserve(cr);
            set(cr, shade(c, 0.5), alpha);
            cairo_set_line_width(cr, s * 0.08);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    } else if (shape == "finger") {
        // A hand pointing down: the hint anchors the frame at the fingertip, near its lower left
        // corner (23 percent across, 6 percent up), so the tip and its outline end there.
        const auto hand = [&] {
            roundedRect(cr, w * 0.12, h * 0.42, w * 0.22, h * 0.5, w * 0.11);
            roundedRect(cr, w * 0.08, h * 0.04, w * 0.84, h * 0.46, w * 0.2);
        };
        // The outline's inner half goes under the fill, so the finger and the fist read as one.
        set(cr, shade(c, 0.5), alpha);
        // Half of this width falls outside the shapes and remains visible; the other half is
        // covered by the fill.
        cairo_set_line_width(cr, s * 0.1);
        hand();
        cairo_stroke(cr);
        set(cr, c, alpha);
        // The stroke used the path up, so the same two shapes are added again for the fill.
        hand();
        cairo_fill(cr);
    } else if (shape == "rect") {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    } else if (shape == "screws") {
        // A slotted screw head in each corner, holding a picture to its plate; the middle stays
        // clear so the picture and the text over it read undisturbed. They sit in the corners,
        // clear of a title that runs from 14 points in at one side to 14 at the other.
        const double r = s * 0.025;
        // The centre stands 2.2 radii from both edges, so the head clears the frame's edge by 1.2.
        // With a shorter side of 200 the radius is 5 and the inset 11.
        const double inset = r * 2.2;
        for (const double x : {inset, w - inset}) {
            for (const double y : {inset, h - inset}) {
                cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                set(cr, c, alpha);
                cairo_fill_preserve(cr);
                set(cr, shade(c, 0.45), alpha);
                cairo_set_line_width(cr, r * 0.25);
                cairo_stroke(cr);
                // The slot is a short slanted line in the darker colour left by the rim, kept
                // within the head at 0.6 of the radius.
                cairo_move_to(cr, x - r * 0.6, y + r * 0.35);
                cairo_line_to(cr, x + r * 0.6, y - r * 0.35);
                cairo_set_line_width(cr, r * 0.3);
                cairo_stroke(cr);
            }
        }
    }
}

void paintTriangleMarker(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string faction = arg(f, 0, "Neutral");
    const std::string kind = arg(f, 1, "plain");
    // One faction gets its own lighter grey rather than the palette's, another plain red, and the
    // remaining ones sand. An "enemy" marker then darkens that fill and turns the outline red.
    Colour c = faction == "German" ? Colour{0.55, 0.57, 0.62} : faction == "Soviet" ? colour("red") : colour("sand");
    if (kind == "enemy") {
        c = shade(c, 0.7);
    }
    // The triangle points down. Its corners keep off the frame's edges to leave room for the thick
    // outline.
    cairo_move_to(cr, w * 0.06, h * 0.08);
    cairo_line_to(cr, w * 0.94, h * 0.08);
    cairo_line_to(cr, w / 2, h * 0.92);
    cairo_close_path(cr);
    set(cr, c);
    cairo_fill_preserve(cr);
    set(cr, kind == "enemy" ? colour("red") : colour("black"));
    cairo_set_line_width(cr, std::min(w, h) * 0.1);
    cairo_stroke(cr);
    if (kind == "flag") {
        emblem(cr, faction, w / 2, h * 0.35, std::min(w, h) * 0.35);
    } else if (kind == "cost") {
        cairo_arc(cr, w / 2, h * 0.35, std::min(w, h) * 0.12, 0, 2 * M_PI);
        set(cr, colour("gold"));
        cairo_fill(cr);
    }
}

void paintRank(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The stars of a rank are added on top along a band near the bottom edge, from 34 to 66
    // percent of the width at 16 percent of the width above the edge; the insignia keeps its
    // own marks above that band.
    const int rank = static_cast<int>(number(f, 0, 0));
    // Ranks 0 to 2 show one to three chevrons, 3 to 5 one to three bars, and higher ones a ring
    // with a bar. The gold outline belongs to rank 6 alone.
    const double inset = h * 0.04;
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, h * 0.25);
    set(cr, colour("dark"));
    cairo_fill_preserve(cr);
    set(cr, rank == 6 ? colour("gold") : colour("silver"));
    cairo_set_line_width(cr, h * 0.06);
    cairo_stroke(cr);
    // The band for the stars is measured in widths, so its top is 0.241 of the width above the
    // bottom edge. On a 100 by 100 frame that is y = 75.9, which leaves 61.9 below the top margin.
    const double bandTop = h - w * 0.161 - w * 0.08;
    const double top = h * 0.14;
    const double room = bandTop - top;
    if (rank < 3) {
        set(cr, colour("gold"));
        cairo_set_line_width(cr, room * 0.16);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const int count = rank + 1;
        // The extra 0.6 keeps the last chevron's tip off the band. For rank 1 and a room of 61.9
        // the step is about 23.8, and the second tip ends near y 61.6, well above 75.9.
        const double step = room / (count + 0.6);
        for (int i = 0; i < count; ++i) {
            const double y = top + step * (i + 0.4);
            cairo_move_to(cr, w * 0.3, y);
            cairo_line_to(cr, w / 2, y + step * 0.6);
            cairo_line_to(cr, w * 0.7, y);
            cairo_stroke(cr);
        }
    } else if (rank < 6) {
        set(cr, colour("silver"));
        const int count = rank - 2;
        const double step = room / count;
        for (int i = 0; i < count; ++i) {
            // A bar fills the part of its step from 0.25 to 0.70, so the gaps stay in proportion
            // whether there are one, two or three.
            cairo_rectangle(cr, w * 0.28, top + step * (i + 0.25), w * 0.44, step * 0.45);
            cairo_fill(cr);
        }
    } else {
        set(cr, colour("gold"));
        cairo_arc(cr, w / 2, top + room / 2, room * 0.45, 0, 2 * M_PI);
        cairo_set_line_width(cr, room * 0.12);
        cairo_stroke(cr);
        cairo_rectangle(cr, w * 0.3, top + room * 0.42, w * 0.4, room * 0.16);
        cairo_fill(cr);
    }
}

void paintEmblem(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string faction = arg(f, 0, "Neutral");
    const std::string state = arg(f, 1, "normal");
    // The disc is left out when argument 2 is "bare". The state shades just this disc, so a bare
    // emblem looks the same in each state.
    if (arg(f, 2) != "bare") {
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.47, 0, 2 * M_PI);
        set(cr, stateShade(faction == "German" ? colour("German") : faction == "Soviet" ? colour("Soviet") : colour("steel"), state));
        cairo_fill(cr);
    }
    // These two names are not sides with a mark of their own: one gets a question mark and the
    // other the info symbol, where emblem() would give its white circle.
    if (faction == "Random") {
        text(cr, "?", w / 2, h / 2, std::min(w, h) * 0.6, colour("white"));
    } else if (faction == "Tutorial") {
        symbol(cr, "info", w * 0.25, h * 0.25, std::min(w, h) * 0.5, colour("white"));
    } else {
        emblem(cr, faction, w / 2, h / 2, std::min(w, h) * 0.55);
    }
}

void paintArtwork(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string kind = arg(f, 0, "sky");
    // The generator is seeded by the frame's name, so two frames of one kind get different clouds
    // or skylines.
    Random random(f.name);
    if (kind == "sky") {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.55, 0.68);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.86, 0.80, 0.68);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    } else if (kind == "clouds" || kind == "fog" || kind == "smoke") {
        const Colour c = kind == "smoke" ? colour("grey") : colour("white");
        for (int i = 0; i < 14; ++i) {
            // Puffs stay clear of the side edges: the backdrop lays these sprites side by side,
            // and a puff cut by an edge shows as a straight seam.
            const double r = std::min(h * (0.2 + 0.25 * random.next()), w * 0.45);
            // The radius is capped at 0.45 of the width, so the range left for x stays positive.
            // With w = 100 and r = 45 the centre falls between 45 and 55, and the puff keeps clear
            // of both sides.
            const double x = r + (w - 2 * r) * random.next();
            const double y = h * (0.3 + 0.4 * random.next());
            cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
            // The puffs overlap and add up to a denser cloud. Fog has half the opacity, which
            // keeps it thinner.
            cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, kind == "fog" ? 0.35 : 0.7);
            cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    } else if (kind == "mountains" || kind == "forest" || kind == "ground" || kind == "foreground") {
        const Colour c = kind == "mountains" ? Colour{0.45, 0.48, 0.55}
                         : kind == "forest"  ? Colour{0.20, 0.32, 0.20}
                         : kind == "ground"  ? Colour{0.42, 0.38, 0.28}
                                             : Colour{0.25, 0.22, 0.18};
        // The outline starts at the lower left corner, follows the skyline and ends at the lower
        // right, so the fill covers the ground below it and the part above stays transparent.
        cairo_move_to(cr, 0, h);
        const int steps = kind == "mountains" ? 7 : kind == "forest" ? 40 : 12;
        for (int i = 0; i <= steps; ++i) {
            const double x = w * i / steps;
            // Heights count from the top. For mountains and forest the even points are fixed
            // valleys and the odd ones random peaks, which makes a zigzag; the ground has a random
            // height at each point.
            const double top = kind == "mountains" ? (i % 2 == 0 ? 0.65 : 0.08 + 0.2 * random.next())
                               : kind == "forest"  ? (i % 2 == 0 ? 0.55 : 0.1 + 0.15 * random.next())
                                                   : 0.25 + 0.25 * random.next();
            cairo_line_to(cr, x, h * top);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        set(cr, c);
        cairo_fill(cr);
        if (kind == "mountains") {
            // Haze on the peaks only: over the sky around them it would show as a pale band
            // across every backdrop.
            cairo_pattern_t* haze = cairo_pattern_create_linear(0, 0, 0, h * 0.45);
            cairo_pattern_add_color_stop_rgba(haze, 0, 1, 1, 1, 0.3);
            cairo_pattern_add_color_stop_rgba(haze, 1, 1, 1, 1, 0);
            cairo_set_source(cr, haze);
            // ATOP paints just where something has been painted already and leaves the opacity as
            // it was, so the transparent sky gets no haze. The operator is put back so that later
            // drawing is normal.
            cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
            cairo_rectangle(cr, 0, 0, w, h * 0.45);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_pattern_destroy(haze);
        }
    } else if (kind == "wreck") {
        // A stand-alone unit frame is made up for paintUnit, with faction and type as its
        // arguments. It takes over this frame's name and size.
        FrameSpec tank{f.name, f.width, f.height, "unit", {"Neutral", "tank"}};
        // The group lets the tilted tank be made slightly see-through as one picture, and ending
        // it takes the tilt off again before the darkening below.
        cairo_push_group(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, 0.25);
        cairo_translate(cr, -w / 2, -h / 2);
        paintUnit(cr, w, h, tank);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.85);
        set(cr, colour("black"), 0.4);
        cairo_rectangle(cr, 0, 0, w, h);
        // With ATOP the black rectangle darkens just the tank's pixels. With the normal operator
        // it would show as a grey box around the wreck.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_fill(cr);
    } else if (kind == "tankbody" || kind == "tankback") {
        const std::string faction = arg(f, 1, "German");
        FrameSpec tank{f.name, f.width, f.height, "unit", {faction, "tank"}};
        paintUnit(cr, w, h, tank);
    } else if (kind == "turret") {
        roundedRect(cr, w * 0.05, h * 0.15, w * 0.9, h * 0.7, h * 0.25);
        set(cr, colour(arg(f, 1, "German")));
        cairo_fill_preserve(cr);
        set(cr, colour("black"));
        cairo_set_line_width(cr, h * 0.06);
        cairo_stroke(cr);
    } else if (kind == "campaign") {
        // The campaign box's picture: a pale strip with the country's horizon, light enough for
        // the dark description text over its left three quarters, and the side's mark in the
        // quarter the text leaves free.
        const std::string faction = arg(f, 1, "Neutral");
        const Colour ground = faction == "Soviet" ? Colour{0.70, 0.72, 0.55}
                              : faction == "German" ? Colour{0.72, 0.72, 0.70}
                                                    : Colour{0.78, 0.72, 0.58};
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h * 0.12);
        cairo_save(cr);
        // The clip keeps the strip and the horizon inside the rounded corners. The variant that
        // preserves the path is needed because the next fill uses that same path.
        cairo_clip_preserve(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.91, 0.85);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.88, 0.84, 0.74);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 16; ++i) {
            // Seventeen points with random heights between 0.72 and 0.84 of the frame make a low
            // skyline under the text.
            cairo_line_to(cr, w * i / 16, h * (0.72 + 0.12 * random.next()));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        set(cr, ground, 0.45);
        cairo_fill(cr);
        cairo_restore(cr);
        set(cr, shade(ground, 0.6));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // The mark is limited by the height and by 0.18 of the width. Centred at 0.875, it reaches
        // from 0.785 to 0.965 at its widest.
        const double mark = std::min(h * 0.6, w * 0.18);
        if (faction == "Tutorial") {
            symbol(cr, "info", w * 0.875 - mark / 2, h / 2 - mark / 2, mark, colour("steel"));
        } else if (faction == "Multiplayer") {
            // Two players at one device: both sides' marks share the free quarter, clear of the
            // description's right edge at four fifths of the width.
            const double pair = std::min(mark, w * 0.07);
            // At 0.07 of the width the two marks reach from 0.815 to 0.885 and from 0.905 to
            // 0.975. The cross's white edging adds 0.007, which still leaves a gap between them
            // and stays right of 0.8.
            emblem(cr, "German", w * 0.85, h / 2, pair);
            emblem(cr, "Soviet", w * 0.94, h / 2, pair);
        } else {
            emblem(cr, faction, w * 0.875, h / 2, mark);
        }
    } else if (kind == "barrel") {
        cairo_rectangle(cr, 0, h * 0.3, w, h * 0.4);
        set(cr, colour("dark"));
        cairo_fill(cr);
    }
}

void paintConsole(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The letter is both the text and the choice of colour; a label other than the four face
    // buttons gets steel.
    const std::string label = arg(f, 0, "A");
    const Colour c = label == "A" ? colour("green") : label == "B" ? colour("red") : label == "X" ? colour("blue")
                   : label == "Y" ? colour("gold") : colour("steel");
    // The shoulder buttons are wide pills and the others discs.
    if (label == "L" || label == "R") {
        roundedRect(cr, w * 0.05, h * 0.2, w * 0.9, h * 0.6, h * 0.25);
    } else {
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) * 0.45, 0, 2 * M_PI);
    }
    set(cr, c);
    cairo_fill(cr);
    text(cr, label, w / 2, h / 2, h * 0.5, colour("white"));
}

// The controller help: a pad between two columns of labels, and the leader lines from under each
// label to the part it names. Points of a 288 x 142 picture, y down; the labels stand in rows at
// y 11.5, 41, 70 and 130 on the left (up to x 102) and 11.5, 41.2, 70.8, 100.4 and 130 on the
// right (from x 187.5), so each line starts as a rule about 8 points under its row, on a half
// point so that it stays crisp at every scale.
namespace padhelp {

struct Point {
    double x, y;
};

const double kWidth = 288.0;
const double kHeight = 142.0;
const Point kLeftStick{120, 50};
const Point kRightStick{152, 74};
const Point kDpad{130, 72};
const Point kFace{168, 50};
// The distance from the middle of the cluster to each face button. With a button radius of 4,
// opposite buttons are 16 apart and neighbours about 11.3, so they don't touch.
const double kFaceStep = 8.0;
const double kButton = 4.0;
const double kStick = 7.5;

// Paints the pad from back to front in the 288 by 142 coordinates. The leader lines end at the
// same named points, so moving a stick or the face buttons moves both.
void body(cairo_t* cr)
{
    const Colour shell = colour("steel");
    const Colour edge = colour("dark");
    cairo_set_line_width(cr, 1.2);
    // Triggers behind the shoulder buttons, then the shell with its two grips.
    for (double x : {112.0, 162.0}) {
        roundedRect(cr, x, 15, 14, 16, 4);
        set(cr, shade(shell, 0.75));
        cairo_fill_preserve(cr);
        set(cr, edge);
        cairo_stroke(cr);
    }
    for (double x : {108.0, 158.0}) {
        roundedRect(cr, x, 28, 22, 8, 3);
        set(cr, shade(shell, 0.85));
        cairo_fill_preserve(cr);
        set(cr, edge);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The shell and two round grips form one path of three overlapping pieces. Each piece is
    // started as its own sub-path, so no lines join them.
    roundedRect(cr, 104, 34, 80, 50, 14);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 118, 90, 14, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 170, 90, 14, 0, 2 * M_PI);
    set(cr, edge);
    cairo_set_line_width(cr, 2.4);
    // The stroke comes before the fill, so the fill hides its inner half and the lines where the
    // pieces overlap. What is left is a single outline 1.2 wide around the whole shape.
    cairo_stroke_preserve(cr);
    set(cr, shell);
    cairo_fill(cr);
    // The two small menu buttons in the middle.
    for (double x : {137.0, 147.0}) {
        roundedRect(cr, x, 44, 5, 3, 1.5);
        set(cr, edge);
        cairo_fill(cr);
    }
    for (const Point& stick : {kLeftStick, kRightStick}) {
        // A dark disc of radius 9 with a lighter one of 6 on top leaves a ring 3 wide around the
        // stick.
        cairo_arc(cr, stick.x, stick.y, kStick + 1.5, 0, 2 * M_PI);
        set(cr, edge);
        cairo_fill(cr);
        cairo_arc(cr, stick.x, stick.y, kStick - 1.5, 0, 2 * M_PI);
        set(cr, shade(shell, 0.6));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, kDpad.x - 7, kDpad.y - 2.5, 14, 5);
    cairo_rectangle(cr, kDpad.x - 2.5, kDpad.y - 7, 5, 14);
    set(cr, edge);
    // The bars of the cross overlap, and the winding rule keeps the middle filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    const struct {
        const char* letter;
        double dx, dy;
        const char* colour;
    } buttons[] = {{"Y", 0, -1, "gold"}, {"B", 1, 0, "red"}, {"A", 0, 1, "green"}, {"X", -1, 0, "blue"}};
    for (const auto& button : buttons) {
        // The table holds unit steps, y down: Y at (0, -1) lands at (168, 42) and A at (0, 1) at
        // (168, 58).
        const double x = kFace.x + button.dx * kFaceStep;
        const double y = kFace.y + button.dy * kFaceStep;
        cairo_arc(cr, x, y, kButton, 0, 2 * M_PI);
        set(cr, colour(button.colour));
        cairo_fill(cr);
        text(cr, button.letter, x, y, 5.0, colour("white"));
    }
}

// A leader: a rule under the label from the picture's edge to the bend, on to the part, a dot there.
// The bends stand past the labels' widest reach (x 102 and 187.5), so no slope runs under a text.
void leader(cairo_t* cr, std::initializer_list<Point> path)
{
    // The path needs at least one point, because the dot is placed on the last one after the loop.
    // The pointer also marks the first point, which starts the line.
    const Point* last = nullptr;
    for (const Point& point : path) {
        last == nullptr ? cairo_move_to(cr, point.x, point.y) : cairo_line_to(cr, point.x, point.y);
        last = &point;
    }
    cairo_stroke(cr);
    cairo_arc(cr, last->x, last->y, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
}

void lines(cairo_t* cr, const std::string& group)
{
    // The labels' own colour, so a line reads as part of its label.
    cairo_set_source_rgb(cr, 80 / 255.0, 70 / 255.0, 40 / 255.0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Two names select the groups on the left; any other name draws the five lines of the right
    // column.
    if (group == "left-top") {
        leader(cr, {{5, 19.5}, {119, 19.5}});  // next base: left trigger
        leader(cr, {{5, 49.5}, {103, 49.5}, {112, 34.5}});  // zoom: left shoulder
    } else if (group == "left-bottom") {
        leader(cr, {{5, 78.5}, {103, 78.5}, {kLeftStick.x - 5, kLeftStick.y + 6}});  // cursor: left stick
        // Starts at the bend of the line above, so one label leads to two parts. Both lines must
        // keep that shared point.
        leader(cr, {{103, 78.5}, {kDpad.x - 5, kDpad.y}});  // and the pad's cross
        leader(cr, {{5, 138.5}, {120, 138.5}, {kRightStick.x - 2, kRightStick.y + 8}});  // camera: right stick
    } else {
        leader(cr, {{283, 19.5}, {169, 19.5}});  // next unit: right trigger
        leader(cr, {{283, 49.5}, {186, 49.5}, {kFace.x + 3, kFace.y - kFaceStep - 2}});  // end turn: Y
        leader(cr, {{283, 78.5}, {186, 78.5}, {kFace.x + kFaceStep + 3, kFace.y + 3}});  // menu: B
        leader(cr, {{283, 108.5}, {186, 108.5}, {kFace.x + 2, kFace.y + kFaceStep + 4}});  // confirm: A
        leader(cr, {{283, 138.5}, {186, 138.5}, {kFace.x - kFaceStep, kFace.y + 4}});  // special: X
    }
}

} // namespace padhelp

void paintPadHelp(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    cairo_save(cr);
    // The drawing is scaled to fill the frame in both directions. The body and line pictures fit
    // together when their frames have the same size; another aspect ratio than 288 by 142 would
    // stretch text and circles.
    cairo_scale(cr, w / padhelp::kWidth, h / padhelp::kHeight);
    const std::string part = arg(f, 0, "body");
    if (part == "body") {
        padhelp::body(cr);
    } else {
        padhelp::lines(cr, arg(f, 1));
    }
    cairo_restore(cr);
}

void paintCheckbox(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    // The box looks the same for other states: "select" changes just the outline, and "checked"
    // adds a green tick.
    const std::string state = arg(f, 0, "normal");
    roundedRect(cr, w * 0.08, h * 0.08, w * 0.84, h * 0.84, w * 0.15);
    set(cr, colour("paper"));
    cairo_fill_preserve(cr);
    set(cr, state == "select" ? colour("gold") : colour("dark"));
    cairo_set_line_width(cr, w * 0.08);
    cairo_stroke(cr);
    if (state == "checked") {
        symbol(cr, "check", w * 0.15, h * 0.15, w * 0.7, colour("green"));
    }
}

// One cell of a character map: the text on a baseline shared by all cells, narrowed to fit the
// cell, optionally with a dark outline. As a font does, the cells keep room below the baseline for
// the comma's tail: a comma lifted onto the baseline, its tail cut to a pixel, read as a period.
void paintGlyph(cairo_t* cr, double w, double h, const FrameSpec& f)
{
    const std::string label = arg(f, 0, "0");
    const bool outlined = arg(f, 1) == "outlined";
    // The outline reaches this far beyond the letter, so the same distance is kept free on the
    // sides and at top and bottom.
    const double inset = outlined ? h * 0.08 : 0.0;
    const double descender = h * 0.16;
    // The baseline depends on the height and on the outline, not on the label. That keeps a
    // period, a comma and a digit in line when cells stand side by side.
    const double baseline = h - inset - descender;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Every cell at one size: a digit's height from the top margin to the baseline.
    cairo_set_font_size(cr, h);
    cairo_text_extents_t digit;
    // The "0" is measured at a known size first, so the size that gives the wanted height can be
    // worked out by proportion.
    cairo_text_extents(cr, "0", &digit);
    const double top = inset + h * 0.03;
    // For h = 100 without an outline the baseline is at 84 and the top at 3, so a digit must be 81
    // high. If "0" measured 75 at size 100, the size would become 108.
    cairo_set_font_size(cr, h * (baseline - top) / digit.height);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    const double room = w - 2 * inset;
    // A label that is too wide is squeezed sideways just enough to fit; its height stays that of
    // the other cells. Narrow labels are not stretched.
    const double narrow = extents.width > room ? room / extents.width : 1.0;
    cairo_save(cr);
    cairo_translate(cr, w / 2, baseline);
    cairo_scale(cr, narrow, 1.0);
    // The ink is centred across, as in text(), but y is left at the baseline so that low and tall
    // characters keep their places.
    cairo_move_to(cr, -extents.width / 2 - extents.x_bearing, 0);
    cairo_text_path(cr, label.c_str());
    // The outline's points are fixed when the path is made, so undoing the squeeze here leaves the
    // letter narrow. The stroke below then has the same thickness in all directions.
    cairo_restore(cr);
    if (outlined) {
        set(cr, colour("dark"));
        // The stroke is centred on the letter's edge, so twice the inset gives an outline one
        // inset wide outside. The white fill then covers the inner half.
        cairo_set_line_width(cr, inset * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    set(cr, colour("white"));
    cairo_fill(cr);
}

using Painter = std::function<void(cairo_t*, double, double, const FrameSpec&)>;

// Links the style names used by frames to the painters. A new painter can't be reached until it
// has an entry here.
const std::map<std::string, Painter>& painters()
{
    static const std::map<std::string, Painter> table = {
        {"hex", paintHex},         {"border", paintBorder},     {"unit", paintUnit},
        {"propeller", paintPropeller}, {"death", paintDeath},   {"flag", paintFlag},
        {"explosion", paintExplosion}, {"gunshot", paintGunshot}, {"ring", paintRing},
        {"tilesel", paintTileSelection}, {"button", paintButton}, {"icon", paintIcon},
        {"plate", paintPlate},     {"gradient", paintGradient}, {"shape", paintShape},
        {"triangle", paintTriangleMarker}, {"rank", paintRank}, {"emblem", paintEmblem},
        {"art", paintArtwork},     {"console", paintConsole},   {"checkbox", paintCheckbox},
        {"glyph", paintGlyph},     {"padhelp", paintPadHelp},
    };
    return table;
}

} // namespace

// Returns a new surface that the caller owns and must release with cairo_surface_destroy, or null
// when the style is unknown. The scale is a whole number of pixels per frame unit.
cairo_surface_t* paintFrame(const FrameSpec& frame, int scale)
{
    auto painter = painters().find(frame.style);
    // An unknown style is reported by frame name before anything is created, so there is nothing
    // to release on this path.
    if (painter == painters().end()) {
        std::cerr << "frame " << frame.name << ": unknown style " << frame.style << "\n";
        return nullptr;
    }
    // A new image surface starts fully transparent, which is why painters can leave parts of the
    // frame untouched.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width * scale, frame.height * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting would fit letter shapes and widths to the pixel grid and so make them vary with the
    // scale. With it off, measured text grows evenly and centred labels keep their places.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    // The context keeps its own copy of the options, so ours can be released before anything is
    // drawn.
    cairo_font_options_destroy(options);
    // Painters work in frame units, so their numbers don't change with the scale: a 40 by 40 frame
    // at scale 2 is still drawn as 40 by 40 and fills 80 by 80 pixels.
    cairo_scale(cr, scale, scale);
    painter->second(cr, frame.width, frame.height, frame);
    // The context's reference goes, but the surface has the one from its creation and stays alive.
    // This also discards whatever transform, clip or operator a painter left set.
    cairo_destroy(cr);
    // Finishes pending drawing, which cairo requires before a caller reads the pixels directly.
    cairo_surface_flush(surface);
    return surface;
}

} // namespace artgen
