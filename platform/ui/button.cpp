/*
 * Keeps one image per control state and a list of actions, each with an event mask, and runs each
 * action whose mask shares a bit with the events sent.
 */
#include "platform/ui/button.h"

namespace ui {

void Button::setImage(std::optional<Image> image, ControlState state) {
    // A null image clears that state's entry, so imageForState then answers nothing.
    if (image)
        images_.insert_or_assign(state, std::move(*image));
    else
        images_.erase(state);
}

std::optional<Image> Button::imageForState(ControlState state) const {
    if (auto found = images_.find(state); found != images_.end())
        return found->second;
    return std::nullopt;
}

void Button::addTarget(Action action, ControlEvents events) {
    targets_.push_back({std::move(action), events});
}

void Button::sendActions(ControlEvents events) {
    // A copy: an action may add targets.
    const auto targets = targets_;
    for (const auto& target : targets)
        if (target.events & events)
            target.action();
}

void Button::tap() {
    if (isHidden() || !isUserInteractionEnabled())
        return;
    sendActions(ControlEventTouchUpInside);
}

} // namespace ui
