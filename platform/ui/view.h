// A rectangle on screen holding subviews, laid out by its owner. Main thread only.
#pragma once

#include "platform/foundation/object.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class View : public foundation::Object {
  public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    // The view's own coordinates: origin 0,0 and the frame's size.
    Rect bounds() const { return Rect{{}, frame_.size}; }

    void addSubview(const std::shared_ptr<View>& subview);
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }

    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color) { backgroundColor_ = std::move(color); }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
        translatesAutoresizingMask_ = translates;
    }

    // Lays out this view's subviews, then theirs.
    void layoutIfNeeded();

  protected:
    virtual void layoutSubviews() {}

  private:
    Rect frame_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    std::optional<Color> backgroundColor_;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    bool translatesAutoresizingMask_ = true;
};

} // namespace ui
