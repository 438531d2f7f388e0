/*
 * Keeps visibility in step with two flags: the indicator shows while animating and is hidden when
 * stopped only if hidesWhenStopped is set.
 */
#include "platform/ui/activity_indicator.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While spinning it stays shown, and the new setting takes effect at the next stop.
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
}

} // namespace ui
