/*
 * Keeps a controller's lazily created view and the one controller it presents, which links back
 * weakly to its presenter. Dismissal takes two steps. The presented controller is marked as being
 * dismissed at once and unlinked on a later main-queue turn, and a second dismiss in between does
 * nothing.
 */
#include "platform/ui/view_controller.h"

#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"

namespace ui {

std::shared_ptr<ViewController> ViewController::create() {
    foundation::Trace::record("ui", "view controller");
    return std::make_shared<ViewController>();
}

std::shared_ptr<View> ViewController::view() {
    if (!view_)
        view_ = std::make_shared<View>();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    foundation::Trace::record("ui", "view controller view set");
    view_ = std::move(view);
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller) {
    foundation::Trace::record("ui", "present view controller");
    controller->presenting_ = sharedSelf(this);
    controller->beingDismissed_ = false;
    presented_ = std::move(controller);
}

void ViewController::dismissViewController() {
    if (!presented_ || presented_->beingDismissed_)
        return;
    foundation::Trace::record("ui", "dismiss view controller");
    presented_->beingDismissed_ = true;
    // The task holds this controller weakly and checks that it still presents the same one, so a
    // controller presented in the meantime is not removed.
    foundation::MainQueue::main().post([weak = weakSelf(this), leaving = presented_] {
        auto self = weak.lock();
        if (self && self->presented_ == leaving) {
            self->presented_.reset();
            leaving->presenting_.reset();
            leaving->beingDismissed_ = false;
        }
    });
}

} // namespace ui
