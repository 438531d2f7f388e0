/*
 * Keeps the view tree. Each view owns its subviews and gesture recognizers and points back to its
 * superview by raw address, and each recognizer points back to its view the same way. The
 * destructor clears those back pointers. Layout runs top-down: a view's subviews are framed from
 * its constraints before each subview lays out its own.
 */
#include "platform/ui/view.h"

#include "platform/foundation/console.h"
#include "platform/ui/gesture_recognizer.h"

namespace ui {

View::~View() {
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
    for (const auto& recognizer : recognizers_)
        recognizer->view_ = nullptr;
}

void View::addSubview(const std::shared_ptr<View>& subview) {
    // A view is first removed from its old parent, so it sits in one parent at a time. Adding it
    // to its current parent again moves it to the end.
    if (auto* old = subview->superview_)
        std::erase(old->subviews_, subview);
    subview->superview_ = this;
    subviews_.push_back(subview);
}

std::shared_ptr<View> View::superview() const {
    if (!superview_)
        return nullptr;
    // Shared ownership is recovered through weak_from_this, so the result is null while the
    // superview is not yet held by a shared_ptr.
    return std::static_pointer_cast<View>(superview_->weak_from_this().lock());
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (auto* old = recognizer->view_)
        std::erase(old->recognizers_, recognizer);
    recognizer->view_ = this;
    recognizers_.push_back(recognizer);
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) {
    constraints_.push_back(std::move(constraint));
}

// Sums frame origins up to the root for both views. For example, point 5,5 in a view at 10,20
// inside a window at 0,0 is 15,25 in the window.
Point View::convertPoint(Point point, const View& other) const {
    const auto originInRoot = [](const View* view) {
        Point origin;
        for (; view; view = view->superview_) {
            origin.x += view->frame_.origin.x;
            origin.y += view->frame_.origin.y;
        }
        return origin;
    };
    const Point mine = originInRoot(this);
    const Point theirs = originInRoot(&other);
    return {point.x + mine.x - theirs.x, point.y + mine.y - theirs.y};
}

void View::layoutSubviews() {
    layoutSubviewsFromConstraints(*this);
}

void View::layoutIfNeeded() {
    layoutSubviews();
    for (const auto& subview : subviews_)
        subview->layoutIfNeeded();
}

void View::setBackgroundColor(Color color) {
    foundation::Trace::record("ui", "view background " + color.name);
    backgroundColor_ = std::move(color);
}

} // namespace ui
