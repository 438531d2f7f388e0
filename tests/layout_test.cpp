/*
 * Checks that the ui layout engine puts the audio player's controls where its constraints say, and
 * that taps, pan gestures and the activity indicator follow visibility and interaction settings.
 * PlayerLayout builds the player's view tree and constraints once. Each test then sizes the root
 * view with layout(), which sets the frame and runs a layout pass before any frame is read. The
 * constructor test repeats the pattern inside a View subclass being built, to show that
 * constraints activated there still resolve.
 */
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/layout.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/view.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;

// The audio player's controls and its 13 constraints, built the way the player builds them.
struct PlayerLayout {
    PlayerLayout() {
        // Only the four constrained views turn off autoresizing-mask translation; the root view
        // keeps its own, because layout() sets its frame directly.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{button, container, bar, indicator})
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
        view->addSubview(button);
        view->addSubview(container);
        // The bar is a subview of container, so its expected frames are in the container's
        // coordinates (x 0, not 76).
        container->addSubview(bar);
        view->addSubview(indicator);
        ui::LayoutConstraint::activateConstraints({
            button->centerYAnchor().constraintEqualToAnchor(view->centerYAnchor()),
            button->leadingAnchor().constraintEqualToAnchor(view->leadingAnchor(), 16),
            button->widthAnchor().constraintEqualToConstant(44),
            button->heightAnchor().constraintEqualToConstant(44),
            indicator->centerXAnchor().constraintEqualToAnchor(button->centerXAnchor()),
            indicator->centerYAnchor().constraintEqualToAnchor(button->centerYAnchor()),
            container->centerYAnchor().constraintEqualToAnchor(view->centerYAnchor()),
            container->leadingAnchor().constraintEqualToAnchor(button->trailingAnchor(), 16),
            container->trailingAnchor().constraintEqualToAnchor(view->trailingAnchor(), -16),
            container->heightAnchor().constraintEqualToConstant(44),
            bar->leadingAnchor().constraintEqualToAnchor(container->leadingAnchor()),
            bar->trailingAnchor().constraintEqualToAnchor(container->trailingAnchor()),
            bar->centerYAnchor().constraintEqualToAnchor(container->centerYAnchor()),
        });
    }

    void layout(double width, double height) {
        view->setFrame({{0, 0}, {width, height}});
        // layoutIfNeeded runs the pass at once, so frames read right after reflect the new size.
        view->layoutIfNeeded();
    }

    std::shared_ptr<ui::View> view = std::make_shared<ui::View>();
    std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>();
    std::shared_ptr<ui::View> container = std::make_shared<ui::View>();
    std::shared_ptr<ui::ProgressView> bar = std::make_shared<ui::ProgressView>();
    std::shared_ptr<ui::ActivityIndicatorView> indicator = std::make_shared<ui::ActivityIndicatorView>();
};

TEST(LayoutTest, SolvesThePlayerConstraintsAtEachWidth) {
    struct Case {
        double width;
        Rect button, indicator, container, bar;
    };
    // At height 60 the button centres at y 30, so its top is 30 - 22 = 8. The indicator centres on
    // the button's centre (38, 30); with the 20x20 size expected here that gives (28, 20). At
    // width 300 the container spans 16+44+16 = 76 to 300-16 = 284, a width of 208. The bar, 4
    // high, centres at 22 inside it, so y 20. Width 92 is exactly 16+44+16+16, the width at which
    // the container shrinks to zero.
    const Case cases[] = {
        {300, {{16, 8}, {44, 44}}, {{28, 20}, {20, 20}}, {{76, 8}, {208, 44}}, {{0, 20}, {208, 4}}},
        {92, {{16, 8}, {44, 44}}, {{28, 20}, {20, 20}}, {{76, 8}, {0, 44}}, {{0, 20}, {0, 4}}},
    };
    // One layout object serves both widths, so the second case also checks that a relayout
    // replaces the earlier frames.
    PlayerLayout layout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        layout.layout(c.width, 60);
        EXPECT_EQ(layout.button->frame(), c.button);
        EXPECT_EQ(layout.indicator->frame(), c.indicator);
        EXPECT_EQ(layout.container->frame(), c.container);
        EXPECT_EQ(layout.bar->frame(), c.bar);
    }
}

TEST(LayoutTest, ConstraintsBuiltInsideAConstructorStillLayOut) {
    // The player builds its controls and constraints while it is being constructed.
    class Host : public ui::View {
      public:
        Host() {
            child->setTranslatesAutoresizingMaskIntoConstraints(false);
            addSubview(child);
            ui::LayoutConstraint::activateConstraints({
                child->centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
                child->centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
            });
        }
        std::shared_ptr<ui::ActivityIndicatorView> child = std::make_shared<ui::ActivityIndicatorView>();
    };
    auto host = std::make_shared<Host>();
    host->setFrame({{0, 0}, {100, 50}});
    host->layoutIfNeeded();
    // A 20x20 child centred in the 100x50 host: (50 - 10, 25 - 10) = (40, 15).
    EXPECT_EQ(host->child->frame(), (Rect{{40, 15}, {20, 20}}));
    // The superview must be the very object the shared pointer holds, even though addSubview ran
    // before construction had finished.
    EXPECT_EQ(host->child->superview(), host);
}

TEST(ControlsTest, TouchesReachOnlyVisibleInteractiveControlsWithLocationsInTheAskedView) {
    PlayerLayout layout;
    layout.layout(300, 60);
    // Enabled here so the pan's touches are delivered; turning it off further down is what drops
    // the third touch.
    layout.container->setUserInteractionEnabled(true);
    int taps = 0;
    layout.button->addTarget([&] { ++taps; }, ui::ControlEventTouchUpInside);
    layout.button->tap();
    // The hidden button ignores the second tap, so the count stays at one.
    layout.button->setHidden(true);
    layout.button->tap();
    EXPECT_EQ(taps, 1);

    std::vector<std::pair<ui::GestureRecognizerState, double>> seen;
    auto pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& recognizer) {
        seen.emplace_back(recognizer.state(), recognizer.locationInView(*layout.container).x);
    });
    layout.container->addGestureRecognizer(pan);
    // Given in the container's own coordinates, so the callback reads x 50.
    pan->simulateTouch(*layout.container, {50, 22}, ui::GestureRecognizerState::began);
    // The container's origin is at x 76 in the root view, so the callback, which asks in container
    // coordinates, reads 100 - 76.
    pan->simulateTouch(*layout.view, {100, 30}, ui::GestureRecognizerState::ended); // 24 in the container
    // Asked in the view the touch was given in, the same location reads 100 unchanged.
    EXPECT_DOUBLE_EQ(pan->locationInView(*layout.view).x, 100);
    layout.container->setUserInteractionEnabled(false);
    // With interaction off this touch never reaches the callback, so seen keeps just the first two
    // entries.
    pan->simulateTouch(*layout.container, {10, 22}, ui::GestureRecognizerState::changed);
    EXPECT_EQ(seen, (std::vector<std::pair<ui::GestureRecognizerState, double>>{
                        {ui::GestureRecognizerState::began, 50}, {ui::GestureRecognizerState::ended, 24}}));

    // The indicator starts hidden and shows only while it animates.
    EXPECT_TRUE(layout.indicator->isHidden());
    layout.indicator->startAnimating();
    EXPECT_FALSE(layout.indicator->isHidden());
    layout.indicator->stopAnimating();
    EXPECT_TRUE(layout.indicator->isHidden());
}

} // namespace
