// A push button: an image per control state and actions sent on control events (touch-up-inside after a
// completed tap). Main thread only.
#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ui {

enum class ControlState : unsigned { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

using ControlEvents = std::uint64_t;
inline constexpr ControlEvents ControlEventTouchUpInside = 64;

class Button : public View {
  public:
    using Action = std::function<void()>;

    void setImage(std::optional<Image> image, ControlState state = ControlState::normal);
    // The image set for that state, or nothing.
    std::optional<Image> imageForState(ControlState state) const;

    // The action runs on each of the events; the button does not own what the action refers to.
    void addTarget(Action action, ControlEvents events);
    // Runs the actions registered for any of `events`, in the order they were added.
    void sendActions(ControlEvents events);
    // A completed tap on the button: sends touch-up-inside, unless the button is hidden or takes no touches.
    void tap();

  private:
    struct Target {
        Action action;
        ControlEvents events;
    };

    std::map<ControlState, Image> images_;
    std::vector<Target> targets_;
};

} // namespace ui
