// The native audio player view: a play/pause button with a loading indicator over it and a progress bar whose
// area takes taps and drags for seeking; it plays one audio source and manages the audio session. Main
// thread; the handlers of outside notifications, the end of an item and seek completions may be called on
// any thread and move their work to the main thread first.
#pragma once

#include "audio/audio_player_error.h"
#include "audio/player_state.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"
#include "platform/foundation/url.h"
#include "platform/media/audio_session.h"
#include "platform/media/media_time.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AudioPlayerView final : public ui::View {
  public:
    // The most retries in a run of failed loads; after that many the view gives up.
    static constexpr std::int64_t maxRetries = 10;

    // Builds the controls and their layout and starts observing outside events.
    static std::shared_ptr<AudioPlayerView> create(ui::Rect frame);
    // Releases the player and its observers, ends every registration and hands the audio session back.
    ~AudioPlayerView() override;

    // The `sourceURL` view property: keeps the URL the text spells; null, empty or unparsable text is
    // ignored.
    void setSourceURL(const std::optional<std::string>& sourceURL);

    const PlayerState& state() const { return state_; }
    bool isPlaying() const { return isPlaying_; }
    std::int64_t retryCount() const { return retryCount_; }
    const media::Time& lastPlaybackTime() const { return lastPlaybackTime_; }
    const std::optional<foundation::URL>& audioURL() const { return audioURL_; }
    const std::shared_ptr<media::Player>& player() const { return player_; }
    const std::shared_ptr<media::PlayerItem>& playerItem() const { return playerItem_; }
    // The state, the intent to play and the retries, for the device's and a debugger's display.
    foundation::Value debugProperties() const override;

    // The controls, each made at its first use and kept for the view's life.
    const std::shared_ptr<ui::Button>& playButton();
    const std::shared_ptr<ui::View>& progressContainer();
    const std::shared_ptr<ui::ProgressView>& progressBar();
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingIndicator();
    const std::shared_ptr<ui::TapGestureRecognizer>& seekGesture();
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture();

  private:
    using Work = std::function<void(AudioPlayerView&)>;

    explicit AudioPlayerView(ui::Rect frame) : ui::View(frame) {}

    // Runs `work` on the main thread while the view exists: at once when called there, else on the main
    // queue's next turn.
    static void onMainThread(const std::weak_ptr<AudioPlayerView>& view, Work work);

    // Display (audio_player_view.cpp).
    void setupUI();
    void updateUI();
    void setState(PlayerState state);

    // Playback, audio session and retry (audio_player_view_playback.cpp).
    void playButtonTapped();
    void togglePlayback();
    void pausePlayback();
    void loadAndPlay();
    std::error_code activateAudioSession();
    void deactivateAudioSession();
    void setupPlayerObservers();
    void handleStatusChange();
    void startPlayback();
    void playNow();
    void retryLoading();
    void retryAfterDelay();
    void cleanupPlayer();
    void releasePlayerObservers();
    void releasePlayer();
    void playerItemDidFinishPlaying();
    void showProgress(media::Time time);

    // Outside events (audio_player_view_events.cpp).
    void addNotificationObservers();
    void observe(const std::string& name, const foundation::ObjectPtr& sender,
                 std::function<void(AudioPlayerView&, const foundation::Notification&)> handler);
    void stopIfNotSelf(const foundation::Notification& notification);
    void handleInterruptionWithNotification(const foundation::Notification& notification);
    void handleRouteChangeWithNotification(const foundation::Notification& notification);
    // A pause that does not come from the view's own button.
    void pauseFromOutside();
    bool holdsLivePlayer() const;

    // Seeking (audio_player_view_seeking.cpp).
    void handleSeek(ui::GestureRecognizer& recognizer);
    void handlePan(ui::GestureRecognizer& recognizer);
    float fractionOfTouch(const ui::GestureRecognizer& recognizer);
    void seekToProgress(float fraction);
    void seekDidComplete(media::Time target, bool finished);

    std::shared_ptr<media::Player> player_;
    std::shared_ptr<media::PlayerItem> playerItem_;
    std::optional<media::TimeObserverToken> timeObserver_;
    bool isPlaying_ = false;
    std::shared_ptr<media::AudioSession> audioSession_;
    media::Time lastPlaybackTime_ = media::Time::zero();
    std::int64_t retryCount_ = 0;
    std::shared_ptr<foundation::Timer> assetLoadRetryTimer_; // nothing starts one; teardown invalidates it
    std::optional<media::StatusObservation> playerItemStatusObserver_;
    std::shared_ptr<ui::Button> playButton_;
    std::shared_ptr<ui::View> progressContainer_;
    std::shared_ptr<ui::ProgressView> progressBar_;
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
    std::optional<foundation::URL> audioURL_;
    PlayerState state_ = PlayerState::idle();
    std::shared_ptr<ui::TapGestureRecognizer> seekGesture_;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
};
