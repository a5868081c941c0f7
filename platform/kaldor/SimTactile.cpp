#include "SimTactile.h"

#include <algorithm>
#include <cmath>

namespace corvane::kaldor::detail::simtactile {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Grasp cycle, seconds: press in, hold, let go, rest.
constexpr double kCycle = 7.0;
constexpr double kPressEnd = 1.2;
constexpr double kHoldEnd = 4.5;
constexpr double kReleaseEnd = 5.7;
// Time zero falls in the hold, so a fresh hand already reads pressure.
constexpr double kCycleOffset = 2.5;

struct Point {
    double x = 0; // across the sensor, 0..1
    double y = 0; // along it, 0 at the proximal edge, 1 at the distal edge
};

double smoothstep(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// A row of a sensor layout: its points run from `first` to `last` column.
struct Row {
    int row;
    int first;
    int last;
};

std::vector<Point> fromRows(const std::vector<Row>& rows, double columns, double rowSpan, int baseRow)
{
    std::vector<Point> pts;
    for (const Row& r : rows) {
        const int step = r.last >= r.first ? 1 : -1;
        for (int c = r.first;; c += step) {
            pts.push_back({c / columns, (baseRow - r.row) / rowSpan});
            if (c == r.last)
                break;
        }
    }
    return pts;
}

// Full palm sensor: rows from the wrist towards the fingers.
const std::vector<Point>& palmLayout()
{
    static const std::vector<Point> pts = [] {
        std::vector<Row> rows{{22, 13, 14}, {21, 13, 15}};
        for (int r = 20; r >= 14; --r)
            rows.push_back({r, 13, 16});
        rows.insert(rows.end(), {{13, 12, 16}, {12, 11, 16}, {11, 9, 16}, {10, 2, 15}, {9, 2, 13}});
        return fromRows(rows, 16.0, 13.0, 22);
    }();
    return pts;
}

// Full back sensor: rows from the wrist up, each from one side to the other.
const std::vector<Point>& backLayout()
{
    static const std::vector<Point> pts = fromRows({{22, 8, 3},
                                                    {21, 9, 2},
                                                    {20, 10, 1},
                                                    {19, 10, 1},
                                                    {18, 11, 0},
                                                    {17, 11, 0},
                                                    {16, 11, 0},
                                                    {15, 10, 1},
                                                    {14, 10, 1},
                                                    {13, 9, 2},
                                                    {12, 7, 4}},
                                                   11.0, 10.0, 22);
    return pts;
}

// One gripper face: a rounded pad of 92 points, rows from the top.
const std::vector<Point>& gripperLayout()
{
    static const std::vector<Point> pts = [] {
        std::vector<Row> rows{{0, 4, 8}, {1, 1, 11}};
        for (int r = 2; r <= 6; ++r)
            rows.push_back({r, 0, 12});
        rows.push_back({7, 1, 11});
        return fromRows(rows, 12.0, -7.0, 0);
    }();
    return pts;
}

// Points on a regular grid `width` wide, row by row from the proximal edge.
Point gridPoint(std::size_t k, std::size_t points, std::size_t width)
{
    width = std::max<std::size_t>(1, width);
    const std::size_t rows = std::max<std::size_t>(1, (points + width - 1) / width);
    const double x = width > 1 ? double(k % width) / double(width - 1) : 0.5;
    const double y = rows > 1 ? double(k / width) / double(rows - 1) : 0.5;
    return {x, y};
}

std::size_t squareWidth(std::size_t points)
{
    return std::size_t(std::ceil(std::sqrt(double(std::max<std::size_t>(1, points)))));
}

// Where each region touches the object, how wide the contact is and how hard
// it presses at full grip (8-bit scale).
struct Contact {
    Point home;
    double sigma;
    double peak;
};

Contact contactOf(uint8_t id)
{
    switch (id) {
    case 1: return {{0.5, 0.8}, 0.38, 205};  // thumb: the pad near the tip
    case 2: return {{0.5, 0.82}, 0.36, 230};
    case 3: return {{0.5, 0.85}, 0.36, 240};
    case 4: return {{0.5, 0.82}, 0.34, 190};
    case 5: return {{0.5, 0.8}, 0.32, 150};
    case 6: return {{0.6, 0.72}, 0.16, 175};  // palm: below the finger roots
    case 7: return {{0.5, 0.5}, 0.2, 55};     // back: a light brush only
    default: return {{0.5, 0.5}, 0.3, 0};
    }
}

// Pressure of one point, 0..peak; the contact spot rolls a little while held.
double pressureAt(const Point& p, uint8_t id, const Contact& c, double t)
{
    const double level = gripLevel(id, t);
    if (level <= 0.0)
        return 0.0;
    const double cx = c.home.x + 0.18 * std::sin(0.7 * t + id);
    const double cy = c.home.y + 0.1 * std::cos(0.45 * t + 2.0 * id);
    const double d2 = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
    return c.peak * level * std::exp(-d2 / (2.0 * c.sigma * c.sigma));
}

// Readings below a few counts are lost in the sensor's dead band.
double deadBand(double v, double band)
{
    return v < band ? 0.0 : v;
}

} // namespace

std::size_t regionPoints(uint8_t id)
{
    switch (id) {
    case 1: return 16;
    case 2: case 3: case 4: case 5: return 18;
    case 6: return 78;
    case 7: return 102;
    default: return 0;
    }
}

double gripLevel(uint8_t id, double t)
{
    // Each region closes a little after the previous one; the back lags most.
    const double lag = id == 7 ? 1.6 : 0.12 * (id > 0 ? id - 1 : 0);
    double u = std::fmod(t + kCycleOffset - lag, kCycle);
    if (u < 0)
        u += kCycle;
    if (u < kPressEnd)
        return smoothstep(u / kPressEnd);
    if (u < kHoldEnd)
        return 1.0 + 0.04 * std::sin(9.0 * t + id) + 0.02 * std::sin(23.0 * t + 3.0 * id);
    if (u < kReleaseEnd)
        return 1.0 - smoothstep((u - kHoldEnd) / (kReleaseEnd - kHoldEnd));
    return 0.0;
}

std::vector<uint8_t> handRegion(uint8_t id, std::size_t points, bool downsampled, double t)
{
    const Contact c = contactOf(id);
    std::vector<uint8_t> out(points, 0);
    for (std::size_t k = 0; k < points; ++k) {
        Point p;
        if (!downsampled && id == 6 && points == palmLayout().size())
            p = palmLayout()[k];
        else if (!downsampled && id == 7 && points == backLayout().size())
            p = backLayout()[k];
        else if (!downsampled && id >= 1 && id <= 5)
            p = gridPoint(k, points, 2); // a finger strip two points wide
        else
            p = gridPoint(k, points, squareWidth(points));
        if (id >= 1 && id <= 5)
            p.x = 0.5 + (p.x - 0.5) * 0.5; // a finger is narrow: its points lie close across it
        const double v = deadBand(pressureAt(p, id, c, t), 3.0);
        out[k] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
    return out;
}

std::vector<uint16_t> gripperFace(uint8_t face, std::size_t points, double t)
{
    // The jaws close on the object from both sides: one grip level for both
    // faces, each face with its own spot. Full grip reads well above the
    // 8-bit range, which is what the 16-bit interface is for.
    const Contact c{{0.5, 0.5}, 0.28, 420.0};
    const uint8_t phaseId = uint8_t(face == 2 ? 3 : 1);
    std::vector<uint16_t> out(points, 0);
    for (std::size_t k = 0; k < points; ++k) {
        const Point p = points == gripperLayout().size() ? gripperLayout()[k]
                                                         : gridPoint(k, points, squareWidth(points));
        const double v = deadBand(pressureAt(p, phaseId, c, t), 4.0);
        out[k] = uint16_t(std::clamp(std::lround(v), 0L, 65535L));
    }
    return out;
}

TactileSensor3DData record3D(uint8_t id, double t)
{
    TactileSensor3DData d;
    if (id < 1 || id > 6)
        return d;
    const double level = gripLevel(id, t);
    // Proximity rises before the contact: the object is near first.
    const double near = std::max(gripLevel(id, t + 0.6), level);
    const double peakNormal = id == 6 ? 160.0 : 85.0 - 6.0 * (id - 1); // 0.1 N
    const double normal = std::max(0.0, peakNormal * level);
    const double angle = std::fmod(270.0 + 25.0 * std::sin(0.4 * t + id) + 360.0, 360.0);
    const double tangent = normal * (0.18 + 0.08 * std::sin(0.9 * t + id));

    d.setOnlineState(1);
    for (int ch = 0; ch < 6; ++ch) {
        // Each electrode sees the normal load plus the shear along its own direction.
        const double shear = std::cos((angle - 60.0 * ch) * kPi / 180.0);
        const double counts = 52000.0 + 150.0 * ch + 40.0 * normal + 60.0 * tangent * shear;
        d.setChannelValue(ch, uint32_t(std::lround(std::max(0.0, counts))));
    }
    d.setNormalForce(uint16_t(std::lround(normal)));
    d.setTangentForce(uint16_t(std::lround(std::max(0.0, tangent))));
    d.setTangentForceAngle(uint16_t(std::lround(angle)) % 360);
    for (int pad = 0; pad < 4; ++pad) {
        const double v = 12.0 + 230.0 * near * (0.85 + 0.15 * std::sin(1.7 * t + pad + id));
        d.setCapaApproach(pad, uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
    return d;
}

} // namespace corvane::kaldor::detail::simtactile
