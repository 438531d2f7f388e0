/*
 * Solves a view's equality constraints for its direct subviews' frames by propagation rather than
 * a general linear solver. A Solver models each frame as four unknowns. The parent's bounds are
 * known, subviews that translate their autoresizing mask are fully known from their current frame,
 * and all other subviews start open. It gathers the active constraints held by the parent and its
 * subviews whose items all have frames. Solving alternates passes that fill one open unknown per
 * constraint with filling open widths and heights from natural sizes, until neither makes
 * progress. It then writes each solved frame back, keeping the old value for any unknown still
 * open.
 */
#include "platform/ui/layout.h"

#include "platform/ui/view.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace ui {

// Each inactive constraint is marked active and stored in its first item's list. Active ones are
// skipped, so a constraint activated twice, or listed twice, is stored once. The first item must
// be non-null, since it is dereferenced.
void LayoutConstraint::activateConstraints(
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint->active_)
            continue;
        constraint->active_ = true;
        constraint->first_->addConstraint(constraint);
    }
}

namespace {

// Each view's frame as four unknowns: x, width, y, height.
enum Unknown { x, width, y, height };
using Frame = std::array<std::optional<double>, 4>;

// An attribute as a sum of at most two unknowns with coefficients.
struct Term {
    Unknown unknown;
    double coefficient;
};
struct Expression {
    Term first;
    std::optional<Term> second;
};

// Maps an attribute onto frame unknowns: trailing is x + width, centerX is x + 0.5·width and
// centerY is y + 0.5·height. For example, a frame at x 10 with width 100 has trailing 110 and
// centerX 60.
Expression expressionOf(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::leading:
        return {{x, 1}, std::nullopt};
    case LayoutAttribute::trailing:
        return {{x, 1}, Term{width, 1}};
    case LayoutAttribute::centerX:
        return {{x, 1}, Term{width, 0.5}};
    case LayoutAttribute::width:
        return {{width, 1}, std::nullopt};
    case LayoutAttribute::centerY:
        return {{y, 1}, Term{height, 0.5}};
    case LayoutAttribute::height:
        return {{height, 1}, std::nullopt};
    }
    // Reached only by a value outside the enumerators, which is then read as leading.
    return {{x, 1}, std::nullopt};
}

// Frames are keyed by view address for the parent and its direct subviews only, so a constraint
// naming any other view is never collected.
class Solver {
  public:
    // The parent sits at origin 0,0 in its own coordinates, so solved subview frames come out in
    // the parent's coordinates. Frames must be registered before collect runs, because collect
    // filters constraints by membership in frames_.
    explicit Solver(View& parent) {
        const Size size = parent.bounds().size;
        frames_[&parent] = {0.0, size.width, 0.0, size.height};
        for (const auto& subview : parent.subviews()) {
            const Rect frame = subview->frame();
            if (subview->translatesAutoresizingMaskIntoConstraints())
                frames_[subview.get()] = {frame.origin.x, frame.size.width, frame.origin.y,
                                          frame.size.height};
            else
                frames_[subview.get()] = Frame{};
        }
        // Constraints live with their first item, so both the parent's list and every subview's
        // list are read.
        collect(parent);
        for (const auto& subview : parent.subviews())
            collect(*subview);
    }

    // Propagation reaches a fixed point before natural sizes are applied, so a width fixed by a
    // constraint wins over the natural one. A natural size that gets used can unlock further
    // propagation, hence the outer loop. The loop ends because every step fills an open unknown
    // and none is ever cleared.
    void solve(View& parent) {
        do {
            while (propagate()) {
            }
        } while (applyNaturalSizes(parent));
        for (const auto& subview : parent.subviews()) {
            if (subview->translatesAutoresizingMaskIntoConstraints())
                continue;
            // Every subview was registered by the constructor, so at finds it.
            const Frame& solved = frames_.at(subview.get());
            const Rect old = subview->frame();
            // For example, a subview whose height is settled by neither a constraint nor a natural
            // size keeps its old height while taking its solved x, width and y.
            subview->setFrame(
                {{solved[x].value_or(old.origin.x), solved[y].value_or(old.origin.y)},
                 {solved[width].value_or(old.size.width), solved[height].value_or(old.size.height)}});
        }
    }

