// A rectangle on screen holding subviews, laid out by its owner. Main thread only.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layout.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class GestureRecognizer;

class View : public foundation::Object {
  public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}
    ~View() override;

    // A natural width or height that a view does not have.
    static constexpr double noIntrinsicMetric = -1;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    // The view's own coordinates: origin 0,0 and the frame's size.
    Rect bounds() const { return Rect{{}, frame_.size}; }

    void addSubview(const std::shared_ptr<View>& subview);
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Null while the superview is not yet owned by a shared_ptr (inside its constructor).
    std::shared_ptr<View> superview() const;

    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
        translatesAutoresizingMask_ = translates;
    }

    // Touches on the view reach its recognisers; the view owns them.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    LayoutXAxisAnchor leadingAnchor() { return {this, LayoutAttribute::leading}; }
    LayoutXAxisAnchor trailingAnchor() { return {this, LayoutAttribute::trailing}; }
    LayoutXAxisAnchor centerXAnchor() { return {this, LayoutAttribute::centerX}; }
    LayoutYAxisAnchor centerYAnchor() { return {this, LayoutAttribute::centerY}; }
    LayoutDimension widthAnchor() { return {this, LayoutAttribute::width}; }
    LayoutDimension heightAnchor() { return {this, LayoutAttribute::height}; }
    // The active constraints whose first item is this view.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);

    // What a debugger, or the simulated device, shows of the view's own state beyond its subviews (an object;
    // null when the view has nothing to add).
    virtual foundation::Value debugProperties() const { return nullptr; }

    // The size the content wants, noIntrinsicMetric where it has none.
    virtual Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }

    // A point in this view's coordinates, in `other`'s (views of one tree).
    Point convertPoint(Point point, const View& other) const;

    // Lays out this view's subviews, then theirs.
    void layoutIfNeeded();

  protected:
    // By default: the subviews' frames from their constraints.
    virtual void layoutSubviews();

  private:
    Rect frame_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr; // cleared by the superview's destructor; usable inside its constructor
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::optional<Color> backgroundColor_;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    bool translatesAutoresizingMask_ = true;
};

} // namespace ui
