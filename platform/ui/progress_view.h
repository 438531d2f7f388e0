// A horizontal progress bar showing a fraction from 0 to 1 (values outside are kept as given); natural height
// 4 points. Main thread only.
#pragma once

#include "platform/ui/view.h"

namespace ui {

enum class ProgressViewStyle : int { defaultStyle = 0, bar = 1 };

class ProgressView : public View {
  public:
    static constexpr double naturalHeight = 4;

    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::defaultStyle) : style_(style) {}

    ProgressViewStyle style() const { return style_; }
    float progress() const { return progress_; }
    // Shows the value at once, without animation.
    void setProgress(float progress) { progress_ = progress; }

    Size intrinsicContentSize() const override { return {noIntrinsicMetric, naturalHeight}; }

  private:
    ProgressViewStyle style_;
    float progress_ = 0;
};

} // namespace ui
