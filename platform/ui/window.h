// The application's window: a view over the screen that holds the root view controller's view and can be
// made the key window. Main thread.
#pragma once

#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

#include <memory>

namespace ui {

class Window final : public View {
  public:
    static std::shared_ptr<Window> create(Rect frame);
    explicit Window(Rect frame) : View(frame) {}

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // Shows the controller's view in the window, over the window's bounds.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

  private:
    std::shared_ptr<ViewController> rootViewController_;
    bool visible_ = false;
};

} // namespace ui
