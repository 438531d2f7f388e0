// Points, sizes and rectangles in points, as views use them. Plain values; any thread.
#pragma once

#include <cmath>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle as laid out: its size may be negative where constraints ask for that. width() and height() read
// it as the platform does, as the standardized rectangle's, so never as a negative number.
struct Rect {
    Point origin;
    Size size;
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    bool operator==(const Rect&) const = default;
};

} // namespace ui
