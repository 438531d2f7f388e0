/*
 * Creates windows and ties them to the application. Setting a root view controller sizes its view
 * to the window's bounds and adds it as a subview. Making the window key registers it with the
 * shared application, which isKeyWindow then consults.
 */
#include "platform/ui/window.h"

#include "platform/foundation/console.h"
#include "platform/ui/application.h"

namespace ui {

namespace {

// Formats a rect for the trace as "x,y wxh" with trailing zeros dropped: 390.000000 becomes 390
// and 12.500000 becomes 12.5.
std::string describe(Rect r) {
    auto number = [](double v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    return number(r.origin.x) + "," + number(r.origin.y) + " " + number(r.width()) + "x" + number(r.height());
}

} // namespace

std::shared_ptr<Window> Window::create(Rect frame) {
    foundation::Trace::record("ui", "window " + describe(frame));
    return std::make_shared<Window>(frame);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    foundation::Trace::record("ui", "window root view controller set");
    rootViewController_ = std::move(controller);
    if (rootViewController_) {
        auto view = rootViewController_->view();
        view->setFrame(bounds());
        addSubview(view);
    }
}

void Window::makeKeyAndVisible() {
    foundation::Trace::record("ui", "window make key and visible");
    // shared_from_this needs the window to be owned by a shared_ptr, as create provides.
    Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    visible_ = true;
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

} // namespace ui