  private:
    // The constraints among the parent and its subviews.
    void collect(const View& holder) {
        // A constraint to a view outside the parent and its subviews is dropped, because the
        // solver has no frame for it.
        for (const auto& constraint : holder.constraints()) {
            const bool known = frames_.contains(constraint->firstItem()) &&
                               (!constraint->secondItem() || frames_.contains(constraint->secondItem()));
            if (constraint->isActive() && known)
                constraints_.push_back(constraint.get());
        }
    }

    // Evaluates the expression on the view's current frame, or returns empty while any unknown it
    // uses is open.
    std::optional<double> value(View* view, const Expression& expression) const {
        const Frame& frame = frames_.at(view);
        const auto first = frame[expression.first.unknown];
        if (!first)
            return std::nullopt;
        if (!expression.second)
            return expression.first.coefficient * *first;
        const auto second = frame[expression.second->unknown];
        if (!second)
            return std::nullopt;
        return expression.first.coefficient * *first + expression.second->coefficient * *second;
    }

    // Makes the expression of `view` equal `target` when exactly one of its unknowns is open.
    bool settle(View* view, const Expression& expression, double target) {
        Frame& frame = frames_.at(view);
        auto& first = frame[expression.first.unknown];
        if (!expression.second) {
            // With a single term, the unknown is open here, because callers settle only after
            // value came back empty.
            first = target / expression.first.coefficient;
            return true;
        }
        auto& second = frame[expression.second->unknown];
        if (first && !second) {
            // For example, centerX = 195 with x known at 20 gives width (195 − 20) / 0.5 = 350.
            second = (target - expression.first.coefficient * *first) / expression.second->coefficient;
            return true;
        }
        if (!first && second) {
            // For example, centerX = 195 with width known at 100 gives x = 195 − 0.5·100 = 145.
            first = (target - expression.second->coefficient * *second) / expression.first.coefficient;
            return true;
        }
        // Both unknowns are open, so this constraint waits for a later pass, after another
        // constraint or a natural size fills one of them.
        return false;
    }

    // One pass over the constraints; whether it determined anything.
    bool propagate() {
        bool changed = false;
        for (const LayoutConstraint* constraint : constraints_) {
            const Expression left = expressionOf(constraint->firstAttribute());
            const auto leftValue = value(constraint->firstItem(), left);
            // Without a second item, the first attribute is pinned to the constant; an already
            // known value is left as it is.
            if (!constraint->secondItem()) {
                if (!leftValue)
                    changed |= settle(constraint->firstItem(), left, constraint->constant());
                continue;
            }
            const Expression right = expressionOf(constraint->secondAttribute());
            const auto rightValue = value(constraint->secondItem(), right);
            // Values flow to whichever side is open: a known right side gives left = right +
            // constant, and a known left side gives right = left − constant. For example, leading
            // equal to the parent's leading + 16 gives x = 16. When both sides are known or both
            // are open, nothing changes.
            if (rightValue && !leftValue)
                changed |= settle(constraint->firstItem(), left, *rightValue + constraint->constant());
            else if (leftValue && !rightValue)
                changed |= settle(constraint->secondItem(), right, *leftValue - constraint->constant());
        }
        return changed;
    }

    // Gives open widths and heights the subviews' natural sizes; whether it gave any.
    bool applyNaturalSizes(View& parent) {
        bool changed = false;
        for (const auto& subview : parent.subviews()) {
            Frame& frame = frames_.at(subview.get());
            const Size natural = subview->intrinsicContentSize();
            // A view without a natural width, such as a progress view, leaves its width open here.
            // Translating subviews are already fully known, so only the others can gain a size.
            if (!frame[width] && natural.width != View::noIntrinsicMetric) {
                frame[width] = natural.width;
                changed = true;
            }
            if (!frame[height] && natural.height != View::noIntrinsicMetric) {
                frame[height] = natural.height;
                changed = true;
            }
        }
        return changed;
    }

    // One entry for the parent and one for each subview.
    std::map<const View*, Frame> frames_;
    // Non-owning; the constraints stay owned by the views' lists for the solver's single call.
    std::vector<const LayoutConstraint*> constraints_;
};

} // namespace

// A fresh solver is built on each call, so nothing solved carries over between layouts.
void layoutSubviewsFromConstraints(View& view) {
    Solver solver(view);
    solver.solve(view);
}

} // namespace ui
