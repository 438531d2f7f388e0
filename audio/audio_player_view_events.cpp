#include "audio/audio_player_view.h"

#include "audio/audio_player_notifications.h"
#include "platform/ui/application_notifications.h"

#include <cstdint>

namespace {

constexpr std::uint64_t interruptionBegan = 1;
constexpr std::uint64_t interruptionEnded = 0;
constexpr std::uint64_t interruptionShouldResume = 1; // option bit: playback may resume
constexpr std::uint64_t routeChangeOldDeviceUnavailable = 2;

// The user-info entry under `key` when it holds an unsigned integer; nothing for an absent user info or
// entry, and for a negative number, a double, a boolean, a string or any other value.
std::optional<std::uint64_t> unsignedEntry(const foundation::Notification& notification, const char* key) {
    if (!notification.userInfo || !notification.userInfo->is_object())
        return std::nullopt;
    const auto entry = notification.userInfo->find(key);
    if (entry == notification.userInfo->end() || !entry->is_number_integer())
        return std::nullopt;
    if (entry->is_number_unsigned())
        return entry->get<std::uint64_t>();
    const auto value = entry->get<std::int64_t>();
    return value < 0 ? std::nullopt : std::optional<std::uint64_t>(value);
}

} // namespace

void AudioPlayerView::observe(
    const std::string& name, const foundation::ObjectPtr& sender,
    std::function<void(AudioPlayerView&, const foundation::Notification&)> handler) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, name, sender,
        [weak = weakSelf(this), handler = std::move(handler)](const foundation::Notification& n) {
            onMainThread(weak, [handler, n](AudioPlayerView& view) { handler(view, n); });
        });
}

void AudioPlayerView::addNotificationObservers() {
    observe(media::AVAudioSessionInterruptionNotification, nullptr,
            &AudioPlayerView::handleInterruptionWithNotification);
    observe(media::AVAudioSessionRouteChangeNotification, nullptr,
            &AudioPlayerView::handleRouteChangeWithNotification);
    observe(ui::UIApplicationDidEnterBackgroundNotification, nullptr,
            [](AudioPlayerView& view, const foundation::Notification&) { view.pauseFromOutside(); });
    observe(StopOtherAudioPlayers, nullptr, &AudioPlayerView::stopIfNotSelf);
}

void AudioPlayerView::stopIfNotSelf(const foundation::Notification& notification) {
    if (dynamic_cast<const AudioPlayerView*>(notification.object.get()) == this)
        return;
    pauseFromOutside();
}

void AudioPlayerView::handleInterruptionWithNotification(const foundation::Notification& notification) {
    const auto type = unsignedEntry(notification, media::AVAudioSessionInterruptionTypeKey);
    if (type == interruptionBegan) {
        pauseFromOutside();
        return;
    }
    if (type != interruptionEnded)
        return;
    const auto options = unsignedEntry(notification, media::AVAudioSessionInterruptionOptionKey);
    // Only a view with a player that can really play resumes; a view without one, or whose item failed,
    // would show playing while nothing sounds.
    if (options && (*options & interruptionShouldResume) && holdsLivePlayer())
        startPlayback();
}

bool AudioPlayerView::holdsLivePlayer() const {
    return player_ && playerItem_ && playerItem_->status() != media::ItemStatus::failed;
}

void AudioPlayerView::handleRouteChangeWithNotification(const foundation::Notification& notification) {
    if (unsignedEntry(notification, media::AVAudioSessionRouteChangeReasonKey) ==
        routeChangeOldDeviceUnavailable)
        pauseFromOutside();
}

void AudioPlayerView::pauseFromOutside() {
    // Without a player (between a failed load and its retry, say) there is nothing to pause, but the intent
    // to play goes too, so that a pending retry shows idle instead of loading and playing over whatever
    // stopped the view.
    if (!player_)
        isPlaying_ = false;
    pausePlayback();
}

AudioPlayerView::~AudioPlayerView() {
    releasePlayerObservers();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (assetLoadRetryTimer_) {
        assetLoadRetryTimer_->invalidate();
        assetLoadRetryTimer_.reset();
    }
    releasePlayer();
    deactivateAudioSession();
}
