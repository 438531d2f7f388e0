// Manages one view, and the view controller it presents on top of itself, if any. Main thread.
#pragma once

#include "platform/ui/responder.h"
#include "platform/ui/view.h"

#include <memory>

namespace ui {

class ViewController : public Responder {
  public:
    static std::shared_ptr<ViewController> create();

    // A plain view is made the first time when none was set.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);

    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    void presentViewController(std::shared_ptr<ViewController> controller);
    // Starts dismissing the presented view controller: it reports that it is being dismissed until the main
    // queue's next turn, when it is gone.
    void dismissViewController();
    bool isBeingDismissed() const { return beingDismissed_; }

  private:
    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingDismissed_ = false;
};

} // namespace ui
