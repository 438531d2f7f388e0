#include "audio/audio_player_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t seekTimescale = 600;

} // namespace

float AudioPlayerView::fractionOfTouch(const ui::GestureRecognizer& recognizer) {
    const auto& container = *progressContainer();
    const double x = recognizer.locationInView(container).x;
    // A magnitude, as the platform reads a width, also where the constraints make the area's negative.
    const double width = container.bounds().width();
    // fmin gives the other operand for not-a-number: a touch at 0 in a zero-width area counts as the end.
    const float fraction = std::fmin(static_cast<float>(x / width), 1.0f);
    return std::max(fraction, 0.0f);
}

void AudioPlayerView::handleSeek(ui::GestureRecognizer& recognizer) {
    seekToProgress(fractionOfTouch(recognizer));
}

void AudioPlayerView::handlePan(ui::GestureRecognizer& recognizer) {
    const float fraction = fractionOfTouch(recognizer);
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::began:
    case ui::GestureRecognizerState::changed:
        progressBar_->setProgress(fraction);
        return;
    case ui::GestureRecognizerState::ended:
        seekToProgress(fraction);
        return;
    case ui::GestureRecognizerState::possible:
    case ui::GestureRecognizerState::cancelled:
    case ui::GestureRecognizerState::failed:
        return;
    }
}

void AudioPlayerView::seekToProgress(float fraction) {
    if (!playerItem_)
        return;
    const media::Time duration = playerItem_->duration();
    // An indefinite or infinite duration is valid but has no finite number of seconds: there is no place to
    // seek to, and a seek to infinity would never finish and leave the player paused.
    if (!duration.isValid() || !std::isfinite(duration.seconds()) || !player_)
        return;
    const media::Time target =
        media::Time::fromSeconds(duration.seconds() * static_cast<double>(fraction), seekTimescale);
    player_->pause();
    player_->seek(target, [weak = weakSelf(this), target](bool finished) {
        onMainThread(weak,
                     [target, finished](AudioPlayerView& view) { view.seekDidComplete(target, finished); });
    });
}

void AudioPlayerView::seekDidComplete(media::Time target, bool finished) {
    if (!finished)
        return;
    showProgress(target);
    if (isPlaying_ && player_)
        player_->play();
}
