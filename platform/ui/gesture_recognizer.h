// Tap and pan recognisers attached to a view: they report a state and a touch location and send their action
// with themselves as argument. Touches are simulated by the device and tests. Main thread only.
#pragma once

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"

#include <functional>

namespace ui {

class View;

enum class GestureRecognizerState : int {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5
};

class GestureRecognizer : public foundation::Object {
  public:
    // The action receives the recogniser; it does not own what it refers to.
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action) : action_(std::move(action)) {}

    GestureRecognizerState state() const { return state_; }
    // The last touch point, in `view`'s own coordinates.
    Point locationInView(const View& view) const;
    // The view the recogniser is attached to, or null.
    View* view() const { return view_; }

    // A touch at `point` in `inView`'s coordinates, reported with `state`: sets the location and the state
    // and sends the action, unless the recogniser is unattached or its view is hidden or takes no touches.
    void simulateTouch(const View& inView, Point point, GestureRecognizerState state);

  private:
    friend class View;

    Action action_;
    GestureRecognizerState state_ = GestureRecognizerState::possible;
    Point location_; // in the root view's coordinates
    View* view_ = nullptr;
};

// A single tap; a simulated tap reports `ended`.
class TapGestureRecognizer final : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    void simulateTap(const View& inView, Point point) {
        simulateTouch(inView, point, GestureRecognizerState::ended);
    }
};

// A drag: began, changed..., then ended, cancelled or failed.
class PanGestureRecognizer final : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
};

} // namespace ui
