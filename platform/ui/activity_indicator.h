// A spinner that shows while animating and, when it hides when stopped, is hidden otherwise; natural size
// 20 by 20 points. Main thread only.
#pragma once

#include "platform/ui/view.h"

namespace ui {

enum class ActivityIndicatorViewStyle : int { medium = 100, large = 101 };

class ActivityIndicatorView : public View {
  public:
    static constexpr double naturalSide = 20;

    // Starts stopped, hiding when stopped, and so hidden.
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::medium);

    ActivityIndicatorViewStyle style() const { return style_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // Shows the indicator and spins it.
    void startAnimating();
    // Stops it, and hides it when it hides when stopped.
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size intrinsicContentSize() const override { return {naturalSide, naturalSide}; }

  private:
    ActivityIndicatorViewStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

} // namespace ui
