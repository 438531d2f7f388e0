#include "platform/ui/view.h"

namespace ui {

void View::addSubview(const std::shared_ptr<View>& subview) {
    if (auto old = subview->superview())
        std::erase(old->subviews_, subview);
    subview->superview_ = sharedSelf(this);
    subviews_.push_back(subview);
}

void View::layoutIfNeeded() {
    layoutSubviews();
    for (const auto& subview : subviews_)
        subview->layoutIfNeeded();
}

} // namespace ui
