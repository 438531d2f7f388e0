#include "audio/audio_player_view.h"

#include "audio/audio_player_notifications.h"
#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/media/asset.h"

#include <cmath>

namespace {

// Mix with other audio (1) and allow Bluetooth (4).
constexpr media::AudioSession::Options playbackCategoryOptions = 1 | 4;
// Let other audio know when the session is deactivated.
constexpr media::AudioSession::Options notifyOthersOnDeactivation = 1;
constexpr double progressIntervalSeconds = 0.1;
constexpr std::int32_t progressIntervalTimescale = 1'000'000'000;
constexpr double retryDelaySeconds = 1.0;

bool isSavedPosition(const media::Time& time) {
    return time.seconds() > 0; // not a number, 0 and negative mean nothing to restore
}

} // namespace

void AudioPlayerView::playButtonTapped() {
    togglePlayback();
}

void AudioPlayerView::togglePlayback() {
    if (isPlaying_) {
        pausePlayback();
        return;
    }
    retryCount_ = 0;
    isPlaying_ = true;
    loadAndPlay();
}

void AudioPlayerView::pausePlayback() {
    // Without a player there is nothing to pause, and the intent to play stays. That is the case while a
    // retry is pending: the view shows the failed state with the play image, so a tap then asks to play, and
    // the retry that follows carries that out. (Pauses from outside drop the intent themselves.)
    if (!player_)
        return;
    lastPlaybackTime_ = player_->currentTime();
    player_->pause();
    isPlaying_ = false;
    setState(PlayerState::paused());
}

void AudioPlayerView::loadAndPlay() {
    if (!audioURL_)
        return;
    setState(PlayerState::loading());
    activateAudioSession(); // a failed set-up is dropped: loading goes on with the session as it is
    playerItem_ = media::PlayerItem::create(media::Asset::create(*audioURL_));
    player_ = media::Player::create(playerItem_);
    setupPlayerObservers();
    if (isSavedPosition(lastPlaybackTime_))
        player_->seek(lastPlaybackTime_, [](bool finished) {
            foundation::Console::write(finished ? "✅ Successfully restored last position"
                                                : "❌ Failed to restore last position");
        });
}

std::error_code AudioPlayerView::activateAudioSession() {
    audioSession_ = media::AudioSession::sharedInstance();
    // The first step that fails ends the set-up; the session's own error is not kept.
    if (audioSession_->setActive(false, notifyOthersOnDeactivation) ||
        audioSession_->setCategory(media::AVAudioSessionCategoryPlayback, media::AVAudioSessionModeDefault,
                                   playbackCategoryOptions) ||
        audioSession_->setActive(true, notifyOthersOnDeactivation))
        return AudioPlayerError::audioSessionSetupFailed;
    return {};
}

void AudioPlayerView::deactivateAudioSession() {
    if (!audioSession_)
        return;
    auto error = audioSession_->setActive(false, notifyOthersOnDeactivation);
    if (!error)
        error = audioSession_->setCategory(media::AVAudioSessionCategoryAmbient,
                                           media::AVAudioSessionModeDefault, 0);
    if (error)
        foundation::Console::write("Failed to deactivate audio session: " + error->description());
}

void AudioPlayerView::setupPlayerObservers() {
    const std::weak_ptr<AudioPlayerView> weak = weakSelf(this);
    // Always a later turn of the main queue, also when the status changed on the main thread.
    playerItemStatusObserver_ = playerItem_->observeStatus([weak] {
        foundation::MainQueue::main().post([weak] {
            if (auto self = weak.lock())
                self->handleStatusChange();
        });
    });
    timeObserver_ = player_->addPeriodicTimeObserver(
        media::Time::fromSeconds(progressIntervalSeconds, progressIntervalTimescale),
        foundation::MainQueue::main(), [weak](media::Time time) {
            if (auto self = weak.lock())
                self->showProgress(time);
        });
    observe(
        media::AVPlayerItemDidPlayToEndTimeNotification, playerItem_,
        [](AudioPlayerView& view, const foundation::Notification&) { view.playerItemDidFinishPlaying(); });
}

void AudioPlayerView::showProgress(media::Time time) {
    if (!playerItem_)
        return;
    const media::Time duration = playerItem_->duration();
    if (!duration.isValid())
        return;
    const double seconds = time.seconds();
    const double durationSeconds = duration.seconds();
    if (std::isnan(durationSeconds) || durationSeconds <= 0)
        return;
    progressBar_->setProgress(static_cast<float>(seconds / durationSeconds));
}

void AudioPlayerView::handleStatusChange() {
    if (!playerItem_)
        return;
    switch (playerItem_->status()) {
    case media::ItemStatus::readyToPlay:
        retryCount_ = 0;
        // A view paused (or stopped) while it loaded stays paused.
        if (isPlaying_)
            startPlayback();
        return;
    case media::ItemStatus::failed:
        setState(PlayerState::failed(AudioPlayerError::playbackFailed));
        retryLoading();
        return;
    case media::ItemStatus::unknown:
        return;
    }
}

void AudioPlayerView::startPlayback() {
    activateAudioSession(); // a failed set-up is dropped, as at load
    // Synchronous: every other view has paused before this one plays.
    foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers, sharedSelf(this));
    if (player_ && isSavedPosition(lastPlaybackTime_))
        player_->seek(lastPlaybackTime_, [weak = weakSelf(this)](bool finished) {
            // A pause that came while the seek was under way (another view starting, the user, stop-all)
            // stands: only a view that still counts itself as playing plays again.
            if (finished)
                onMainThread(weak, [](AudioPlayerView& view) {
                    if (view.isPlaying_)
                        view.playNow();
                });
        });
    playNow();
}

void AudioPlayerView::playNow() {
    if (player_)
        player_->play();
    isPlaying_ = true;
    setState(PlayerState::playing());
}

void AudioPlayerView::retryLoading() {
    if (retryCount_ >= maxRetries) {
        // Give up; the failed player and item stay until the next load or teardown.
        retryCount_ = 0;
        isPlaying_ = false;
        setState(PlayerState::failed(AudioPlayerError::playbackFailed));
        return;
    }
    ++retryCount_;
    cleanupPlayer();
    foundation::MainQueue::main().postDelayed(foundation::seconds(retryDelaySeconds),
                                              [weak = weakSelf(this)] {
                                                  if (auto self = weak.lock())
                                                      self->retryAfterDelay();
                                              });
}

void AudioPlayerView::retryAfterDelay() {
    if (isPlaying_)
        loadAndPlay();
    else
        setState(PlayerState::idle());
}

void AudioPlayerView::cleanupPlayer() {
    releasePlayerObservers();
    releasePlayer();
    lastPlaybackTime_ = media::Time::zero();
    deactivateAudioSession();
}

void AudioPlayerView::releasePlayerObservers() {
    if (timeObserver_) {
        const auto token = *timeObserver_;
        timeObserver_.reset();
        if (player_)
            player_->removeTimeObserver(token);
    }
    if (playerItemStatusObserver_) {
        playerItemStatusObserver_->invalidate();
        playerItemStatusObserver_.reset();
    }
}

void AudioPlayerView::releasePlayer() {
    if (player_)
        player_->pause();
    player_.reset();
    playerItem_.reset();
    progressBar_->setProgress(0);
}

void AudioPlayerView::playerItemDidFinishPlaying() {
    isPlaying_ = false;
    setState(PlayerState::idle());
    cleanupPlayer();
}
