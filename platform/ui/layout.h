// Layout anchors and equality constraints between views, and the small solver that turns a view's
// constraints into its subviews' frames when the view is laid out. Main thread only.
#pragma once

#include <memory>
#include <vector>

namespace ui {

class View;

enum class LayoutAttribute { leading, trailing, centerX, centerY, width, height };

// first.attribute = second.attribute + constant, or first.attribute = constant without a second item. Holds
// its views by address: the first item keeps the constraint once it is active, and layout matches the items
// against the live views it lays out.
class LayoutConstraint {
  public:
    LayoutConstraint(View* first, LayoutAttribute firstAttribute, View* second,
                     LayoutAttribute secondAttribute, double constant)
        : first_(first), firstAttribute_(firstAttribute), second_(second), secondAttribute_(secondAttribute),
          constant_(constant) {}

    // Activates all of them together.
    static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    View* firstItem() const { return first_; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    View* secondItem() const { return second_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double constant() const { return constant_; }
    bool isActive() const { return active_; }

  private:
    View* first_;
    LayoutAttribute firstAttribute_;
    View* second_;
    LayoutAttribute secondAttribute_;
    double constant_;
    bool active_ = false;
};

struct XAxisTag {};
struct YAxisTag {};
struct DimensionTag {};

// One attribute of one view; constraints relate anchors of one kind only.
template <class Kind> class LayoutAnchor {
  public:
    LayoutAnchor(View* view, LayoutAttribute attribute) : view_(view), attribute_(attribute) {}

    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& other,
                                                              double constant = 0) const {
        return std::make_shared<LayoutConstraint>(view_, attribute_, other.view_, other.attribute_, constant);
    }

  protected:
    View* view_;
    LayoutAttribute attribute_;
};

using LayoutXAxisAnchor = LayoutAnchor<XAxisTag>;
using LayoutYAxisAnchor = LayoutAnchor<YAxisTag>;

class LayoutDimension : public LayoutAnchor<DimensionTag> {
  public:
    using LayoutAnchor::LayoutAnchor;

    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const {
        return std::make_shared<LayoutConstraint>(view_, attribute_, nullptr, attribute_, constant);
    }
};

// Gives each subview of `view` that does not translate its autoresizing mask the frame its constraints
// determine, in `view`'s coordinates. Unconstrained widths and heights take the subview's natural size;
// whatever stays undetermined keeps its current value.
void layoutSubviewsFromConstraints(View& view);

} // namespace ui
