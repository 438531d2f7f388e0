/*
 * Builds and redraws the audio player view, covering creation, lazily made controls, layout, state
 * display and the source URL property. create constructs the view, runs setupUI, which calls each
 * control getter so the controls exist before constraints tie them together, and then starts
 * observing outside events. setState stores a state and calls updateUI, which shows either the
 * indicator or the button with the matching image; a failed state also posts AudioLoadingFailed.
 * The controls' handlers hold the view weakly and do nothing once it is gone.
 */
#include "audio/audio_player_view.h"

#include "audio/audio_player_notifications.h"
#include "platform/foundation/main_queue.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"

#include <type_traits>

namespace {

constexpr char playImage[] = "play.fill";
constexpr char pauseImage[] = "pause.fill";

// Makes the control at the first call and answers the same one afterwards.
template <class Control, class Make>
const std::shared_ptr<Control>& createOnce(std::shared_ptr<Control>& control, Make make) {
    // An empty member triggers the make; later calls return the stored pointer, and the returned
    // reference stays valid for the view's life.
    if (!control) {
        control = make();
        // Gesture recognizers are not views and skip this step. Views give up autoresizing so that
        // only setupUI's constraints place them.
        if constexpr (std::is_base_of_v<ui::View, Control>)
            control->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return control;
}

} // namespace

std::shared_ptr<AudioPlayerView> AudioPlayerView::create(ui::Rect frame) {
    // The private constructor leaves setup to this point, after the shared pointer owns the view.
    // The control makers capture weakSelf(this) for their handlers.
    std::shared_ptr<AudioPlayerView> view(new AudioPlayerView(frame));
    view->setupUI();
    view->addNotificationObservers();
    return view;
}

void AudioPlayerView::onMainThread(const std::weak_ptr<AudioPlayerView>& view, Work work) {
    // The weak pointer lets work queued for a view that has since been destroyed be dropped
    // instead of touching freed memory.
    auto run = [view, work = std::move(work)] {
        if (auto self = view.lock())
            work(*self);
    };
    auto& main = foundation::MainQueue::main();
    // Running at once on the main thread keeps the work in order with the caller's own steps.
    if (main.isCurrent())
        run();
    else
        main.post(std::move(run));
}

const std::shared_ptr<ui::Button>& AudioPlayerView::playButton() {
    return createOnce(playButton_, [this] {
        auto button = std::make_shared<ui::Button>();
        button->setImage(ui::Image::systemImageNamed(playImage), ui::ControlState::normal);
        button->addTarget(
            [weak = weakSelf(this)] {
                if (auto self = weak.lock())
                    self->playButtonTapped();
            },
            ui::ControlEventTouchUpInside);
        return button;
    });
}

const std::shared_ptr<ui::View>& AudioPlayerView::progressContainer() {
    return createOnce(progressContainer_, [] { return std::make_shared<ui::View>(); });
}

const std::shared_ptr<ui::ProgressView>& AudioPlayerView::progressBar() {
    return createOnce(progressBar_,
                      [] { return std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::defaultStyle); });
}

const std::shared_ptr<ui::ActivityIndicatorView>& AudioPlayerView::loadingIndicator() {
    return createOnce(loadingIndicator_, [] {
        auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::medium);
        // With this set, stopAnimating in updateUI also hides the indicator.
        indicator->setHidesWhenStopped(true);
        return indicator;
    });
}

const std::shared_ptr<ui::TapGestureRecognizer>& AudioPlayerView::seekGesture() {
    return createOnce(seekGesture_, [this] {
        return std::make_shared<ui::TapGestureRecognizer>([weak = weakSelf(this)](ui::GestureRecognizer& r) {
            if (auto self = weak.lock())
                self->handleSeek(r);
        });
    });
}

const std::shared_ptr<ui::PanGestureRecognizer>& AudioPlayerView::panGesture() {
    return createOnce(panGesture_, [this] {
        return std::make_shared<ui::PanGestureRecognizer>([weak = weakSelf(this)](ui::GestureRecognizer& r) {
            if (auto self = weak.lock())
                self->handlePan(r);
        });
    });
}

void AudioPlayerView::setupUI() {
    // Subviews go in before the constraints below are activated, since those constraints relate
    // these views within one hierarchy.
    addSubview(playButton());
    addSubview(progressContainer());
    progressContainer()->addSubview(progressBar());
    addSubview(loadingIndicator()); // above the button
    // Enabled so that the tap and pan recognizers attached next receive touches on the container.
    progressContainer()->setUserInteractionEnabled(true);
    progressContainer()->addGestureRecognizer(seekGesture());
    progressContainer()->addGestureRecognizer(panGesture());

    auto& button = *playButton();
    auto& container = *progressContainer();
    auto& bar = *progressBar();
    auto& indicator = *loadingIndicator();
    // The button is 44 by 44, with a 16-point inset. On a 320-point-wide view the container spans
    // 320 − 16 − 44 − 16 − 16 = 228 points, and the bar fills that width at the container's
    // vertical center.
    ui::LayoutConstraint::activateConstraints({
        button.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        button.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 16),
        button.widthAnchor().constraintEqualToConstant(44),
        button.heightAnchor().constraintEqualToConstant(44),
        indicator.centerXAnchor().constraintEqualToAnchor(button.centerXAnchor()),
        indicator.centerYAnchor().constraintEqualToAnchor(button.centerYAnchor()),
        container.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        container.leadingAnchor().constraintEqualToAnchor(button.trailingAnchor(), 16),
        container.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -16),
        container.heightAnchor().constraintEqualToConstant(44),
        bar.leadingAnchor().constraintEqualToAnchor(container.leadingAnchor()),
        bar.trailingAnchor().constraintEqualToAnchor(container.trailingAnchor()),
        bar.centerYAnchor().constraintEqualToAnchor(container.centerYAnchor()),
    });
}

void AudioPlayerView::setState(PlayerState state) {
    // Each state change goes through here, so the display never lags the stored state.
    state_ = std::move(state);
    updateUI();
}

void AudioPlayerView::updateUI() {
    auto& indicator = *loadingIndicator();
    auto& button = *playButton();
    const auto showButton = [&](const char* image) {
        indicator.stopAnimating();
        button.setHidden(false);
        button.setImage(ui::Image::systemImageNamed(image), ui::ControlState::normal);
    };
    switch (state_.which()) {
    case PlayerState::Case::loading:
        // While loading, the button is hidden and the indicator spins at the button's center.
        indicator.startAnimating();
        button.setHidden(true);
        return;
    case PlayerState::Case::playing:
        showButton(pauseImage);
        return;
    case PlayerState::Case::idle:
    case PlayerState::Case::paused:
        showButton(playImage);
        return;
    case PlayerState::Case::failed:
        showButton(playImage);
        // Posts again every time updateUI runs in the failed state, with the error's message under
        // "error".
        foundation::NotificationCenter::defaultCenter().post(
            AudioLoadingFailed, nullptr, foundation::Value{{"error", state_.error().message()}});
        return;
    }
}

void AudioPlayerView::setSourceURL(const std::optional<std::string>& sourceURL) {
    // Null becomes empty text. When parsing fails the previous URL is kept. Nothing is loaded or
    // reset here.
    if (auto url = foundation::URL::fromString(sourceURL.value_or("")))
        audioURL_ = std::move(url);
}

foundation::Value AudioPlayerView::debugProperties() const {
    // retries reports retryCount_ as it stands, from 0 up to maxRetries.
    return {{"state", std::string(state_.name())}, {"playing", isPlaying_}, {"retries", retryCount_}};
}
