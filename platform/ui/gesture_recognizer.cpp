#include "platform/ui/gesture_recognizer.h"

#include "platform/ui/view.h"

namespace ui {

Point GestureRecognizer::locationInView(const View& view) const {
    // location_ is kept in root coordinates: the origin of a view without a superview.
    const View* root = &view;
    while (auto superview = root->superview())
        root = superview.get();
    return root->convertPoint(location_, view);
}

void GestureRecognizer::simulateTouch(const View& inView, Point point, GestureRecognizerState state) {
    if (!view_ || view_->isHidden() || !view_->isUserInteractionEnabled())
        return;
    const View* root = &inView;
    while (auto superview = root->superview())
        root = superview.get();
    location_ = inView.convertPoint(point, *root);
    state_ = state;
    // Keeps the recogniser alive through its action, which may drop the view that owns it.
    auto self = sharedSelf(this);
    action_(*this);
}

} // namespace ui
