// The device's screens: the main screen and its bounds in points. Any thread.
#pragma once

#include "platform/ui/geometry.h"

namespace ui {

class Screen {
  public:
    static const Screen& mainScreen() {
        static const Screen screen(Rect{{0, 0}, {390, 844}});
        return screen;
    }

    Rect bounds() const { return bounds_; }

  private:
    explicit Screen(Rect bounds) : bounds_(bounds) {}
    Rect bounds_;
};

} // namespace ui
