// A named colour, such as the system background colour. A plain value; any thread.
#pragma once

#include <string>

namespace ui {

struct Color {
    std::string name;
    static Color systemBackground() { return {"systemBackground"}; }
    bool operator==(const Color&) const = default;
};

} // namespace ui
